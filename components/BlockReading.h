#pragma once
// Readers of a definition block's attributes for the gameplay components'
// loads. Each converts the attribute's text the engine's way (NString::ToInt,
// ToFloat, ToBool, ToHashedString) when the block has it, and leaves out
// untouched and answers false when it has not. An empty name text reads as
// the "NULL" name.

#include "core/NHashedString.h"
#include "data/NDefNode.h"

#include <cstdint>

bool ReadBlockInt(const NDefNode& block, NHashedString key, int32_t& out);
bool ReadBlockFloat(const NDefNode& block, NHashedString key, float& out);
bool ReadBlockBool(const NDefNode& block, NHashedString key, bool& out);
bool ReadBlockName(const NDefNode& block, NHashedString key, NHashedString& out);

// The children of block named name, in order, up to the first null child.
template <typename Visit>
void ForEachChildNamed(const NDefNode& block, NHashedString name, Visit visit)
{
    for (const NDefNode& child : block.GetChildren())
    {
        if (child.IsNull())
            return;
        if (child.GetName() == name)
            visit(child);
    }
}
