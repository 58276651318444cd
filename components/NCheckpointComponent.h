#pragma once
// Checkpoint hints: texts handed to the game, one by one, when the script
// verb "checkpoint" reports the checkpoint reached. Hints come from the
// block's "Hint" attribute and the "Name" of each "Hint" child. Short name
// "Checkpoint" (alias "Check"); saves nothing.

#include "core/NArray.h"
#include "core/NString.h"
#include "entity/NSerialComponent.h"

class NCheckpointComponent : public NRTTIClass<NSerialComponent, "NCheckpointComponent">
{
public:
    void Load(const NDefNode& block, NArray<NString>& strings, bool fromSave) override;
    NHashedString GetComponentName() const override;
    void Save(NDefNode& node, NArray<NString>& strings) override;

    // Tells the game each hint, in order, with this component's handle and reacher.
    void Reached(NHandle reacher);

    NArray<NString> Hints;
};
