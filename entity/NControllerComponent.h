#pragma once
// The source of an entity's control input: code that moves an entity asks its
// controller for control values instead of reading devices. The player's
// controller answers from the player's controls; the base and the AI
// controller answer no input at all.

#include "entity/NSerialComponent.h"

class NControllerComponent : public NRTTIClass<NSerialComponent, "NControllerComponent">
{
public:
    virtual float GetControlValue(NHashedString group, NHashedString control);
    virtual bool IsControlPressed(NHashedString group, NHashedString control);
    virtual bool IsControlReleased(NHashedString group, NHashedString control);
    virtual bool IsControlHeld(NHashedString group, NHashedString control);
    virtual bool IsControlUp(NHashedString group, NHashedString control);
    virtual bool IsControlPressedRepeat(NHashedString group, NHashedString control);
};
