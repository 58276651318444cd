#pragma once
// God-mode switches. The health component lets damage through an enabled god
// mode only when the damage says so; the other two flags are for the game to
// read. Short name "GodMode" (alias "God"); saves the three flags.

#include "entity/NSerialComponent.h"

class NGodModeComponent : public NRTTIClass<NSerialComponent, "NGodModeComponent">
{
public:
    void Load(const NDefNode& block, NArray<NString>& strings, bool fromSave) override;
    NHashedString GetComponentName() const override;
    void Save(NDefNode& node, NArray<NString>& strings) override;

    bool bEnabled = false;
    bool bInfiniteLivesEnabled = false;
    bool bNoGameOverEnabled = false;
};
