/*
 * Splits ini-style text into lines and hands each key line to a callback. A line is copied into a
 * work buffer, tested for a comment, then for a section header, then for a split character, and
 * shown to the observer, if one is set, before the callback gets its key. The section name
 * outlives its line and goes with the later keys until the next header. The same buffers serve
 * line after line, so the key and value texts handed out are overwritten as the parse goes on.
 */
#include "data/NIniParser.h"

namespace
{
bool IsBlankOrTab(char c)
{
    return c == ' ' || c == '\t';
}

// Blanks, tabs, CR, LF, vertical tabs and form feeds.
bool IsTrimmed(char c)
{
    return c == ' ' || (c >= '\t' && c <= '\r');
}

// Copies [begin, end) trimmed into out. The byte 0x7F marks inline rich-text
// records inside engine strings; text from a file never carries one, so it is
// dropped here rather than misread later.
void AssignClean(std::string& out, const char* begin, const char* end, bool trim)
{
    if (trim)
    {
        while (begin < end && IsTrimmed(*begin))
            ++begin;
        while (end > begin && IsTrimmed(end[-1]))
            --end;
    }
    out.clear();
    for (const char* p = begin; p < end; ++p)
    {
        if (*p != '\x7f')
            out.push_back(*p);
    }
}
} // namespace

NIniParser::NIniParser()
{
    mLine.reserve(320);
    mSection.reserve(64);
    mKey.reserve(64);
    mValue.reserve(256);
}

void NIniParser::Parse(const char* text, uint32_t length, NIniLineCallback callback, void* context)
{
    if (text == nullptr || callback == nullptr)
        return;

    uint32_t pos = 0;
    if (length >= 3 && static_cast<unsigned char>(text[0]) == 0xEF && static_cast<unsigned char>(text[1]) == 0xBB &&
        static_cast<unsigned char>(text[2]) == 0xBF)
    {
        pos = 3;
    }

    // Local to the call because mSection may still hold a name from an earlier Parse; while this
    // is false, null is passed instead of that old name.
    bool hasSection = false;
    while (pos < length && text[pos] != '\0')
    {
        uint32_t end = pos;
        while (end < length && text[end] != '\r' && text[end] != '\n' && text[end] != '\0')
            ++end;
        mLine.assign(text + pos, end - pos);

        const char* line = mLine.data();
        const char* lineEnd = line + mLine.size();
        const char* first = line;
        while (first < lineEnd && IsBlankOrTab(*first))
            ++first;

        NIniLine seen;
        seen.text = text + pos;
        seen.length = end - pos;
        seen.offset = pos;
        if (first < lineEnd && *first == ';')
        {
            seen.kind = NIniLine::kComment;
        }
        else
        {
            if (first < lineEnd && *first == '[')
            {
                const char* nameBegin = first + 1;
                const char* nameEnd = nameBegin;
                while (nameEnd < lineEnd && *nameEnd != ']')
                    ++nameEnd;
                AssignClean(mSection, nameBegin, nameEnd, false);
                hasSection = true;
                seen.kind = NIniLine::kSection;
            }

            // A header is scanned too, from the start of the line: "[a=b]" sets the section to
            // "a=b" and also delivers the key "[a" with the value "b]". The first ':' or '=' wins,
            // so "url=x:y" gives "url" and "x:y".
            const char* split = line;
            while (split < lineEnd && *split != ':' && *split != '=')
                ++split;
            if (split < lineEnd)
            {
                if (seen.kind == NIniLine::kSkipped)
                    seen.kind = NIniLine::kKey;
                seen.split = *split;
                AssignClean(mKey, line, split, true);
                AssignClean(mValue, split + 1, lineEnd, true);
                seen.key = mKey.c_str();
                seen.value = mValue.c_str();
            }
        }
        seen.section = hasSection ? mSection.c_str() : nullptr;
        if (mObserver)
            mObserver(seen, context);
        if (seen.split != 0)
            callback(seen.section, seen.key, seen.value, context);

        // The whole run of CR and LF is taken at once, so CR LF is one line end. A NUL is not
        // stepped over, and the outer loop stops on it.
        pos = end;
        while (pos < length && (text[pos] == '\r' || text[pos] == '\n'))
            ++pos;
    }
}
