#pragma once
// Script values and targets. Every script line runs on behalf of two
// entities, passed as handles: the acting entity, whose component fired the
// event (the words "Self" and "Context"), and the other entity, the second
// party of the event ("Other"). Either may be null or stale; each use
// resolves the handle anew and nothing here keeps a pointer across calls.
//
// EvaluateScriptValue turns one token of a line into a datum: numbers, quoted
// text, truth words, measured variables of the acting entity, values the
// game supplies through ScriptValueHookList, target words and named values of
// the entities' data components, else the word itself as text.
// ResolveScriptTarget turns a target word into an entity.
//
// Nothing here reports anything: a missing entity, component or value leaves
// a variable's output untouched, makes a target null and sends a named-value
// lookup on to its next source. Main thread only.

#include "core/NArray.h"
#include "core/NDelegateList.h"
#include "core/NHandle.h"
#include "core/NHashedString.h"
#include "core/NString.h"
#include "entity/ComponentAccess.h"
#include "entity/NDatum.h"

#include <cstdint>

class NDataComponent;
class NEntity;

// Value hooks: (acting, other, token, out, flag), flag always false. Every
// entry is called in order and the last answer decides; a true answer ends
// the evaluation with what the hooks wrote into out. The application fills
// it during start-up with the game's named values.
using NScriptValueHooks = NDelegateList<bool(NHandle, NHandle, const NString&, NDatum*, bool)>;
extern NScriptValueHooks ScriptValueHookList;

// Token index of a line, or the shared empty text past the end: a line
// shorter than its verb or condition needs reads its missing words as empty.
const NString& GetScriptToken(const NArray<NString>& tokens, uint32_t index);
// The case-insensitive id of a word; the "NULL" id for an empty word.
NHashedString GetScriptWordId(const NString& word);
// True when the word is one of two words, any case: on is then true for the
// first and false for the second. Any other word leaves on alone.
bool ReadScriptWordPair(const NString& word, const char* onWord, const char* offWord, bool& on);

// Writes the token's value into out; a recognised variable that cannot be
// measured leaves out as it was.
void EvaluateScriptValue(NHandle acting, NHandle other, const NString& token, NDatum& out);

// The entity a target word names, or null: "Self"/"Context", "Other",
// "Player", "World", "Enemy", "Friend"/"Friendly", else a handle-valued named
// value of the acting (then the other) entity, else the first entity carrying
// the word as a tag.
NEntity* ResolveScriptTarget(NHashedString word, NHandle acting, NHandle other);
// ResolveScriptTarget of the word's id (GetScriptWordId).
NEntity* ResolveTargetWord(const NString& word, NHandle acting, NHandle other);

// Component T of the entity a target word names; null when the word names no
// entity or the entity has no T.
template <class T>
T* ResolveTargetComponent(const NString& word, NHandle acting, NHandle other)
{
    return Cast<T>(ResolveTargetWord(word, acting, other));
}

// Empties out, then appends the handles of the spawned entities carrying the
// tag, in the order of gObjectGuids; entities deleted for good are left out.
void CollectEntitiesWithTag(NHashedString tag, NArray<NHandle>& out);

// The data component reached from the handle's object, or null.
NDataComponent* GetTargetDataComponent(NHandle target);
// False when the target has no data component or no value of that name.
bool GetTargetDatum(NHandle target, NHashedString name, NDatum& out);
// The data component's arithmetic on a named value; false when the target
// has no data component (or the operation itself fails), changing nothing.
bool TargetDatumAdd(NHandle target, NHashedString name, const NDatum& value);
bool TargetDatumSub(NHandle target, NHashedString name, const NDatum& value);
bool TargetDatumMin(NHandle target, NHashedString name, const NDatum& value);
bool TargetDatumMax(NHandle target, NHashedString name, const NDatum& value);
bool TargetDatumMul(NHandle target, NHashedString name, const NDatum& value);
bool TargetDatumDiv(NHandle target, NHashedString name, const NDatum& value);
// Creates the name when missing, then sets it.
bool TargetDatumSet(NHandle target, NHashedString name, const NDatum& value);
// Creates and sets the name only when missing; an existing value stays and
// the answer is true.
bool TargetDatumInit(NHandle target, NHashedString name, const NDatum& value);
// Removes every value of the target's own table.
bool TargetDatumClear(NHandle target);
