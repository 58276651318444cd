/*
 * Builds entities from definition lists and takes them down again, keeping GUID, handle number and
 * saved state in step. CreateEntityFromDefinitions checks, creates, claims the old handle and
 * loads the components, then leaves the saved state and the notifications to FinishEntitySpawn.
 * DeleteEntity goes the other way and writes, through SaveEntityState, what a later spawn under
 * the same GUID reads. The functions share gObjectGuids, the two notification hooks and a scratch
 * list for component walks.
 */
#include "entity/EntitySpawn.h"

#include "core/NCoreApp.h"
#include "core/NHandleMgr.h"
#include "core/NLog.h"
#include "core/TextFormat.h"
#include "data/NDefCache.h"
#include "data/NSaveMgr.h"
#include "entity/ComponentAccess.h"
#include "entity/CreatorChains.h"
#include "entity/EntityServices.h"
#include "entity/NDeleteComponent.h"
#include "entity/NGUIDComponent.h"
#include "entity/NScriptComponent.h"
#include "entity/NSerialComponent.h"

// Keyed by entity pointer, so an entry has to be erased before its entity is freed; DeleteEntity
// does this through UnregisterGuid.
NObjectGuidMap gObjectGuids;

namespace
{
EntityNotifyFn sSpawnedHook = nullptr;
EntityNotifyFn sDeletedHook = nullptr;

// Ascending sortOrder; a null on either side compares equal. Compared rather
// than subtracted, so extreme keys cannot overflow.
int CompareSortOrder(NComponent* const* a, NComponent* const* b, void* /*user*/)
{
    if (*a == nullptr || *b == nullptr)
        return 0;
    const int32_t left = (*a)->GetSortOrder();
    const int32_t right = (*b)->GetSortOrder();
    // Yields 1, 0 or -1: for -2147483648 against 1 it is 0 - 1 = -1, where a subtraction would
    // leave the int32_t range.
    return (left > right) - (left < right);
}

// The entity's components in ascending sortOrder, gathered into a scratch
// list that keeps its storage (the caller empties it after the walk). A walk
// started while another runs (loading or saving one entity can spawn or
// delete another) gathers into local instead.
NArray<NComponent*>& GatherSorted(NEntity* entity, NArray<NComponent*>& local)
{
    static NArray<NComponent*> scratch = [] {
        NArray<NComponent*> fixed;
        fixed.SetFixed(true); // emptying keeps the storage
        return fixed;
    }();
    // An empty scratch means no other walk is using it. A caller that forgot RemoveAll would push
    // later walks onto their local arrays and leave old component pointers in the static list.
    NArray<NComponent*>& list = scratch.GetCount() == 0 ? scratch : local;
    entity->GetAllComponents(list);
    QuickSort<NComponent*>(list.GetItems(), list.GetCount(), &CompareSortOrder, nullptr);
    return list;
}

const NDefNode& Definition(NHashedString id)
{
    return NDefCache::GetInstance().GetDefinition(id);
}

// Step of the GUID scan shared by the spawn check and the handle claim: the
// last explicit GUID text of the definitions, unless guid was given.
uint32_t ScanGuid(const NDefinitionList& definitions, uint32_t guid, bool* allPresent)
{
    static const NHashedString guidId = NHashedString::FromText("GUID");
    uint32_t result = guid;
    for (const NHashedString definitionId : definitions)
    {
        const NDefNode& root = Definition(definitionId);
        if (root.IsNull())
        {
            // The scan goes on after a missing definition, so ResolveSpawnGuid, which passes null
            // here, still gets a GUID from the remaining ones.
            if (allPresent != nullptr)
                *allPresent = false;
            continue;
        }
        for (const NDefNode& child : root.GetChildren())
        {
            if (child.GetName() != guidId || !child.HasAttribute(guidId))
                continue;
            const NString& text = child.GetAttribute(guidId);
            // The text is hexadecimal and the last one wins: "1A" followed by "2B" gives 0x2B,
            // which is 43. With guid 7 passed in the result stays 7, and the loop then serves only
            // to notice missing definitions.
            if (!text.EqualsNoCase("assign") && guid == kNoSpawnGuid)
                result = static_cast<uint32_t>(text.ToHexInt());
        }
    }
    return result;
}

bool IsDeadAndPermanent(NEntity* entity)
{
    // An entity without a delete component counts as not dead.
    const NDeleteComponent* deletion = GetComponent<NDeleteComponent>(entity);
    return deletion != nullptr && deletion->IsDeadAndPermanent();
}
} // namespace

