#pragma once
// One element of a web-service reply as the online services' reply reader
// builds it; it lives here because the text-keyed child map holds it by value.
// Children are keyed by element name and attributes by attribute name, so of
// two children or attributes with one name only the later one is kept.
// Copies are deep and independent. A reply tree belongs to one thread at a
// time (the request thread that parsed it, then the reply handler).
//
// The reader is deliberately small: element names, attributes (quoted with
// either quote, or bare) and the last text run of each element; declarations
// and comments are skipped, no character reference is decoded, and any closing
// tag ends the element it appears in. Replies come from the network, so every
// scan stops at the text's end, nesting is limited to kMaxDepth and a reply to
// kMaxElements elements: the parse then stops where it is.

#include "core/NString.h"
#include "core/NStringMap.h"

class NServiceXmlNode
{
public:
    static constexpr int kMaxDepth = 64;
    static constexpr int kMaxElements = 10000;

    NServiceXmlNode() = default;
    NServiceXmlNode(const NServiceXmlNode& other);
    // Clears this node's children and attributes, then sets every child
    // (copied recursively) and attribute of other into them, and copies the text.
    NServiceXmlNode& operator=(const NServiceXmlNode& other);
    // Moves leave other empty; a parse stores each element this way.
    NServiceXmlNode(NServiceXmlNode&& other) noexcept;
    NServiceXmlNode& operator=(NServiceXmlNode&& other);

    // Reads the content at cursor (zero-terminated text) into node, advancing
    // the cursor. At the top level the first text outside an element, white
    // space included, ends the document; inside an element a closing tag ends
    // the content. False when a limit stopped the parse.
    static bool ParseContent(const char*& cursor, NServiceXmlNode& node, bool topLevel);
    // Reads one element after its '<' and stores it under its name in parent.
    static bool ParseElement(NServiceXmlNode& parent, const char*& cursor);

    NTreeMap<NString, NServiceXmlNode>& GetChildren() { return mChildren; }
    const NTreeMap<NString, NServiceXmlNode>& GetChildren() const { return mChildren; }
    NStringMap& GetAttributes() { return mAttributes; }
    const NStringMap& GetAttributes() const { return mAttributes; }
    NString& GetText() { return mText; }
    const NString& GetText() const { return mText; }

private:
    struct ParseState
    {
        int mDepth = 0;    // open elements
        int mElements = 0; // elements read so far
        bool mStopped = false;
    };
    static void ParseContent(const char*& cursor, NServiceXmlNode& node, bool topLevel, ParseState& state);
    static void ParseElement(NServiceXmlNode& parent, const char*& cursor, ParseState& state);

    NTreeMap<NString, NServiceXmlNode> mChildren; // child elements by name
    NStringMap mAttributes;                       // attribute values by name
    NString mText;                                // the element's text content
};
