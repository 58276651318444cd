// Ini text comes from files in the user's folder and from web replies: any
// bytes must parse without reading past the length given, and every text
// delivered must be free of rich-text markers.

#include "data/NIniParser.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace
{
void Check(const char* section, const char* key, const char* value, void*)
{
    for (const char* text : {section, key, value})
    {
        if (text != nullptr && std::strchr(text, '\x7f') != nullptr)
            std::abort();
    }
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // An exact-size copy, so reading one byte past the length is caught.
    std::vector<char> text(data, data + size);
    NIniParser parser;
    parser.Parse(text.data(), static_cast<uint32_t>(text.size()), &Check, nullptr);
    return 0;
}
