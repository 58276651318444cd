// Markup and technique lists reach the XML reader from data files: any bytes
// must parse without reading past the length given, build a tree no deeper
// than the reader's bound, and leave the source stack empty.

#include "fuzz/FuzzInput.h"

#include "core/NXml.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

namespace
{
// depth: ranges on the source stack when the nodes were read.
void Check(const NArray<NXmlNode*>& nodes, uint32_t depth)
{
    if (nodes.GetCount() > 0 && depth > kXmlMaxDepth)
        std::abort();
    for (NXmlNode* node : nodes)
    {
        NXmlElement* element = node->AsElement();
        if (element == nullptr)
            continue;
        if (element->mName.IsEmpty())
            std::abort();
        for (const NXmlAttribute* attribute : element->mAttributes)
        {
            if (attribute->mName.IsEmpty())
                std::abort();
        }
        Check(element->mChildren, depth + 1);
    }
}
} // namespace

int FuzzOneInput(const uint8_t* data, size_t size)
{
    // An exact-size copy, so reading one byte past the length is caught.
    std::vector<char> text(data, data + size);
    NArray<NXmlNode*> nodes;
    XmlParseSource(nodes, NXmlSource{text.data(), static_cast<int32_t>(text.size())});
    Check(nodes, 1);
    if (gXmlSourceStack.GetCount() != 0)
        std::abort();
    XmlDeleteNodes(nodes);
    return 0;
}
