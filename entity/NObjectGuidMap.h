#pragma once
// The map from every spawned entity to its GUID (gObjectGuids), in the order
// of the entities' addresses, with an index by GUID kept in step with it, so
// that finding the entity of a GUID does not walk every entity. Entries
// change only through Set, Erase and Clear. Main thread only.

#include "core/NTreeMap.h"

#include <cstdint>

class NEntity;

class NObjectGuidMap
{
public:
    using Node = NTreeNode<NEntity*, uint32_t>;

    NObjectGuidMap() = default;
    NObjectGuidMap(const NObjectGuidMap&) = delete;
    NObjectGuidMap& operator=(const NObjectGuidMap&) = delete;

    // Enters the entity, or gives it a new GUID.
    void Set(NEntity* entity, uint32_t guid);
    // Nothing when the entity is not entered.
    void Erase(NEntity* entity);
    void Clear();

    // The entity's GUID, or 0 when it is not entered.
    uint32_t Find(NEntity* entity) const { return mGuids.Find(entity); }
    bool Contains(NEntity* entity) const { return mGuids.Contains(entity); }
    uint32_t GetCount() const { return mGuids.GetCount(); }
    // The first entry in key order, or null; walk on with Successor.
    const Node* GetFirst() const { return mGuids.GetFirst(); }

    // The last entity in key order whose GUID is guid, or null.
    NEntity* FindLast(uint32_t guid) const;

private:
    // An entry of the index: by GUID, then in the entities' key order.
    struct GuidKey
    {
        uint32_t mGuid = 0;
        NEntity* mEntity = nullptr;
        bool operator==(const GuidKey&) const = default;
        bool operator<(const GuidKey& other) const
        {
            if (mGuid != other.mGuid)
                return mGuid < other.mGuid;
            return NTreeKeyOrder<NEntity*>::Less(mEntity, other.mEntity);
        }
    };

    NTreeMap<NEntity*, uint32_t> mGuids;
    NTreeMap<GuidKey, bool> mByGuid; // every entry of mGuids, as (GUID, entity)
};
