#pragma once
// The extension chains: data files and scripts name code only by text, and
// these lists of plain functions turn a name id into code. Each chain is asked
// in order, skipping null entries, until one entry answers; the engine appends
// its entry at start-up and the game appends its own after it, so the engine
// answers first and names it does not know fall through to the game.
//
// The lists are global, filled during pre-initialisation and never shortened;
// a walk reads the list again after every call, so an entry may append further
// entries while it runs. Main thread only.

#include "core/NArray.h"
#include "core/NHandle.h"
#include "core/NHashedString.h"
#include "core/NString.h"

class NComponent;
class NDefNode;
class NEntity;
class NMaterial;

// A new entity of the class, or null when the class is not this entry's.
using EntityCreatorFn = NEntity* (*)(NHashedString classId);
// The entity's component of that name, found or made, or null.
using ComponentCreatorFn = NComponent* (*)(NEntity* entity, NHashedString name);
// A new material of the class described by node, or null.
using MaterialCreatorFn = NMaterial* (*)(NHashedString* materialClass, const NDefNode& node);
// True when the entry ran the verb.
using VerbHandlerFn = bool (*)(NHashedString* verb, NArray<NString>& words, NHandle self, NHandle other);
// True when the entry knows the condition; its value is then stored in *result.
using ConditionHandlerFn = bool (*)(bool* result, NHashedString* condition, NArray<NString>& words, NHandle self,
                                    NHandle other);

extern NArray<EntityCreatorFn> EntityCreatorList;
extern NArray<ComponentCreatorFn> ComponentCreatorList;
// Walked by the renderer's render-path loader, which skips no entry.
extern NArray<MaterialCreatorFn> MaterialCreatorList;
extern NArray<VerbHandlerFn> VerbHandlerList;
extern NArray<ConditionHandlerFn> ConditionHandlerList;

// The first answer of the entity creators, or null.
NEntity* CreateEntityOfClass(NHashedString classId);
// The first answer of the component creators, or null.
NComponent* CreateComponentByName(NEntity* entity, NHashedString name);
bool RunVerbHandlers(NHashedString* verb, NArray<NString>& words, NHandle self, NHandle other);
// *result changes only when some entry answers.
bool RunConditionHandlers(bool* result, NHashedString* condition, NArray<NString>& words, NHandle self,
                          NHandle other);
