/*
 * Gathers an entity's tags as hashed names at load, and finds entities by tag by walking the whole
 * of gObjectGuids, so a search costs time in proportion to the entries there, not to the matches.
 */
#include "components/NTagComponent.h"

#include "components/BlockReading.h"
#include "entity/ComponentAccess.h"
#include "entity/EntitySpawn.h"
#include "entity/NGUIDComponent.h"

#include <cstdio>

void NTagComponent::Load(const NDefNode& block, NArray<NString>& strings, bool fromSave)
{
    NSerialComponent::Load(block, strings, fromSave);
    static const NHashedString tagId = NHashedString::FromText("Tag");
    static const NHashedString nameId = NHashedString::FromText("Name");
    static const NHashedString dynamicId = NHashedString::FromText("Dynamic");
    ForEachChildNamed(block, tagId, [this](const NDefNode& tag) {
        NString text = tag.GetAttribute(nameId);
        // The GUID component must already be present here; without it a dynamic tag keeps its
        // plain name.
        const NGUIDComponent* guid = GetComponent<NGUIDComponent>(GetOwner());
        if (guid != nullptr && tag.HasAttribute(dynamicId) && tag.GetAttribute(dynamicId).ToBool())
        {
            char suffix[32];
            // A GUID ending in the bytes FF 80 gives "_DYN_-1_-128". The longest suffix,
            // "_DYN_-128_-128", has 14 characters and fits the buffer.
            snprintf(suffix, sizeof(suffix), "_DYN_%d_%d", static_cast<int8_t>((guid->GetGuid() >> 8) & 0xFF),
                     static_cast<int8_t>(guid->GetGuid() & 0xFF));
            text = text + suffix;
        }
        // Hashed after the suffix is added, so a dynamic tag is not found by its plain name.
        Tags.AddUnique(text.ToHashedString());
    });
}

NHashedString NTagComponent::GetComponentName() const
{
    static const NHashedString id = NHashedString::FromText("Tag");
    return id;
}

void NTagComponent::Save(NDefNode& /*node*/, NArray<NString>& /*strings*/)
{
}

void CollectEntitiesWithTag(NHashedString tag, NArray<NEntity*>& out)
{
    // By handle number, so the order does not depend on where entities live in memory.
    NTreeMap<uint32_t, NEntity*> found;
    for (const auto* entry = gObjectGuids.GetFirst(); entry != nullptr; entry = entry->Successor())
    {
        NEntity* entity = entry->GetKey();
        const NTagComponent* tags = GetComponent<NTagComponent>(entity);
        if (tags != nullptr && tags->HasTag(tag))
            found.Set(entity->GetHandle().GetNumber(), entity);
    }
    // Matches are appended; what out already held stays in front.
    for (const auto* entry = found.GetFirst(); entry != nullptr; entry = entry->Successor())
        out.Add(entry->GetValue());
}
