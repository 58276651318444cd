#include "entity/NAchievementsComponent.h"

NHashedString NAchievementsComponent::GetComponentName() const
{
    static const NHashedString id = NHashedString::FromText("Achievements");
    return id;
}

void NAchievementsComponent::Save(NDefNode& /*node*/, NArray<NString>& /*strings*/)
{
}
