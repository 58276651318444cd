#pragma once
// The player's achievements and whether each is unlocked. Short name "Achievements": the name of its saved state.

#include "entity/NSerialComponent.h"

class NAchievementsComponent : public NRTTIClass<NSerialComponent, "NAchievementsComponent">
{
public:
    NHashedString GetComponentName() const override;
    void Save(NDefNode& node, NArray<NString>& strings) override;
};
