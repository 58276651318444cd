#pragma once
// Helpers shared by the engine's verb files.

#include "core/NArray.h"
#include "core/NHandle.h"
#include "core/NString.h"

class NEntity;

// The entity behind a handle (a component's handle leads to its owner).
NEntity* VerbEntity(NHandle handle);
// The entity the target word at token index names, or null; null too when
// the line has no such token.
NEntity* VerbTarget(const NArray<NString>& tokens, uint32_t index, NHandle acting, NHandle other);
// The token's script value as a float; Int 0 when the line has no such token.
float VerbValueAsFloat(const NArray<NString>& tokens, uint32_t index, NHandle acting, NHandle other);
// True for "enable" (on = true) or "disable" (on = false), any case.
bool VerbSwitchWord(const NString& word, bool& on);
