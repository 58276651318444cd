#pragma once
// The controller of the player's entity. Short name "PlayerController". The
// game's own controllers derive from it, so GetComponent of this class finds
// them; until it answers from the player's controls it gives the controller
// base's answers.

#include "entity/NControllerComponent.h"

class NPlayerControllerComponent : public NRTTIClass<NControllerComponent, "NPlayerControllerComponent">
{
public:
    NHashedString GetComponentName() const override;
    void Save(NDefNode& node, NArray<NString>& strings) override;
};
