#pragma once
// Renames the surfaces that its entity's sweeps hit, so that one entity can
// treat a surface kind as another: each "Override" child maps an "In" name to
// an "Out" name, and the collision pair test applies the map to the surface
// of every contact of this entity's sweeps. Short name "SurfaceOverride";
// nothing is saved. Main thread only.

#include "core/NDelegateList.h"
#include "core/NTreeMap.h"
#include "entity/NSerialComponent.h"

class NSurfaceOverrideComponent : public NRTTIClass<NSerialComponent, "NSurfaceOverrideComponent">
{
public:
    // (surface name, in place) after the map was applied.
    using OverrideHooks = NDelegateList<void(NHashedString*)>;

    void Load(const NDefNode& block, NArray<NString>& strings, bool fromSave) override;
    NHashedString GetComponentName() const override;
    void Save(NDefNode& node, NArray<NString>& strings) override;

    // Replaces the surface name by its mapping, when there is one, then runs the hooks.
    static void Apply(NSurfaceOverrideComponent* component, NHashedString* surface);

    const NTreeMap<NHashedString, NHashedString>& GetOverrides() const { return mOverrides; }
    OverrideHooks& GetOverrideHooks() { return mOverrideHooks; }

private:
    NTreeMap<NHashedString, NHashedString> mOverrides; // in -> out
    OverrideHooks mOverrideHooks;
};
