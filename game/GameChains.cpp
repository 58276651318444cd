/*
 * Answers the engine's requests for entities, components, verbs, conditions and materials from one
 * table each, and adds a draw-order sort and a unit converter. AppendGameChainEntries puts the
 * lookup functions into the engine's chains; from then on each call finds its name in a table and
 * runs the function stored there. A name that is absent, or stored with a null function, gets null
 * or false.
 */
#include "game/GameChains.h"

#include "entity/ComponentAccess.h"
#include "entity/CreatorChains.h"
#include "game/BrackwinPlayer.h"
#include "game/BrackwinPlayerControllerComponent.h"
#include "game/CapsuleToy.h"
#include "game/CapsuleToyControllerComponent.h"
#include "game/GameCallbackComponents.h"
#include "game/GameCamera.h"
#include "game/IdleComponent.h"
#include "game/WorldTree.h"
#include "physics/NSpatialComponent.h"
#include "physics/UnitConversion.h"
#include "render/NRenderGroup.h"
#include "render/NRenderable.h"

// Do not fill these tables from static initialisers in other source files: C++ leaves the order
// between files open, so a table might not be constructed yet.
NTreeMap<NHashedString, GameEntityFactoryFn> gGameEntityRegistry;
NTreeMap<NHashedString, ComponentFactoryFn> gGameComponentRegistry;
NTreeMap<NHashedString, ScriptVerbFn> gGameVerbRegistry;
NTreeMap<NHashedString, ScriptConditionFn> gGameConditionRegistry;
NTreeMap<NHashedString, GameMaterialFactoryFn> gGameMaterialRegistry;

void RegisterGameComponents()
{
    gGameComponentRegistry.Set(FixedName<"BrackwinPlayerController">(),
                               &FindOrCreateComponent<BrackwinPlayerControllerComponent>);
    gGameComponentRegistry.Set(FixedName<"CapsuleToyController">(),
                               &FindOrCreateComponent<CapsuleToyControllerComponent>);
    // This name and the next repeat the short names that the two components answer from
    // GetComponentName, so the spellings have to stay the same.
    gGameComponentRegistry.Set(FixedName<"Pocketable">(), &FindOrCreateComponent<PocketableComponent>);
    gGameComponentRegistry.Set(FixedName<"Volatile">(), &FindOrCreateComponent<VolatileComponent>);
    gGameComponentRegistry.Set(FixedName<"Idle">(), &FindOrCreateComponent<IdleComponent>);
}

NEntity* CreateGameEntity(NHashedString classId)
{
    const auto* node = gGameEntityRegistry.FindNode(classId);
    return node != nullptr && node->GetValue() != nullptr ? node->GetValue()() : nullptr;
}

NComponent* CreateGameComponent(NEntity* entity, NHashedString name)
{
    // The first entry serves as the sign that the table is filled. Code that adds a component of
    // its own before the first request must call RegisterGameComponents too, or the game's
    // components are not entered.
    if (gGameComponentRegistry.GetFirst() == nullptr)
        RegisterGameComponents();
    const auto* node = gGameComponentRegistry.FindNode(name);
    return node != nullptr && node->GetValue() != nullptr ? node->GetValue()(entity) : nullptr;
}

// The answer tells only whether the verb was found, not how its function fared. The tokens are
// passed by reference, so that function can change the caller's array.
bool DispatchGameVerb(NHashedString* verb, NArray<NString>& tokens, NHandle self, NHandle other)
{
    const auto* node = verb != nullptr ? gGameVerbRegistry.FindNode(*verb) : nullptr;
    if (node == nullptr || node->GetValue() == nullptr)
        return false;
    node->GetValue()(tokens, self, other);
    return true;
}

// The return value means found, not fulfilled: a condition that is known but does not hold returns
// true with false in *result. When the answer is false *result is left untouched, so the caller
// must not read it.
bool EvaluateGameCondition(bool* result, NHashedString* condition, NArray<NString>& tokens, NHandle self,
                           NHandle other)
{
    const auto* node = condition != nullptr ? gGameConditionRegistry.FindNode(*condition) : nullptr;
    if (node == nullptr || node->GetValue() == nullptr)
        return false;
    *result = node->GetValue()(tokens, self, other);
    return true;
}

