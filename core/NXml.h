#pragma once
// A small, forgiving reader of XML-like text into a tree of nodes. It serves
// the rich-text markup and the renderer's technique lists.
//
// It never validates and never fails: it decodes no entities, knows no CDATA,
// skips declarations and comments (up to their first '>'), keeps every text
// run verbatim (white space included) and matches a closing tag to its opening
// tag by name (case-sensitive) and nesting depth. Malformed input only changes
// the tree; an element without its closing tag gets no children and ends the
// parse of its range.
//
// Ownership: the parse appends new nodes to the caller's array; the caller
// deletes every top node, and an element deletes its attributes and children.
//
// Globals: gXmlSourceStack, the stack of source ranges. Its bottom range is
// the whole buffer, and no read goes past that range's end; each nested
// element's content is parsed as a range of its own, pushed for the time of
// that parse, and nesting deeper than kXmlMaxDepth ranges is not parsed. Every
// push is paired with a pop, so the stack is empty between parses.
//
// Threads: main thread only (the source stack has no lock).

#include "core/NArray.h"
#include "core/NString.h"

#include <cstdint>

class NXmlText;
class NXmlElement;

class NXmlNode
{
public:
    static constexpr int kTypeText = 1;
    static constexpr int kTypeElement = 2;

    virtual ~NXmlNode() = default;
    virtual int GetType() const = 0;
    virtual NXmlText* AsText() { return nullptr; }
    virtual NXmlElement* AsElement() { return nullptr; }
};

// A run of text between tags, exactly as it stood.
class NXmlText : public NXmlNode
{
public:
    // Bytes read from outside, made text as NString::FromOutsideText makes it.
    NXmlText(const char* bytes, int32_t byteCount) : mText(NString::FromOutsideText(bytes, byteCount)) {}

    int GetType() const override { return kTypeText; }
    NXmlText* AsText() override { return this; }

    NString mText;
};

struct NXmlAttribute
{
    NString mName;  // never empty
    NString mValue; // may be empty (no '=' given)
};

class NXmlElement : public NXmlNode
{
public:
    // The name's bytes read from outside, made text as NString::FromOutsideText makes it.
    NXmlElement(const char* nameBytes, int32_t nameByteCount)
        : mName(NString::FromOutsideText(nameBytes, nameByteCount))
    {
    }
    ~NXmlElement() override;
    NXmlElement(const NXmlElement&) = delete;
    NXmlElement& operator=(const NXmlElement&) = delete;

    int GetType() const override { return kTypeElement; }
    NXmlElement* AsElement() override { return this; }

    // Copies the value of the first attribute named exactly name (bytes
    // compared with case) into value; false, leaving value alone, when none is.
    bool GetAttribute(const char* name, NString& value) const;

    NString mName;
    NArray<NXmlAttribute*> mAttributes; // owned, in document order
    NArray<NXmlNode*> mChildren;        // owned, in document order
};

// A range of source bytes.
struct NXmlSource
{
    const char* mStart = nullptr;
    int32_t mLength = 0; // bytes; a negative length counts as 0
};

// Content nested deeper than this many ranges is dropped with a log line, so
// hostile text cannot exhaust the stack.
inline constexpr uint32_t kXmlMaxDepth = 256;

extern NArray<NXmlSource> gXmlSourceStack;

void XmlPushSource(const NXmlSource& source);
// Removes the top range; nothing happens on an empty stack.
void XmlPopSource();

// Parses from cursor until the end of the top range or a zero byte, appending
// each new node to nodes; moves cursor past what it read. Returns the bytes
// consumed, counted from the start of the top range (0 on an empty stack).
int32_t XmlParseNodes(NArray<NXmlNode*>& nodes, const char*& cursor);

// Pushes source, parses all of it into nodes and pops it again: the one call
// a user needs to read a whole buffer.
void XmlParseSource(NArray<NXmlNode*>& nodes, const NXmlSource& source);

// Deletes every node of the array (with their subtrees) and empties it.
void XmlDeleteNodes(NArray<NXmlNode*>& nodes);