void SetEntitySpawnedHook(EntityNotifyFn hook)
{
    sSpawnedHook = hook;
}

void SetEntityDeletedHook(EntityNotifyFn hook)
{
    sDeletedHook = hook;
}

NHashedString ResolveSpawnClass(const NDefinitionList& definitions, NHashedString requested)
{
    static const NHashedString classId = NHashedString::FromText("Class");
    static const NHashedString nameId = NHashedString::FromText("Name");
    NHashedString result = requested;
    for (const NHashedString definitionId : definitions)
    {
        for (const NDefNode& child : Definition(definitionId).GetChildren())
        {
            // Later blocks overwrite earlier ones, both inside one definition and along the list,
            // so the order of the list decides the class.
            if (child.GetName() == classId && child.HasAttribute(nameId))
                result = child.GetAttribute(nameId).ToHashedString();
        }
    }
    return result;
}

NEntity* CreateEntityFromDefinitions(const NDefinitionList& definitions, NHashedString classId, NHandle spawner,
                                     uint32_t guid)
{
    if (!CanSpawnEntity(definitions, guid))
        return nullptr;
    // A null class id falls back to the plain "Entity" class.
    if (classId == gNullNameId)
    {
        static const NHashedString entityId = NHashedString::FromText("Entity");
        classId = entityId;
    }
    NEntity* entity = CreateEntityOfClass(classId);
    if (entity == nullptr)
    {
        // A class no creator knows is a data error; building on a missing
        // entity would crash, so the spawn is refused before anything is claimed.
        const char* name = classId.GetText();
        const char* first = definitions.GetCount() != 0 ? definitions[0].GetText() : nullptr;
        WriteLogLine(FormatTempString("Cannot spawn entity of unknown class \"%s\" (definition \"%s\")",
                                 name != nullptr ? name : "", first != nullptr ? first : ""));
        return nullptr;
    }
    // Claimed only once the entity exists, so a failed creation leaves the reservation alone, and
    // before components load, so code that takes the entity's handle while loading gets the final
    // number.
    const uint32_t claim = ResolveSpawnGuid(definitions, guid);
    if (claim != kNoSpawnGuid)
        NHandleMgr::GetInstance()->ClaimReservedHandle(entity, claim);
    entity->SetDefinitionIds(definitions);
    if (guid != kNoSpawnGuid)
        CreateComponent<NGUIDComponent>(entity)->SetGuid(guid);
    CreateComponentsFromDefinitions(entity, definitions);
    // Looked up after loading, because the definitions can bring a GUID component even when the
    // caller gave no guid.
    const NGUIDComponent* guidComponent = GetComponent<NGUIDComponent>(entity);
    // Entered before FinishEntitySpawn, so FindObjectByGuid already finds the entity while its
    // saved state loads and the scripts and hooks run.
    gObjectGuids.Set(entity, guidComponent != nullptr ? guidComponent->GetGuid() : kNoSpawnGuid);
    FinishEntitySpawn(entity, definitions, spawner);
    return entity;
}

