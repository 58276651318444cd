#include "components/BlockReading.h"

#include <cstdio>

namespace
{
const NString* FindAttribute(const NDefNode& block, const char* key)
{
    const NHashedString id = NHashedString::FromText(key);
    return block.HasAttribute(id) ? &block.GetAttribute(id) : nullptr;
}
} // namespace

bool ReadBlockInt(const NDefNode& block, const char* key, int32_t& out)
{
    const NString* text = FindAttribute(block, key);
    if (text != nullptr)
        out = text->ToInt();
    return text != nullptr;
}

bool ReadBlockFloat(const NDefNode& block, const char* key, float& out)
{
    const NString* text = FindAttribute(block, key);
    if (text != nullptr)
        out = text->ToFloat();
    return text != nullptr;
}

bool ReadBlockBool(const NDefNode& block, const char* key, bool& out)
{
    const NString* text = FindAttribute(block, key);
    if (text != nullptr)
        out = text->ToBool();
    return text != nullptr;
}

bool ReadBlockName(const NDefNode& block, const char* key, NHashedString& out)
{
    const NString* text = FindAttribute(block, key);
    if (text != nullptr)
        out = text->IsEmpty() ? gNullNameId : text->ToHashedString();
    return text != nullptr;
}

NHashedString IndexedKey(const char* format, int32_t index)
{
    char text[64];
    snprintf(text, sizeof(text), format, index);
    return NHashedString::FromText(text);
}
