#include "core/NStringMap.h"

#include <cstring>

// strcmp compares bytes as unsigned char and stops at the first zero byte,
// which may lie inside a rich-text record.
bool NTreeKeyOrder<NString>::Equal(const NString& a, const NString& b)
{
    return std::strcmp(a.GetText(), b.GetText()) == 0;
}

bool NTreeKeyOrder<NString>::Less(const NString& a, const NString& b)
{
    return std::strcmp(a.GetText(), b.GetText()) < 0;
}
