/*
 * Turns hashed state values and their texts into plain C++ values.
 */
#include "render/PassStateKeywords.h"

#include <cstdlib>

const char* StateValueText(NHashedString value)
{
    const char* text = value.GetText();
    return text ? text : "";
}

bool ParseStateBool(NHashedString value)
{
    static const NHashedString kTrue = NHashedString::FromText("True");
    return value == kTrue;
}

bool ParseStateColour(const char* text, uint32_t& argb)
{
    if (text[0] != '0' || (text[1] != 'x' && text[1] != 'X'))
        return false;
    char* end = nullptr;
    const unsigned long value = strtoul(text + 2, &end, 16);
    // strtoul stops where it began when no hex digit follows the prefix, so "0x" fails and argb
    // keeps its value.
    if (end == text + 2)
        return false;
    argb = static_cast<uint32_t>(value);
    return true;
}
