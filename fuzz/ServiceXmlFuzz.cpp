// Replies of the event web service reach the service XML reader from the
// network: any text must parse without reading past its end, within the
// reader's bounds on nesting and elements.

#include "fuzz/FuzzInput.h"

#include "core/NServiceXmlNode.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

namespace
{
int Depth(const NServiceXmlNode& node)
{
    int deepest = 0;
    for (const auto* child = node.GetChildren().GetFirst(); child; child = child->Successor())
    {
        const int depth = Depth(child->GetValue());
        deepest = depth > deepest ? depth : deepest;
    }
    return deepest + 1;
}
} // namespace

int FuzzOneInput(const uint8_t* data, size_t size)
{
    // An exact-size copy with its terminating zero, so reading past it is caught.
    std::vector<char> text(data, data + size);
    text.push_back('\0');
    NServiceXmlNode root;
    const char* cursor = text.data();
    NServiceXmlNode::ParseContent(cursor, root, true);
    if (cursor < text.data() || cursor > text.data() + size)
        std::abort();
    if (Depth(root) > NServiceXmlNode::kMaxDepth + 1)
        std::abort();
    return 0;
}
