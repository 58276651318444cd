/*
 * Fills a table of surface names at load and rewrites a caller's surface name through it, in
 * place. Apply is static so that callers can pass a null component for entities that have none.
 */
#include "components/NSurfaceOverrideComponent.h"

#include "entity/ComponentAccess.h"

NHashedString NSurfaceOverrideComponent::GetComponentName() const
{
    static const NHashedString id = NHashedString::FromText("SurfaceOverride");
    return id;
}

void NSurfaceOverrideComponent::Save(NDefNode& /*node*/, NArray<NString>& /*strings*/)
{
}

void NSurfaceOverrideComponent::Load(const NDefNode& block, NArray<NString>& strings, bool fromSave)
{
    NDefinedComponent::Load(block, strings, fromSave);
    static const NHashedString overrideId = NHashedString::FromText("Override");
    static const NHashedString inId = NHashedString::FromText("In");
    static const NHashedString outId = NHashedString::FromText("Out");
    for (uint32_t i = 0; i < block.GetChildCount(); ++i)
    {
        const NDefNode& child = block.GetChild(i);
        if (child.IsNull())
            break;
        // A child lacking either attribute adds nothing to the table.
        if (child.GetName() == overrideId && child.HasAttribute(inId) && child.HasAttribute(outId))
            mOverrides.Set(child.GetAttribute(inId).ToHashedString(), child.GetAttribute(outId).ToHashedString());
    }
}

void NSurfaceOverrideComponent::Apply(NSurfaceOverrideComponent* component, NHashedString* surface)
{
    if (component == nullptr || surface == nullptr)
        return;
    // One lookup, not a chain: with A to B and B to C in the table, A becomes B.
    if (const auto* node = component->mOverrides.FindNode(*surface))
        *surface = node->GetValue();
    // The hooks run even when no mapping matched, and have the last word on the name.
    if (component->mOverrideHooks.GetCount() != 0)
        component->mOverrideHooks.InvokeVoid(surface);
}
