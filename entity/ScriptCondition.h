#pragma once
// Script conditions. A condition node holds either a "Text" attribute, one
// condition line, or a "Condition" block: a block holds an "Expression" with
// a "Text", or a "Combination" whose "Logic" ("AND" or "OR", any case) joins
// its "Expression" children, each itself a condition node, so blocks nest.
// AND stops at the first false expression and OR at the first true one.
//
// A condition line is tokenized; its first word is offered to the condition
// handler chain (entity/CreatorChains.h), whose engine entry answers the
// names of gEngineConditionRegistry. A line no handler answers is a
// comparison "left op right" of two script values, op one of eq, ne, lt, le,
// gt, ge (any case); the right value is converted to the left one's kind.
//
// Nothing is reported: a line without tokens, an unknown operator, a line
// too short for its comparison or condition (missing words read as empty), a
// missing component and a target word that names nothing all give false.
// Main thread only; a line evaluated while another one is being evaluated
// gets token storage of its own.

#include "core/NArray.h"
#include "core/NHandle.h"
#include "core/NHashedString.h"
#include "core/NString.h"
#include "core/NTreeMap.h"

class NDefNode;

// An engine condition: the whole token array (the name is token 0), the
// acting and the other entity.
using ScriptConditionFn = bool (*)(NArray<NString>& tokens, NHandle acting, NHandle other);

// Condition name -> function; filled by RegisterEngineConditions on first use.
extern NTreeMap<NHashedString, ScriptConditionFn> gEngineConditionRegistry;

// The node's "Text" line, else its first "Condition" block, else false.
bool EvaluateCondition(const NDefNode& node, NHandle acting, NHandle other);
bool EvaluateConditionBlock(NHandle acting, NHandle other, const NDefNode& block);
bool EvaluateConditionText(const NString& line, NHandle acting, NHandle other);
// The comparison of tokens 0 and 2 by the operator in token 1; false for a
// line of fewer than three tokens.
bool EvaluateDataCondition(NHandle acting, NHandle other, NArray<NString>& tokens);
// The engine's entry of the condition handler chain: true when the name is
// registered, with the condition's value in *out.
bool EvaluateEngineCondition(bool* out, NHashedString* name, NArray<NString>& tokens, NHandle acting, NHandle other);
// Registers "data", "canspawn", "canmove", "facingplayer", "grounded",
// "roll", "foundtarget", "hastag" and "allegcheck" when the registry is empty.
void RegisterEngineConditions();
