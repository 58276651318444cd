#pragma once
// Typed access to the engine's settings by section and key text (null for the
// general section). Setters announce a change (run or queue the variable's
// callback) only when the value changed.

#include "core/NHashedString.h"
#include "core/NVector.h"
#include "data/NConfigVar.h"

#include <cstdint>

namespace EngineSettings
{
NConfigVar& Var(const char* section, const char* key);
bool GetBool(const char* section, const char* key);
int32_t GetInt(const char* section, const char* key);
float GetFloat(const char* section, const char* key);
NHashedString GetName(const char* section, const char* key);
Vec4 GetVec4(const char* section, const char* key);
void SetBool(const char* section, const char* key, bool value);
void SetInt(const char* section, const char* key, int32_t value);
void SetName(const char* section, const char* key, NHashedString value);
// True when the name is neither the null name nor the empty name.
bool HoldsName(NHashedString name);
} // namespace EngineSettings
