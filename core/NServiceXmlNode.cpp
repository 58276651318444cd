#include "core/NServiceXmlNode.h"

#include <utility>

NServiceXmlNode::NServiceXmlNode(const NServiceXmlNode& other)
    : mChildren(other.mChildren), mAttributes(other.mAttributes), mText(other.mText)
{
}

NServiceXmlNode& NServiceXmlNode::operator=(const NServiceXmlNode& other)
{
    if (&other == this)
        return *this;
    // Copied first: other may lie inside this node's own subtree, which the
    // clearing would free before it was read.
    NServiceXmlNode copy(other);
    mChildren = std::move(copy.mChildren);
    mAttributes = std::move(copy.mAttributes);
    mText = copy.mText;
    return *this;
}
