#pragma once
// Behaviour of computer-driven entities. Short name "AI": the name of its
// saved state. So far it answers whether its entity faces the player (the
// script condition "facingplayer").

#include "entity/NSerialComponent.h"

class NAIComponent : public NRTTIClass<NSerialComponent, "NAIComponent">
{
public:
    NHashedString GetComponentName() const override;
    void Save(NDefNode& node, NArray<NString>& strings) override;

    // True when the player stands on the side the facing component points
    // to ((player position - own position) . facing >= 0); false without a
    // facing component, a player or spatial components on both.
    bool IsFacingPlayer() const;
};
