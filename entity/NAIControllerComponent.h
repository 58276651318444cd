#pragma once
// The controller of entities that no player drives: every control query
// answers 0 or false, so code reading the controls of such an entity gets no
// input. Short name "AIController"; it saves nothing.

#include "entity/NControllerComponent.h"

class NAIControllerComponent : public NRTTIClass<NControllerComponent, "NAIControllerComponent">
{
public:
    NHashedString GetComponentName() const override;
    void Save(NDefNode& node, NArray<NString>& strings) override;

    float GetControlValue(NHashedString group, NHashedString control) override;
    bool IsControlPressed(NHashedString group, NHashedString control) override;
    bool IsControlReleased(NHashedString group, NHashedString control) override;
    bool IsControlHeld(NHashedString group, NHashedString control) override;
    bool IsControlUp(NHashedString group, NHashedString control) override;
    bool IsControlPressedRepeat(NHashedString group, NHashedString control) override;
};
