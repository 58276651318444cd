#pragma once
// Component state as text. A component's state node (its child of the
// entity's saved state) gets one child "EZNode"; every saved value is an
// attribute of it, keyed by the value's name id, in a fixed text form:
//   int "%d", float "%f", bool "true"/"false", name = its registered text,
//   handle = the GUID of the entity behind it as "%08x", vector "%f %f %f".
// Handles are written as GUIDs so that a reference survives its entity being
// deleted and spawned again.
//
// Writers add the child when missing and replace the key's text. Readers
// return false and leave the out value alone when the child or the key is
// missing; they never add anything. Main thread only.

#include "core/NHandle.h"
#include "core/NHashedString.h"
#include "core/NString.h"
#include "core/NVector.h"
#include "data/NDefNode.h"

#include <cstdint>

namespace EZNode
{
void SetInt(NDefNode& state, NHashedString key, int32_t value);
void SetFloat(NDefNode& state, NHashedString key, float value);
void SetBool(NDefNode& state, NHashedString key, bool value);
void SetName(NDefNode& state, NHashedString key, NHashedString value);
void SetHandle(NDefNode& state, NHashedString key, NHandle value);
void SetVec3(NDefNode& state, NHashedString key, const Vec3& value);

bool GetInt(const NDefNode& state, NHashedString key, int32_t& out);
bool GetFloat(const NDefNode& state, NHashedString key, float& out);
bool GetBool(const NDefNode& state, NHashedString key, bool& out);
bool GetName(const NDefNode& state, NHashedString key, NHashedString& out);
bool GetHandle(const NDefNode& state, NHashedString key, NHandle& out);
bool GetVec3(const NDefNode& state, NHashedString key, Vec3& out);
} // namespace EZNode

// The GUID of the entity behind the handle as eight lower-case hexadecimal
// digits; for a stale handle the GUID its number is reserved for, else
// "ffffffff".
NString HandleToGuidText(NHandle handle);
// The handle of the live entity with the GUID, else the number reserved for
// the GUID (which resolves once such an entity is spawned); null for
// "ffffffff".
NHandle GuidTextToHandle(const NString& text);
