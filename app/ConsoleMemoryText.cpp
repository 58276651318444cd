#include "app/ConsoleMemoryText.h"

#include "core/AsciiCase.h"

#include <cstring>

namespace
{
constexpr int32_t kSlots = 24;
constexpr char kKey[] = "MemoryLine";
constexpr size_t kKeyLength = sizeof(kKey) - 1;

bool IsBlank(char c)
{
    return c == ' ' || c == '\t';
}

// The slot a key names ("MemoryLine" and two digits), or -1.
int32_t SlotOf(const std::string& key)
{
    if (key.size() != kKeyLength + 2)
        return -1;
    for (size_t i = 0; i < kKeyLength; ++i)
    {
        if (FoldAsciiLower(key[i]) != FoldAsciiLower(kKey[i]))
            return -1;
    }
    const char tens = key[kKeyLength];
    const char ones = key[kKeyLength + 1];
    if (tens < '0' || tens > '9' || ones < '0' || ones > '9')
        return -1;
    const int32_t slot = (tens - '0') * 10 + (ones - '0');
    return slot < kSlots ? slot : -1;
}

std::string Trimmed(const char* begin, const char* end)
{
    while (begin < end && IsBlank(*begin))
        ++begin;
    while (end > begin && IsBlank(end[-1]))
        --end;
    return std::string(begin, end);
}

// The start of a line for the reason: at most 40 bytes, control bytes shown as '?'.
std::string Shown(const std::string& line)
{
    std::string out;
    for (size_t i = 0; i < line.size() && i < 40; ++i)
        out += static_cast<unsigned char>(line[i]) < 0x20 || line[i] == '\x7f' ? '?' : line[i];
    return line.size() > 40 ? out + "..." : out;
}
} // namespace

bool ReadConsoleMemoryLines(std::span<const uint8_t> bytes, std::vector<NConsoleMemoryLine>& out, std::string& why)
{
    out.clear();
    why.clear();
    const char* text = reinterpret_cast<const char*>(bytes.data());
    const char* const end = text + bytes.size();
    if (bytes.size() >= 3 && memcmp(text, "\xEF\xBB\xBF", 3) == 0)
        text += 3;
    bool seen[kSlots] = {};
    int32_t number = 0;
    while (text < end)
    {
        const char* lineEnd = text;
        while (lineEnd < end && *lineEnd != '\r' && *lineEnd != '\n')
            ++lineEnd;
        // CR LF ends one line.
        const char* next = lineEnd;
        if (next < end && *next == '\r')
            ++next;
        if (next < end && *next == '\n')
            ++next;
        ++number;
        const std::string line(text, lineEnd);
        text = next;
        if (Trimmed(line.data(), line.data() + line.size()).empty())
            continue;
        const size_t split = line.find_first_of(":=");
        const int32_t slot =
            split == std::string::npos ? -1 : SlotOf(Trimmed(line.data(), line.data() + split));
        if (slot < 0)
        {
            if (why.empty())
                why = "line " + std::to_string(number) + " (\"" + Shown(line) +
                      "\") is no remembered line \"MemoryLine00: ...\" to \"MemoryLine23: ...\"";
            continue;
        }
        // The later of two lines for one slot would take the place of the first.
        if (seen[slot] && why.empty())
            why = "line " + std::to_string(number) + " gives slot " + std::to_string(slot) + " a second time";
        seen[slot] = true;
        out.push_back({slot, number, Trimmed(line.data() + split + 1, line.data() + line.size())});
    }
    return why.empty();
}
