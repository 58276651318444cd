// Authored definition sources feed the build: any text must compile or be
// refused with a message, and what compiles must dump and compile back to the
// same tree.

#include "fuzz/FuzzInput.h"

#include "tools/NddXml.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <string>
#include <vector>

int FuzzOneInput(const uint8_t* data, size_t size)
{
    NDefNode root;
    std::string error;
    if (!ParseNddXml(std::span<const uint8_t>(data, size), "fuzz", root, error))
    {
        if (error.empty())
            std::abort();
        return 0;
    }
    std::string text;
    if (!WriteNddXml(root, text, error))
        std::abort();
    NDefNode again;
    const std::span<const uint8_t> dumped(reinterpret_cast<const uint8_t*>(text.data()), text.size());
    if (!ParseNddXml(dumped, "dump", again, error) || !DefNodesEqual(root, again))
        std::abort();
    std::vector<uint8_t> compiled;
    if (!CompileNddXml(dumped, "dump", compiled, error))
        std::abort();
    return 0;
}
