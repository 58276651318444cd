#pragma once
// The game's entries of the extension chains, appended by the game's preinit
// after the engine's, so a name both know goes to the engine. Each entry
// answers from a table of the game's own: its entity classes and components
// enter theirs as they join the game; the verb and condition tables stay
// empty in this game, so those two handlers answer nothing and every script
// line falls back to the engine's vocabulary. Main thread only.

#include "core/NArray.h"
#include "core/NHandle.h"
#include "core/NHashedString.h"
#include "core/NString.h"
#include "core/NTreeMap.h"
#include "entity/EngineRegistry.h"
#include "entity/EngineVerbs.h"
#include "entity/ScriptCondition.h"

class NComponent;
class NEntity;

// A new entity of one of the game's classes.
using GameEntityFactoryFn = NEntity* (*)();

extern NTreeMap<NHashedString, GameEntityFactoryFn> gGameEntityRegistry;     // class id -> factory
extern NTreeMap<NHashedString, ComponentFactoryFn> gGameComponentRegistry;   // component name -> factory
extern NTreeMap<NHashedString, ScriptVerbFn> gGameVerbRegistry;
extern NTreeMap<NHashedString, ScriptConditionFn> gGameConditionRegistry;

// Enters the game's components in the component table.
void RegisterGameComponents();

// A new entity of the class, or null when the game has no such class.
NEntity* CreateGameEntity(NHashedString classId);
// The entity's component of that name, found or made, or null.
NComponent* CreateGameComponent(NEntity* entity, NHashedString name);
// True when the game's table holds the verb (its function has then run).
bool DispatchGameVerb(NHashedString* verb, NArray<NString>& tokens, NHandle self, NHandle other);
// True when the game's table holds the condition; its value is then in *result.
bool EvaluateGameCondition(bool* result, NHashedString* condition, NArray<NString>& tokens, NHandle self,
                           NHandle other);
// Appends the four entries to the entity, component, verb and condition chains.
void AppendGameChainEntries();
