/*
 * Answers every control query with no input, whatever the group or control name. Derived
 * controllers override the queries they can answer, so callers can ask any controller without
 * first checking which kind it is.
 */
#include "entity/NControllerComponent.h"

float NControllerComponent::GetControlValue(NHashedString /*group*/, NHashedString /*control*/)
{
    return 0.0f;
}

bool NControllerComponent::IsControlPressed(NHashedString /*group*/, NHashedString /*control*/)
{
    return false;
}

bool NControllerComponent::IsControlReleased(NHashedString /*group*/, NHashedString /*control*/)
{
    return false;
}

bool NControllerComponent::IsControlHeld(NHashedString /*group*/, NHashedString /*control*/)
{
    return false;
}

bool NControllerComponent::IsControlUp(NHashedString /*group*/, NHashedString /*control*/)
{
    return false;
}

bool NControllerComponent::IsControlPressedRepeat(NHashedString /*group*/, NHashedString /*control*/)
{
    return false;
}
