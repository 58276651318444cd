#pragma once
// Case folding as the C run time does it in the "C" locale: only the 26 ASCII
// capitals change, so UTF-8 and record bytes compare as they are. Names,
// masks, boolean words and console lookups all fold this one way.

constexpr char FoldAsciiLower(char c)
{
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c + ('a' - 'A')) : c;
}

// Two zero-terminated texts equal ignoring ASCII case.
constexpr bool EqualsAsciiNoCase(const char* a, const char* b)
{
    for (; *a != '\0' && *b != '\0'; ++a, ++b)
    {
        if (FoldAsciiLower(*a) != FoldAsciiLower(*b))
            return false;
    }
    return *a == *b;
}
