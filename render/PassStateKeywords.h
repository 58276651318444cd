#pragma once
// What the appliers of a technique pass's states read (render/gl): keyword
// tables from a value's name id to the device's value, and the texts of
// values.

#include "core/NHashedString.h"

#include <cstddef>
#include <cstdint>

struct NStateKeyword
{
    NHashedString mId;
    uint32_t mValue;
};

// The value of id in table, or fallback.
template <size_t N>
uint32_t LookupStateKeyword(const NStateKeyword (&table)[N], NHashedString id, uint32_t fallback)
{
    for (const NStateKeyword& keyword : table)
    {
        if (keyword.mId == id)
            return keyword.mValue;
    }
    return fallback;
}

// The value's text; "" for none.
const char* StateValueText(NHashedString value);
// "True".
bool ParseStateBool(NHashedString value);
// "0xAARRGGBB" as its word; false when the text is not one.
bool ParseStateColour(const char* text, uint32_t& argb);
