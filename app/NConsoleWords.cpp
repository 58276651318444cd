/*
 * Cuts a line into words in place: the list's own copy gets zero bytes where words end, and each
 * word is kept as an offset into that copy. The same pass notes whether a word was ended, which
 * the caller gets as the result.
 */
#include "app/NConsoleWords.h"

#include <cstring>

bool IsConsoleSpace(char c)
{
    // Zero is outside this set, so the splitting loops stop at the terminator.
    return c == ' ' || (c >= 9 && c <= 13);
}

void NConsoleWords::Clear()
{
    mText.Clear();
    mStarts.Clear();
}

bool SplitConsoleWords(NConsoleWords& words, const char* text)
{
    words.Clear();
    const size_t length = text ? strlen(text) : 0;
    if (length == 0)
        return false;
    words.mText.AssignFromBuffer(text, static_cast<uint32_t>(length));
    words.mText.Add('\0');
    // Fetched after the terminator is added, since growing the array may move its storage.
    char* buffer = words.mText.GetItems();

    bool ended = false;
    size_t at = 0;
    while (true)
    {
        while (IsConsoleSpace(buffer[at]))
            buffer[at++] = '\0';
        if (buffer[at] == '\0')
            break;

        size_t start = at;
        size_t end = at;
        const char quote = buffer[at];
        if (quote == '"' || quote == '\'')
        {
            buffer[at] = ' ';
            start = at + 1;
            end = start;
            while (buffer[end] != '\0' && buffer[end] != quote)
                ++end;
            if (buffer[end] == '\0')
            {
                // An unclosed quote runs to the end and still ends its word.
                words.mStarts.Add(static_cast<uint32_t>(start));
                ended = true;
                break;
            }
            // Blanking the closing quote lets the shared code below end the word there: say "a b"c
            // gives the three words say, a b and c.
            buffer[end] = ' ';
        }
        else
        {
            while (buffer[end] != '\0' && !IsConsoleSpace(buffer[end]))
                ++end;
        }

        if (IsConsoleSpace(buffer[end]))
        {
            buffer[end] = '\0';
            at = end + 1;
            ended = true;
        }
        else
        {
            at = end;
        }
        words.mStarts.Add(static_cast<uint32_t>(start));
    }
    // One ended word is enough: "map x" gives true, "map" gives false.
    return ended;
}

bool ConsoleWordEquals(const char* a, const char* b)
{
    for (;; ++a, ++b)
    {
        char x = *a;
        char y = *b;
        if (x >= 'A' && x <= 'Z')
            x = static_cast<char>(x + 32);
        if (y >= 'A' && y <= 'Z')
            y = static_cast<char>(y + 32);
        // A shorter text differs at its zero byte, so neither is read past its end.
        if (x != y)
            return false;
        if (x == '\0')
            return true;
    }
}
