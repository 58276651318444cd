#include "core/NIndexedNames.h"

#include <cstdio>

NHashedString NIndexedNames::Get(int32_t index)
{
    if (index < 0 || index >= kMaxKept)
        return Lookup(index);
    while (mIds.GetCount() <= static_cast<uint32_t>(index))
        mIds.Add(gNullNameId);
    NHashedString& id = mIds[static_cast<uint32_t>(index)];
    // No name of a pattern with a number in it is "NULL".
    if (id == gNullNameId)
        id = Lookup(index);
    return id;
}

NHashedString NIndexedNames::Lookup(int32_t index) const
{
    char text[128];
    snprintf(text, sizeof(text), mFormat, index);
    return NHashedString::FromText(text);
}