NMaterial* CreateGameMaterial(NHashedString* materialClass, const NDefNode& node)
{
    const auto* entry = materialClass != nullptr ? gGameMaterialRegistry.FindNode(*materialClass) : nullptr;
    return entry != nullptr && entry->GetValue() != nullptr ? entry->GetValue()(node) : nullptr;
}

namespace
{
// The spatial component reached from the first parameter source that leads to one.
NSpatialComponent* SpatialOfSources(NRenderableInterface* renderable)
{
    // Null sources and those whose owner is no spatial component are skipped, so the order of the
    // sources decides when several would do.
    for (NShaderParamSource* source : renderable->GetParamSources())
    {
        if (NSpatialComponent* spatial = source ? Cast<NSpatialComponent>(source->GetOwner()) : nullptr)
            return spatial;
    }
    return nullptr;
}
} // namespace

// Follows the usual comparison contract, where a positive answer puts a after b. Both renderables
// need a spatial component and the camera must be readable; if one of these is lacking, the pair
// is compared the engine's way.
int SortCapsules(NRenderableInterface* const* a, NRenderableInterface* const* b, NHashedString techniqueId)
{
    NSpatialComponent* sa = SpatialOfSources(*a);
    NSpatialComponent* sb = SpatialOfSources(*b);
    NGameCameraView camera;
    // Otherwise the engine's state order, its ties broken by the renderables' instances.
    if (sa == nullptr || sb == nullptr || !ReadGameCamera(camera))
        return NRenderGroup::DefaultCompare(a, b, techniqueId);
    // The dot product gives the depth along the view direction, not the straight distance, so a
    // capsule far off to the side counts as no deeper. With a at depth 10 and b at 25 the answer
    // is 1, and b is drawn first.
    const float da = Vec3Dot(sa->GetRender().mPosition - camera.mPosition, camera.mForward);
    const float db = Vec3Dot(sb->GetRender().mPosition - camera.mPosition, camera.mForward);
    return db > da ? 1 : -1;
}

float GameLengthUnitScale(NHashedString unit)
{
    struct Unit
    {
        NHashedString id;
        float scale;
    };
    // Static, so the names are hashed on the first call only; singular and plural need an entry
    // each because whole names are compared.
    static const Unit units[] = {
        {NHashedString::FromText("Inch"), 1.0f},       {NHashedString::FromText("Inches"), 1.0f},
        {NHashedString::FromText("Foot"), 12.0f},      {NHashedString::FromText("Feet"), 12.0f},
        {NHashedString::FromText("Yard"), 36.0f},      {NHashedString::FromText("Yards"), 36.0f},
        {NHashedString::FromText("Mile"), 63360.0f},   {NHashedString::FromText("Miles"), 63360.0f},
        {NHashedString::FromText("Meter"), 3937.0f},   {NHashedString::FromText("Meters"), 3937.0f},
        {NHashedString::FromText("Metre"), 3937.0f},   {NHashedString::FromText("Metres"), 3937.0f},
    };
    for (const Unit& entry : units)
    {
        if (entry.id == unit)
            return entry.scale;
    }
    return 1.0f;
}

// What is appended here are functions that look into their tables only when called, so the class
// registrations can follow at the end. All of it has to run before the first definition that uses
// a game class, unit or sort is read.
void AppendGameChainEntries()
{
    EntityCreatorList.Add(&CreateGameEntity);
    ComponentCreatorList.Add(&CreateGameComponent);
    VerbHandlerList.Add(&DispatchGameVerb);
    ConditionHandlerList.Add(&EvaluateGameCondition);
    RenderGroupCallbackMap.Set(FixedName<"Sort Capsules">(), &SortCapsules);
    MaterialCreatorList.Add(&CreateGameMaterial);
    AddUnitConverter(&GameLengthUnitScale);
    RegisterBrackwinPlayerClass();
    RegisterWorldTreeClass();
    RegisterCapsuleToyClasses();
}
