#pragma once
// One element of a web-service reply as the online services' reply reader
// builds it; it lives here because the text-keyed child map holds it by value.
// Children are keyed by element name and attributes by attribute name, so of
// two children or attributes with one name only the later one is kept.
// Copies are deep and independent. A reply tree belongs to one thread at a
// time (the request thread that parsed it, then the reply handler).

#include "core/NString.h"
#include "core/NStringMap.h"

class NServiceXmlNode
{
public:
    NServiceXmlNode() = default;
    NServiceXmlNode(const NServiceXmlNode& other);
    // Clears this node's children and attributes, then sets every child
    // (copied recursively) and attribute of other into them, and copies the text.
    NServiceXmlNode& operator=(const NServiceXmlNode& other);

    NTreeMap<NString, NServiceXmlNode>& GetChildren() { return mChildren; }
    const NTreeMap<NString, NServiceXmlNode>& GetChildren() const { return mChildren; }
    NStringMap& GetAttributes() { return mAttributes; }
    const NStringMap& GetAttributes() const { return mAttributes; }
    NString& GetText() { return mText; }
    const NString& GetText() const { return mText; }

private:
    NTreeMap<NString, NServiceXmlNode> mChildren; // child elements by name
    NStringMap mAttributes;                       // attribute values by name
    NString mText;                                // the element's text content
};
