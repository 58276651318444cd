/*
 * Keeps two trees in step, entity to GUID and an index ordered by GUID and then entity, so that a
 * GUID is found by one descent.
 */
#include "entity/NObjectGuidMap.h"

void NObjectGuidMap::Set(NEntity* entity, uint32_t guid)
{
    // The index key contains the old GUID, so it must go before mGuids overwrites that value.
    if (const Node* entered = mGuids.FindNode(entity))
        mByGuid.Erase(GuidKey{entered->GetValue(), entity});
    mGuids.Set(entity, guid);
    mByGuid.Set(GuidKey{guid, entity}, true);
}

void NObjectGuidMap::Erase(NEntity* entity)
{
    const Node* entered = mGuids.FindNode(entity);
    if (entered == nullptr)
        return;
    mByGuid.Erase(GuidKey{entered->GetValue(), entity});
    mGuids.Erase(entity);
}

void NObjectGuidMap::Clear()
{
    mGuids.Clear();
    mByGuid.Clear();
}

NEntity* NObjectGuidMap::FindLast(uint32_t guid) const
{
    // Down the index: right past every entry of the GUID, keeping the last met.
    NEntity* result = nullptr;
    for (const auto* node = mByGuid.GetRoot(); node != nullptr;)
    {
        const GuidKey& key = node->GetKey();
        if (key.mGuid == guid)
            result = key.mEntity;
        // With (5, A), (7, B) and (7, C), a search for 7 ends on C.
        node = key.mGuid <= guid ? node->GetRight() : node->GetLeft();
    }
    return result;
}
