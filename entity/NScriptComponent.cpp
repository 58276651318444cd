#include "entity/NScriptComponent.h"

NHashedString NScriptComponent::GetComponentName() const
{
    static const NHashedString id = NHashedString::FromText("Script");
    return id;
}

void NScriptComponent::Save(NDefNode& /*node*/, NArray<NString>& /*strings*/)
{
}
