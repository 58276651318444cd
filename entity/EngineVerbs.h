#pragma once
// The engine's vocabulary of script commands. DispatchEngineVerb is the
// engine's entry of the verb handler chain (entity/CreatorChains.h): it looks
// the verb up in gEngineVerbRegistry (names compared without regard to case;
// several names may share one function) and runs its function with the
// line's whole token array, token 0 being the verb, and the line's acting and
// other entity. A verb the registry lacks is left to the next handler.
//
// The verbs change named values, health, deletion, spawning, script
// functions, timers, animations, visibility, collision, physics, palettes,
// AI, facing, allegiance and achievements of the entities the line names.
// Components above the entity library are reached through the verb services
// (entity/VerbServices.h).
//
// Nothing is reported: a target word that names nothing, an entity without
// the component, a line shorter than its verb's form (a missing token is
// never read) or a word argument the verb does not know does nothing.
// Main thread only.

#include "core/NArray.h"
#include "core/NHandle.h"
#include "core/NHashedString.h"
#include "core/NString.h"
#include "core/NTreeMap.h"

using ScriptVerbFn = void (*)(const NArray<NString>& tokens, NHandle acting, NHandle other);

// Verb name -> function; filled by RegisterEngineVerbs on first dispatch.
extern NTreeMap<NHashedString, ScriptVerbFn> gEngineVerbRegistry;

// True when the verb is registered (its function has then run).
bool DispatchEngineVerb(NHashedString* verb, NArray<NString>& tokens, NHandle acting, NHandle other);
// Fills the registry when it is empty.
void RegisterEngineVerbs();

// Named values of the target's data component: verb target name value (the
// value is evaluated before the target and the name); clear: verb target.
void VerbAdd(const NArray<NString>& tokens, NHandle acting, NHandle other);  // "add", "inc"
void VerbSub(const NArray<NString>& tokens, NHandle acting, NHandle other);  // "sub", "dec"
void VerbMin(const NArray<NString>& tokens, NHandle acting, NHandle other);
void VerbMax(const NArray<NString>& tokens, NHandle acting, NHandle other);
void VerbMul(const NArray<NString>& tokens, NHandle acting, NHandle other);
void VerbDiv(const NArray<NString>& tokens, NHandle acting, NHandle other);
void VerbSet(const NArray<NString>& tokens, NHandle acting, NHandle other);  // "cs", "set"
void VerbInit(const NArray<NString>& tokens, NHandle acting, NHandle other);
void VerbClear(const NArray<NString>& tokens, NHandle acting, NHandle other);

// Health.
void VerbDamage(const NArray<NString>& tokens, NHandle acting, NHandle other);
void VerbHeal(const NArray<NString>& tokens, NHandle acting, NHandle other);
void VerbHealCap(const NArray<NString>& tokens, NHandle acting, NHandle other);
void VerbSetMaxHealth(const NArray<NString>& tokens, NHandle acting, NHandle other);
void VerbIncMaxHealth(const NArray<NString>& tokens, NHandle acting, NHandle other);
void VerbScaleMaxHealth(const NArray<NString>& tokens, NHandle acting, NHandle other);
void VerbIncShield(const NArray<NString>& tokens, NHandle acting, NHandle other);
void VerbSetHurtAnim(const NArray<NString>& tokens, NHandle acting, NHandle other);
void VerbKill(const NArray<NString>& tokens, NHandle acting, NHandle other);

// Entities, spawning and scripts.
void VerbDelete(const NArray<NString>& tokens, NHandle acting, NHandle other);
void VerbPickup(const NArray<NString>& tokens, NHandle acting, NHandle other);
void VerbSpawn(const NArray<NString>& tokens, NHandle acting, NHandle other);
void VerbSpawner(const NArray<NString>& tokens, NHandle acting, NHandle other);
// Waits for the next flush of deferred lines while one of the target's
// components is running a list, whose entries the rebuild would free.
void VerbRespawn(const NArray<NString>& tokens, NHandle acting, NHandle other);
void VerbCheckpoint(const NArray<NString>& tokens, NHandle acting, NHandle other);
void VerbRun(const NArray<NString>& tokens, NHandle acting, NHandle other); // "run", "runscript", "runfunction"
void VerbRunFunctionOnAttachments(const NArray<NString>& tokens, NHandle acting, NHandle other);
void VerbInitDialog(const NArray<NString>& tokens, NHandle acting, NHandle other);

// State switches.
void VerbTimer(const NArray<NString>& tokens, NHandle acting, NHandle other);
void VerbAnim(const NArray<NString>& tokens, NHandle acting, NHandle other);
void VerbSetIdleAnim(const NArray<NString>& tokens, NHandle acting, NHandle other);
void VerbRender(const NArray<NString>& tokens, NHandle acting, NHandle other);
void VerbCollision(const NArray<NString>& tokens, NHandle acting, NHandle other);
void VerbFrob(const NArray<NString>& tokens, NHandle acting, NHandle other);
void VerbSetPal(const NArray<NString>& tokens, NHandle acting, NHandle other); // "setpal", "setsubpal"
void VerbSetAllegiance(const NArray<NString>& tokens, NHandle acting, NHandle other);
void VerbFace(const NArray<NString>& tokens, NHandle acting, NHandle other);

// Physics and movement.
void VerbInitPhysics(const NArray<NString>& tokens, NHandle acting, NHandle other);
void VerbReinitPhys(const NArray<NString>& tokens, NHandle acting, NHandle other);
void VerbSetPhysConsts(const NArray<NString>& tokens, NHandle acting, NHandle other);
void VerbZeroMovement(const NArray<NString>& tokens, NHandle acting, NHandle other);
void VerbRest(const NArray<NString>& tokens, NHandle acting, NHandle other);
void VerbRejump(const NArray<NString>& tokens, NHandle acting, NHandle other);
void VerbSuppressPhysics(const NArray<NString>& tokens, NHandle acting, NHandle other);

// AI: verb target command [arguments].
void VerbAI(const NArray<NString>& tokens, NHandle acting, NHandle other);

// Collecting and achievements.
void VerbTryCollect(const NArray<NString>& tokens, NHandle acting, NHandle other);
void VerbCheckAch(const NArray<NString>& tokens, NHandle acting, NHandle other);
void VerbUnlockAch(const NArray<NString>& tokens, NHandle acting, NHandle other);