bool CanSpawnEntity(const NDefinitionList& definitions, uint32_t guid)
{
    bool result = true;
    const uint32_t scanned = ScanGuid(definitions, guid, &result);
    // Without a GUID there is no saved state to consult, so only a missing definition can refuse
    // the spawn.
    if (scanned == kNoSpawnGuid)
        return result;
    static const NHashedString deleteId = NHashedString::FromText("Delete");
    static const NHashedString deadId = NHashedString::FromText("Dead");
    const NEntitySaveState& state = NSaveMgr::GetInstance()->GetEntityState(scanned, nullptr);
    // A "Delete" block alone does not refuse the spawn; its "Dead" text must also read "true", in
    // any case. ShouldSaveEntityState keeps the state of permanently dead entities with a
    // non-automatic GUID, which leaves such a block available here.
    for (const NDefNode& child : state.mNode.GetChildren())
    {
        if (child.GetName() == deleteId && child.HasAttribute(deadId) && child.GetAttribute(deadId).EqualsNoCase("true"))
            result = false;
    }
    return result;
}

uint32_t ResolveSpawnGuid(const NDefinitionList& definitions, uint32_t guid)
{
    return ScanGuid(definitions, guid, nullptr);
}

void CreateComponentsFromDefinitions(NEntity* entity, const NDefinitionList& definitions)
{
    for (const NHashedString definitionId : definitions)
    {
        const NDefNode& root = Definition(definitionId);
        // A full pass of creation comes first, so a component being loaded can already find the
        // others of its definition. Those of later definitions do not exist yet, unless an earlier
        // one named them too.
        for (const NDefNode& block : root.GetChildren())
            CreateComponentByName(entity, block.GetName());
        for (const NDefNode& block : root.GetChildren())
        {
            NComponent* component = CreateComponentByName(entity, block.GetName());
            if (NDefinedComponent* defined = DynamicCast<NDefinedComponent>(component))
            {
                NArray<NString> strings;
                // Definition blocks carry no separate text list, so an empty one is passed, and
                // false marks the data as not coming from a save.
                defined->Load(block, strings, false);
            }
        }
    }
}

void FinishEntitySpawn(NEntity* entity, const NDefinitionList& definitions, NHandle spawner)
{
    bool restored = false;
    const NGUIDComponent* guidComponent = GetComponent<NGUIDComponent>(entity);
    NSaveMgr* saves = NSaveMgr::GetInstance();
    if (guidComponent != nullptr && saves->HasEntityState(guidComponent->GetGuid()))
    {
        restored = true;
        // A copy: loading may spawn entities whose deletion changes the store.
        NEntitySaveState state = saves->GetEntityState(guidComponent->GetGuid(), nullptr);
        // The saved state can name components the definitions do not create, such as ones added
        // during play. They must exist before GatherSorted runs, or their blocks would not be
        // loaded.
        for (const NDefNode& child : state.mNode.GetChildren())
            CreateComponentByName(entity, child.GetName());
        NArray<NComponent*> local;
        NArray<NComponent*>& list = GatherSorted(entity, local);
        for (NComponent* component : list)
        {
            if (NSerialComponent* serial = DynamicCast<NSerialComponent>(component))
            {
                // Blocks are matched by short name, so GetComponentName must return the same name
                // here as it did in SaveComponentState.
                const NDefNode& block = state.mNode.FindChild(0, serial->GetComponentName());
                serial->Load(block, state.mTexts, true);
            }
        }
        // Emptied before the hooks and scripts run, which leaves the scratch list free for spawns
        // they start and for the second walk below.
        list.RemoveAll();
    }
    if (sSpawnedHook != nullptr)
        sSpawnedHook(entity);
    // The scripts run after the saved state is in place but before PostLoad, so they must not
    // count on work that components do there.
    if (NScriptComponent* script = GetComponent<NScriptComponent>(entity))
        script->FireOnFullyLoaded(entity->GetHandle(), spawner, restored);
    if (NEntityServices* hooks = GetEntityServices())
        hooks->SetRespawnDefinitions(entity, definitions);
    // Gathered afresh, since the hook and the scripts above may have changed the entity's
    // components.
    NArray<NComponent*> local;
    NArray<NComponent*>& list = GatherSorted(entity, local);
    for (NComponent* component : list)
    {
        if (NSerialComponent* serial = DynamicCast<NSerialComponent>(component))
            serial->PostLoad(spawner, restored);
    }
    list.RemoveAll();
    entity->OnSpawned();
}

