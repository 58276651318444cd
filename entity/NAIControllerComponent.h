#pragma once
// The controller of entities that no player drives: it keeps the controller
// base's answers, 0 and false for every control, so code reading the controls
// of such an entity gets no input. Short name "AIController"; it saves nothing.

#include "entity/NControllerComponent.h"

class NAIControllerComponent : public NRTTIClass<NControllerComponent, "NAIControllerComponent">
{
public:
    NHashedString GetComponentName() const override;
    void Save(NDefNode& node, NArray<NString>& strings) override;
};
