/*
 * Each reader looks its attribute up through FindAttribute and writes out only when there is a
 * text, so a caller can put a default there first and ignore the answer.
 */
#include "components/BlockReading.h"

namespace
{
// Asks HasAttribute first, because the reference GetAttribute returns cannot say "missing"; a null
// pointer can.
const NString* FindAttribute(const NDefNode& block, NHashedString key)
{
    return block.HasAttribute(key) ? &block.GetAttribute(key) : nullptr;
}
} // namespace

bool ReadBlockInt(const NDefNode& block, NHashedString key, int32_t& out)
{
    const NString* text = FindAttribute(block, key);
    if (text != nullptr)
        out = text->ToInt();
    return text != nullptr;
}

bool ReadBlockFloat(const NDefNode& block, NHashedString key, float& out)
{
    const NString* text = FindAttribute(block, key);
    if (text != nullptr)
        out = text->ToFloat();
    return text != nullptr;
}

bool ReadBlockBool(const NDefNode& block, NHashedString key, bool& out)
{
    const NString* text = FindAttribute(block, key);
    if (text != nullptr)
        out = text->ToBool();
    return text != nullptr;
}

bool ReadBlockName(const NDefNode& block, NHashedString key, NHashedString& out)
{
    const NString* text = FindAttribute(block, key);
    // An attribute that is present but empty still counts as read: it replaces the caller's
    // default and the answer is true.
    if (text != nullptr)
        out = text->IsEmpty() ? gNullNameId : text->ToHashedString();
    return text != nullptr;
}
