#include "app/ConsoleMemoryText.h"

#include "core/AsciiCase.h"
#include "data/NIniParser.h"

#include <algorithm>
#include <cstring>
#include <optional>

namespace
{
constexpr int32_t kSlots = 24;
constexpr char kKey[] = "MemoryLine";
constexpr size_t kKeyLength = sizeof(kKey) - 1;

// The slot a key names ("MemoryLine" and two digits, any case), or -1.
int32_t SlotOf(const char* key)
{
    if (strlen(key) != kKeyLength + 2)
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

// Blanks, tabs, CR, LF, vertical tabs and form feeds: what the reading trims.
bool IsBlank(char c)
{
    return c == ' ' || (c >= '\t' && c <= '\r');
}

// The start of a line for the reason: at most 40 bytes, control bytes shown as '?'.
std::string Shown(const char* line, size_t length)
{
    std::string out;
    for (size_t i = 0; i < length && i < 40; ++i)
        out += static_cast<unsigned char>(line[i]) < 0x20 || line[i] == '\x7f' ? '?' : line[i];
    return length > 40 ? out + "..." : out;
}

struct NMemoryReading
{
    std::optional<std::string> slots[kSlots];
    std::string line; // the line being read, as it stands
    std::string why;

    void Note(const std::string& reason)
    {
        if (why.empty())
            why = "the line \"" + line + "\" " + reason;
    }
};

const char kNoRemembered[] = "is no remembered line \"MemoryLine00: ...\" to \"MemoryLine23: ...\"";

// The unnamed section: keys before any header, and those under a header that
// names "NULL" in any case, whose id the ini document gives that section.
bool IsUnnamed(const char* section)
{
    return section == nullptr || EqualsAsciiNoCase(section, "NULL");
}

void OnLine(const NIniLine& line, void* context)
{
    NMemoryReading& reading = *static_cast<NMemoryReading*>(context);
    reading.line = Shown(line.text, line.length);
    const char* end = line.text + line.length;
    const char* close = static_cast<const char*>(memchr(line.text, ']', line.length));
    if (line.kind == NIniLine::kSection && !IsUnnamed(line.section))
        reading.Note("starts a section, whose keys are no remembered lines");
    else if (line.kind == NIniLine::kSection && line.split == 0 && close &&
             std::find_if_not(close + 1, end, IsBlank) != end)
        reading.Note("holds text after its section header, which the reading skips");
    else if (line.kind == NIniLine::kComment)
        reading.Note(kNoRemembered);
    else if (line.kind == NIniLine::kSkipped && std::find_if_not(line.text, end, IsBlank) != end)
        reading.Note(kNoRemembered);
    else if (memchr(line.text, '\x7f', line.length) != nullptr)
        reading.Note("holds the byte 0x7F, which the reading drops");
}

void OnKey(const char* section, const char* key, const char* value, void* context)
{
    NMemoryReading& reading = *static_cast<NMemoryReading*>(context);
    const int32_t slot = SlotOf(key);
    if (!IsUnnamed(section) || slot < 0)
    {
        reading.Note(kNoRemembered);
        return;
    }
    // The later of two lines for one slot takes the place of the first.
    if (reading.slots[slot])
        reading.Note("gives slot " + std::to_string(slot) + " a second time");
    reading.slots[slot] = value;
}
} // namespace

bool ReadConsoleMemoryLines(std::span<const uint8_t> bytes, std::vector<NConsoleMemoryLine>& out, std::string& why)
{
    out.clear();
    const char* text = reinterpret_cast<const char*>(bytes.data());
    NMemoryReading reading;
    NIniParser parser;
    parser.SetLineObserver(&OnLine);
    parser.Parse(text, static_cast<uint32_t>(bytes.size()), &OnKey, &reading);
    if (const void* nul = memchr(text, '\0', bytes.size()); nul != nullptr && reading.why.empty())
        reading.why = "a NUL byte at offset " + std::to_string(static_cast<const char*>(nul) - text) + " ends the text";
    for (int32_t slot = 0; slot < kSlots; ++slot)
    {
        if (reading.slots[slot])
            out.push_back({slot, *reading.slots[slot]});
    }
    why = reading.why;
    return why.empty();
}
