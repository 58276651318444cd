#pragma once
// The game's entries of the extension chains, appended by the game's preinit
// after the engine's, so a name both know goes to the engine. Each entry
// answers from a table of the game's own: its entity classes enter theirs as
// they join the game; its components are entered on the first request; the
// verb, condition and material tables stay empty in this game, so those
// entries answer nothing and every script line and material falls back to
// the engine. Besides the chains the game registers the render-group sort
// "Sort Capsules" (back to front from the camera) and its length units (the
// world unit is the inch). Main thread only.

#include "core/NArray.h"
#include "core/NHandle.h"
#include "core/NHashedString.h"
#include "core/NString.h"
#include "core/NTreeMap.h"
#include "entity/EngineRegistry.h"
#include "entity/EngineVerbs.h"
#include "entity/ScriptCondition.h"

class NComponent;
class NDefNode;
class NEntity;
class NMaterial;
class NRenderableInterface;

// A new entity of one of the game's classes.
using GameEntityFactoryFn = NEntity* (*)();
// A new material of one of the game's classes, from its render-path node.
using GameMaterialFactoryFn = NMaterial* (*)(const NDefNode& node);

extern NTreeMap<NHashedString, GameEntityFactoryFn> gGameEntityRegistry;     // class id -> factory
extern NTreeMap<NHashedString, ComponentFactoryFn> gGameComponentRegistry;   // component name -> factory
extern NTreeMap<NHashedString, ScriptVerbFn> gGameVerbRegistry;
extern NTreeMap<NHashedString, ScriptConditionFn> gGameConditionRegistry;
extern NTreeMap<NHashedString, GameMaterialFactoryFn> gGameMaterialRegistry; // material class -> factory

// Enters the game's components in the component table.
void RegisterGameComponents();

// A new entity of the class, or null when the game has no such class.
NEntity* CreateGameEntity(NHashedString classId);
// The entity's component of that name, found or made, or null; fills the
// component table first when it is empty.
NComponent* CreateGameComponent(NEntity* entity, NHashedString name);
// True when the game's table holds the verb (its function has then run).
bool DispatchGameVerb(NHashedString* verb, NArray<NString>& tokens, NHandle self, NHandle other);
// True when the game's table holds the condition; its value is then in *result.
bool EvaluateGameCondition(bool* result, NHashedString* condition, NArray<NString>& tokens, NHandle self,
                           NHandle other);
// A new material of the game's class, or null.
NMaterial* CreateGameMaterial(NHashedString* materialClass, const NDefNode& node);

// "Sort Capsules": the engine's draw order, except that two renderables whose
// parameter sources lead to spatial components are drawn back to front along
// the camera's view (the farther first; equal depths answer -1).
int SortCapsules(NRenderableInterface* const* a, NRenderableInterface* const* b, NHashedString techniqueId);
// World units (inches) per unit of the name, ignoring case: inches, feet,
// yards, miles, and metres at 3937 (the game's own scale, a hundredfold the
// true 39.37, which its definitions are written for); any other name is 1.
float GameLengthUnitScale(NHashedString unit);

// Appends the entity, component, verb and condition entries, registers
// "Sort Capsules", then appends the material creator and the length units.
void AppendGameChainEntries();
