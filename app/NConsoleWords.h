#pragma once
// The words of one console line or of the program's command line. Words are
// separated by white space (bytes 9 to 13 and 32); a word that starts with a
// double or a single quote runs to the next quote of the same kind, blanks
// and the other quote included. A quote inside an unquoted word is an
// ordinary character.
//
// Each word list keeps its own copy of the text, sized to it, so a long
// command line is never cut into a fixed buffer and the words of one split
// stay valid while another list is split. Main thread only.

#include "core/NArray.h"

#include <cstdint>

class NConsoleWords
{
public:
    uint32_t GetCount() const { return mStarts.GetCount(); }
    // Word index (0 is the command as typed); index must be below the count.
    const char* operator[](uint32_t index) const { return mText.GetItems() + mStarts[index]; }
    // The word, or fallback when the line has fewer words.
    const char* Get(uint32_t index, const char* fallback = "") const
    {
        return index < GetCount() ? (*this)[index] : fallback;
    }
    void Clear();

private:
    friend bool SplitConsoleWords(NConsoleWords& words, const char* text);

    NArray<char> mText;       // the split copy: words end in zero bytes
    NArray<uint32_t> mStarts; // offset of each word in mText
};

// Splits text (null reads as empty) into words. True when at least one word
// was ended by white space or by a quote (also an unclosed one), which the
// completion search reads as "the command name is complete".
bool SplitConsoleWords(NConsoleWords& words, const char* text);

// The white space that separates words: bytes 9 to 13 and 32.
bool IsConsoleSpace(char c);

// Equal texts, ignoring the case of A to Z only (names, switches, actions).
bool ConsoleWordEquals(const char* a, const char* b);
