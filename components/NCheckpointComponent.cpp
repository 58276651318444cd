/*
 * Collects hint texts from a block while loading and hands them to the gameplay services when
 * Reached is called. Load only appends to Hints, so the attribute's text comes before those of the
 * children.
 */
#include "components/NCheckpointComponent.h"

#include "components/BlockReading.h"
#include "components/GameplayAppServices.h"
#include "entity/ComponentAccess.h"

void NCheckpointComponent::Load(const NDefNode& block, NArray<NString>& strings, bool fromSave)
{
    NSerialComponent::Load(block, strings, fromSave);
    static const NHashedString hintId = NHashedString::FromText("Hint");
    static const NHashedString nameId = NHashedString::FromText("Name");
    if (block.HasAttribute(hintId))
        Hints.Add(block.GetAttribute(hintId));
    ForEachChildNamed(block, hintId, [this](const NDefNode& hint) {
        // A child without a "Name" adds nothing, so it cannot produce an empty hint.
        if (hint.HasAttribute(nameId))
            Hints.Add(hint.GetAttribute(nameId));
    });
}

NHashedString NCheckpointComponent::GetComponentName() const
{
    static const NHashedString id = NHashedString::FromText("Checkpoint");
    return id;
}

void NCheckpointComponent::Save(NDefNode& /*node*/, NArray<NString>& /*strings*/)
{
}

void NCheckpointComponent::Reached(NHandle reacher)
{
    NGameplayAppServices* services = GetGameplayAppServices();
    // Without gameplay services the hints are dropped for this call, not kept for a later one.
    if (services == nullptr)
        return;
    for (const NString& hint : Hints)
        services->CheckpointHint(HandleOf(this), reacher, hint);
}
