/*
 * Gives the AI controller its short name and an empty save, leaving no state.
 */
#include "entity/NAIControllerComponent.h"

NHashedString NAIControllerComponent::GetComponentName() const
{
    static const NHashedString id = NHashedString::FromText("AIController");
    return id;
}

void NAIControllerComponent::Save(NDefNode& /*node*/, NArray<NString>& /*strings*/)
{
}
