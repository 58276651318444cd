// Ini documents ("Version.ini", string files, technique states) come from
// packages and the user's folder: any bytes must load into a document that
// holds no more entries than the parser delivered, and the version lookup
// must answer from whatever was stored.

#include "data/NIniFile.h"
#include "data/NIniParser.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace
{
struct Tally
{
    uint32_t entries = 0;
};

void CountEntry(const char* section, const char* key, const char* value, void* context)
{
    // Keys and values are always texts, and no text carries a record marker.
    if (key == nullptr || value == nullptr || std::strchr(key, '\x7f') || std::strchr(value, '\x7f') ||
        (section != nullptr && std::strchr(section, '\x7f')))
        std::abort();
    ++static_cast<Tally*>(context)->entries;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const char* text = reinterpret_cast<const char*>(data);
    const uint32_t length = static_cast<uint32_t>(size);

    Tally tally;
    NIniParser parser;
    parser.Parse(text, length, &CountEntry, &tally);

    NIniFile document;
    document.Parse(text, length);
    uint32_t stored = 0;
    for (const NIniFile::SectionMap::Node* section = document.GetSections().GetFirst(); section != nullptr;
         section = section->Successor())
        stored += section->GetValue().GetCount();
    if (stored > tally.entries || (tally.entries > 0 && stored == 0))
        std::abort();
    GetEngineVersion(document);
    return 0;
}
