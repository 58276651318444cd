#pragma once
// Entities: every object of the game world. An entity has almost no behaviour
// of its own; it carries components, keyed by class id. A component stands
// under its own class's id and, once GetComponent<T> found it for a base
// class T, under T's id too; the entity still owns and deletes it once.
//
// Entities are made by the entity creator chain (entity/CreatorChains.h) and
// completed and destroyed by the spawning functions (entity/EntitySpawn.h).
// Main thread only.

#include "core/NArray.h"
#include "core/NHashedString.h"
#include "core/NRTTIBase.h"
#include "core/NTreeMap.h"

class NComponent;

using NComponentMap = NTreeMap<NHashedString, NComponent*>;
using NDefinitionList = NArray<NHashedString>;

class NEntity : public NRTTIClass<NRTTIBase, "NEntity">
{
public:
    NEntity() = default;
    NEntity(const NEntity&) = delete;
    NEntity& operator=(const NEntity&) = delete;
    ~NEntity() override;

    // The last step of spawning; nothing in the engine's own entity.
    virtual void OnSpawned() {}

    // Deletes every distinct component once, in ascending order of the
    // smallest class id it stands under, and empties the map.
    void DeleteComponents();
    // Appends every map entry's component, in key order, once per entry.
    void GetAllComponents(NArray<NComponent*>& out) const;
    // Copies the list and looks up its template id.
    void SetDefinitionIds(const NDefinitionList& definitions);

    NComponentMap& GetComponentMap() { return mComponents; }
    const NComponentMap& GetComponentMap() const { return mComponents; }
    const NDefinitionList& GetDefinitionIds() const { return mDefinitionIds; }
    const NArray<NHashedString>& GetTemplateIds() const { return mTemplateIds; }

    // GetComponent's answers as last found, a miss as null, so that asking
    // again reads no map: a body asks for the same few components every step.
    // A slot whose mId is not the class id asked holds no answer for it.
    struct ComponentLookup
    {
        NHashedString mId;
        NComponent* mComponent = nullptr;
    };
    ComponentLookup& LookupSlot(NHashedString id) const { return mLookups[uint32_t(id.GetId()) % kLookupRoom]; }
    // Forgets every answer: a component joined, or components go.
    void ForgetLookups() const;

private:
    static constexpr uint32_t kLookupRoom = 16;

    NComponentMap mComponents;          // class id -> component, never null
    NDefinitionList mDefinitionIds;     // the definition files, in spawn order
    NArray<NHashedString> mTemplateIds; // at most one entry
    mutable ComponentLookup mLookups[kLookupRoom]; // by class id, hashed
};

// The "Template" of the first "EntInst" block that has one, searched over the
// definitions in order; zero or one id.
NArray<NHashedString> FindTemplateIds(const NDefinitionList& definitions);
