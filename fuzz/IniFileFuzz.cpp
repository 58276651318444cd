// Ini text ("Version.ini", string files, technique states, the console
// history, web replies) comes from packages, the user's folder and the
// network: any bytes must parse without reading past the length given, every
// text delivered must be free of rich-text markers, and the document must
// hold no more entries than the parser delivered and answer the version
// lookup from whatever was stored.

#include "fuzz/FuzzInput.h"

#include "data/NIniFile.h"
#include "data/NIniParser.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace
{
void CountEntry(const char* section, const char* key, const char* value, void* context)
{
    if (key == nullptr || value == nullptr)
        std::abort();
    for (const char* text : {section, key, value})
    {
        if (text != nullptr && std::strchr(text, '\x7f') != nullptr)
            std::abort();
    }
    ++*static_cast<uint32_t*>(context);
}
} // namespace

int FuzzOneInput(const uint8_t* data, size_t size)
{
    // An exact-size copy, so reading one byte past the length is caught.
    const std::vector<char> text(data, data + size);
    const uint32_t length = static_cast<uint32_t>(text.size());

    uint32_t delivered = 0;
    NIniParser parser;
    parser.Parse(text.data(), length, &CountEntry, &delivered);

    NIniFile document;
    document.Parse(text.data(), length);
    uint32_t stored = 0;
    for (const NIniFile::SectionMap::Node* section = document.GetSections().GetFirst(); section != nullptr;
         section = section->Successor())
        stored += section->GetValue().GetCount();
    if (stored > delivered || (delivered > 0 && stored == 0))
        std::abort();
    GetEngineVersion(document);
    return 0;
}
