#include "game/GameChains.h"

#include "entity/ComponentAccess.h"
#include "entity/CreatorChains.h"
#include "game/BrackwinPlayerControllerComponent.h"
#include "game/CapsuleToyControllerComponent.h"

NTreeMap<NHashedString, GameEntityFactoryFn> gGameEntityRegistry;
NTreeMap<NHashedString, ComponentFactoryFn> gGameComponentRegistry;
NTreeMap<NHashedString, ScriptVerbFn> gGameVerbRegistry;
NTreeMap<NHashedString, ScriptConditionFn> gGameConditionRegistry;

void RegisterGameComponents()
{
    gGameComponentRegistry.Set(NHashedString::FromText("CapsuleToyController"),
                               &FindOrCreateComponent<CapsuleToyControllerComponent>);
    gGameComponentRegistry.Set(NHashedString::FromText("BrackwinPlayerController"),
                               &FindOrCreateComponent<BrackwinPlayerControllerComponent>);
}

NEntity* CreateGameEntity(NHashedString classId)
{
    const auto* node = gGameEntityRegistry.FindNode(classId);
    return node != nullptr && node->GetValue() != nullptr ? node->GetValue()() : nullptr;
}

NComponent* CreateGameComponent(NEntity* entity, NHashedString name)
{
    if (gGameComponentRegistry.GetFirst() == nullptr)
        RegisterGameComponents();
    const auto* node = gGameComponentRegistry.FindNode(name);
    return node != nullptr && node->GetValue() != nullptr ? node->GetValue()(entity) : nullptr;
}

bool DispatchGameVerb(NHashedString* verb, NArray<NString>& tokens, NHandle self, NHandle other)
{
    const auto* node = verb != nullptr ? gGameVerbRegistry.FindNode(*verb) : nullptr;
    if (node == nullptr || node->GetValue() == nullptr)
        return false;
    node->GetValue()(tokens, self, other);
    return true;
}

bool EvaluateGameCondition(bool* result, NHashedString* condition, NArray<NString>& tokens, NHandle self,
                           NHandle other)
{
    const auto* node = condition != nullptr ? gGameConditionRegistry.FindNode(*condition) : nullptr;
    if (node == nullptr || node->GetValue() == nullptr)
        return false;
    *result = node->GetValue()(tokens, self, other);
    return true;
}

void AppendGameChainEntries()
{
    EntityCreatorList.Add(&CreateGameEntity);
    ComponentCreatorList.Add(&CreateGameComponent);
    VerbHandlerList.Add(&DispatchGameVerb);
    ConditionHandlerList.Add(&EvaluateGameCondition);
}