void DeleteEntity(NEntity* entity)
{
    if (entity == nullptr)
        return;
    if (const NGUIDComponent* guidComponent = GetComponent<NGUIDComponent>(entity))
    {
        // Reserved while the entity still has its handle, for ClaimReservedHandle to give to the
        // next entity under this GUID. A permanently dead one gets no successor, so nothing is
        // reserved.
        if (!IsDeadAndPermanent(entity))
            NHandleMgr::GetInstance()->ReserveHandle(guidComponent->GetGuid(), entity->GetHandle().GetNumber());
    }
    // From here on FindObjectByGuid no longer returns this entity, so the deleted hook and the
    // save below run with it already unlisted.
    UnregisterGuid(entity);
    if (sDeletedHook != nullptr)
        sDeletedHook(entity);
    // Must come before the delete, because the state is read from the live components.
    SaveEntityState(entity);
    delete entity;
}

bool ShouldSaveEntityState(NEntity* entity)
{
    const NGUIDComponent* guidComponent = GetComponent<NGUIDComponent>(entity);
    if (guidComponent == nullptr)
        return false;
    // Only the pair of automatic GUID and permanent death drops the state. A dead entity with a
    // non-automatic GUID is still saved, so that CanSpawnEntity can refuse it next time.
    return !(NGUIDComponent::IsAutomaticGuid(guidComponent->GetGuid()) && IsDeadAndPermanent(entity));
}

void SaveEntityState(NEntity* entity)
{
    if (entity == nullptr)
        return;
    const NGUIDComponent* guidComponent = GetComponent<NGUIDComponent>(entity);
    if (guidComponent == nullptr)
        return;
    const uint32_t guid = guidComponent->GetGuid();
    NSaveMgr* saves = NSaveMgr::GetInstance();
    if (!ShouldSaveEntityState(entity))
    {
        // Any state saved earlier goes too, so the store does not keep entries for automatic GUIDs
        // whose entity is gone for good.
        saves->RemoveEntityState(guid);
        return;
    }
    // Starts from the state already stored, so the blocks of components that are not saved this
    // time stay as they were.
    NEntitySaveState state = saves->GetEntityState(guid, nullptr);
    const bool permanent = IsDeadAndPermanent(entity);
    NArray<NComponent*> local;
    NArray<NComponent*>& list = GatherSorted(entity, local);
    for (NComponent* component : list)
    {
        NSerialComponent* serial = DynamicCast<NSerialComponent>(component);
        // For a permanently dead entity only components that ask for it are saved.
        if (serial != nullptr && (!permanent || serial->SavesWhenDeleted()))
            SaveComponentState(serial, state);
    }
    list.RemoveAll();
    // Written back in one go after the walk; until then the store holds the previous state.
    saves->GetDefaultPackage().mEntityStates.FindOrInsert(guid) = state;
}

void SaveComponentState(NSerialComponent* component, NEntitySaveState& state)
{
    const NHashedString name = component->GetComponentName();
    NDefNode& node = state.mNode.FindOrAddChild(name);
    if (node.GetChildCount() != 0 || state.mTexts.GetCount() != 0)
    {
        node.GetChildren().RemoveAll();
        state.mTexts.RemoveAll();
    }
    component->Save(node, state.mTexts);
    // A component that wrote nothing leaves no block: NAIControllerComponent, for instance, saves
    // nothing, so its name does not enter a fresh state and the restore does not create it from
    // there.
    if (node.GetChildCount() == 0 && node.GetAttributes().GetCount() == 0)
        state.mNode.RemoveChildren(name);
}

void UnregisterGuid(NEntity* entity)
{
    gObjectGuids.Erase(entity);
}

NEntity* FindObjectByGuid(uint32_t guid)
{
    // Entities without a GUID are listed under kNoSpawnGuid, so that value does not identify a
    // particular entity.
    return gObjectGuids.FindLast(guid);
}
