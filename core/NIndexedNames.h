#pragma once
// Ids of names made from a pattern spelt in code and an index, such as
// "JumpHeights[%d]" (saved arrays, numbered variants). The name of an index
// is made and looked up the first time that index is asked for, then kept,
// as FixedName keeps a name spelt whole. Kept in a function-local static by
// its user; main thread only, as the loading and saving that use them.

#include "core/NArray.h"
#include "core/NHashedString.h"

#include <cstdint>

class NIndexedNames
{
public:
    // format: a printf pattern with one int conversion ("%d", "%02d"), kept
    // by pointer (a literal).
    explicit NIndexedNames(const char* format) : mFormat(format) {}
    NIndexedNames(const NIndexedNames&) = delete;
    NIndexedNames& operator=(const NIndexedNames&) = delete;

    // The id of the name for index.
    NHashedString Get(int32_t index);

private:
    // Indices beyond this (only data that counts absurdly high reaches them)
    // are looked up each time rather than growing the table.
    static constexpr int32_t kMaxKept = 4096;

    NHashedString Lookup(int32_t index) const;

    const char* mFormat;
    NArray<NHashedString> mIds; // by index; the null name until looked up
};

// The id of the name Format makes for index, from one table per pattern:
// IndexedName<"JumpHeights[%d]">(i).
template <NFixedText Format>
NHashedString IndexedName(int32_t index)
{
    static NIndexedNames names(Format.value);
    return names.Get(index);
}
