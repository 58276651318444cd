#include "entity/NAIControllerComponent.h"

NHashedString NAIControllerComponent::GetComponentName() const
{
    static const NHashedString id = NHashedString::FromText("AIController");
    return id;
}

void NAIControllerComponent::Save(NDefNode& /*node*/, NArray<NString>& /*strings*/)
{
}

float NAIControllerComponent::GetControlValue(NHashedString /*group*/, NHashedString /*control*/)
{
    return 0.0f;
}

bool NAIControllerComponent::IsControlPressed(NHashedString /*group*/, NHashedString /*control*/)
{
    return false;
}

bool NAIControllerComponent::IsControlReleased(NHashedString /*group*/, NHashedString /*control*/)
{
    return false;
}

bool NAIControllerComponent::IsControlHeld(NHashedString /*group*/, NHashedString /*control*/)
{
    return false;
}

bool NAIControllerComponent::IsControlUp(NHashedString /*group*/, NHashedString /*control*/)
{
    return false;
}

bool NAIControllerComponent::IsControlPressedRepeat(NHashedString /*group*/, NHashedString /*control*/)
{
    return false;
}
