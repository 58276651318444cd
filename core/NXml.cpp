#include "core/NXml.h"

#include "core/NLog.h"
#include "core/TextFormat.h"

#include <cstddef>
#include <cstring>

NArray<NXmlSource> gXmlSourceStack;

namespace
{
// One report per outermost parse is enough to name the problem.
bool gDepthReported = false;

// The parse walks the current range [pos, end); names and values may run on
// to the end of the whole buffer (limit), as a quoted value that lacks its
// closing quote does.
struct XmlCursor
{
    const char* pos;
    const char* end;   // end of the current range
    const char* limit; // end of the bottom range, the whole buffer
};

bool IsXmlSpace(char c)
{
    return c == ' ' || (c >= '\t' && c <= '\r');
}

const char* RangeEnd(const NXmlSource& source)
{
    return source.mStart + (source.mLength > 0 ? source.mLength : 0);
}

// Inside the current range and not at a zero byte.
bool InRange(const XmlCursor& c)
{
    return c.pos < c.end && *c.pos != '\0';
}

bool At(const XmlCursor& c, char ch)
{
    return c.pos < c.end && *c.pos == ch;
}

void SkipSpace(XmlCursor& c)
{
    while (InRange(c) && IsXmlSpace(*c.pos))
        ++c.pos;
}

// Moves to the next ch within the range (or its end, or a zero byte). Most
// moves are short (to the next tag of a line), but each open level looks for
// its closing tag through all the text after it, so a deep file is read once
// per level: past the first bytes, memchr keeps that cheap.
void AdvanceTo(XmlCursor& c, char ch)
{
    constexpr ptrdiff_t kShortMove = 8;
    const char* const shortEnd = c.end - c.pos > kShortMove ? c.pos + kShortMove : c.end;
    while (c.pos < shortEnd && *c.pos != '\0' && *c.pos != ch)
        ++c.pos;
    if (c.pos < shortEnd || c.pos >= c.end)
        return;
    const char* found = static_cast<const char*>(std::memchr(c.pos, ch, static_cast<size_t>(c.end - c.pos)));
    const char* stop = found ? found : c.end;
    const char* zero = static_cast<const char*>(std::memchr(c.pos, '\0', static_cast<size_t>(stop - c.pos)));
    c.pos = zero ? zero : stop;
}

// Moves to the next '>' within the range and past it when found.
void SkipPastTagEnd(XmlCursor& c)
{
    AdvanceTo(c, '>');
    if (At(c, '>'))
        ++c.pos;
}

// Moves to a zero byte, the end of the buffer, white space or any byte of stops.
void SkipUntil(XmlCursor& c, const char* stops)
{
    while (c.pos < c.limit && *c.pos != '\0' && !IsXmlSpace(*c.pos) && std::strchr(stops, *c.pos) == nullptr)
        ++c.pos;
}

// Every text the reader makes comes from a file or a markup line, so 0x7F
// bytes are dropped: no record can be smuggled into a node.
NString TextBetween(const char* start, const char* end)
{
    return NString::FromOutsideText(start, static_cast<int>(end - start));
}

NString ReadUntil(XmlCursor& c, const char* stops)
{
    const char* start = c.pos;
    SkipUntil(c, stops);
    return TextBetween(start, c.pos);
}

void SkipName(XmlCursor& c)
{
    SkipUntil(c, "/>");
}

NString ReadName(XmlCursor& c)
{
    return ReadUntil(c, "/>");
}

NString ReadAttributeValue(XmlCursor& c)
{
    SkipSpace(c);
    if (c.pos < c.limit && (*c.pos == '"' || *c.pos == '\''))
    {
        const char quote = *c.pos++;
        const char* start = c.pos;
        while (c.pos < c.limit && *c.pos != '\0' && *c.pos != quote)
            ++c.pos;
        NString value = TextBetween(start, c.pos);
        if (c.pos < c.limit && *c.pos == quote)
            ++c.pos;
        return value;
    }
    return ReadUntil(c, ">/");
}

void ReadAttributes(XmlCursor& c, NXmlElement& element)
{
    for (;;)
    {
        SkipSpace(c);
        NString name = ReadUntil(c, "/=>");
        SkipSpace(c);
        NString value;
        if (At(c, '='))
        {
            ++c.pos;
            value = ReadAttributeValue(c);
        }
        if (name.IsEmpty())
            return;
        element.mAttributes.Add(new NXmlAttribute{name, value});
    }
}

// The cursor stands just after an opening tag. Every tag counts towards the
// depth, so a name matches only at the element's own level. Returns the '<'
// of the matching closing tag with the cursor past that tag, or null with the
// cursor at the end of the range.
const char* FindClosingTag(XmlCursor& c, const NString& name)
{
    int depth = 1;
    for (;;)
    {
        AdvanceTo(c, '<');
        if (!InRange(c))
            return nullptr;
        const char* open = c.pos++;
        SkipSpace(c);
        if (At(c, '/'))
        {
            ++c.pos;
            --depth;
            const char* closing = c.pos;
            SkipName(c);
            const size_t length = static_cast<size_t>(c.pos - closing);
            if (depth == 0 && length > 0 && length == static_cast<size_t>(name.GetByteLength()) &&
                std::memcmp(closing, name.GetText(), length) == 0)
            {
                SkipPastTagEnd(c);
                return open;
            }
        }
        else
        {
            AdvanceTo(c, '>');
            if (At(c, '>'))
            {
                // Self-closed tags and comment ends ("-->") open no level.
                const char before = c.pos[-1];
                if (before != '/' && before != '-')
                    ++depth;
            }
        }
    }
}

// The cursor stands just after the element's '<'.
void ParseElement(NArray<NXmlNode*>& nodes, XmlCursor& c)
{
    SkipSpace(c);
    if (At(c, '?') || At(c, '!'))
    {
        SkipPastTagEnd(c);
        return;
    }
    NString name = ReadName(c);
    SkipSpace(c);
    if (name.IsEmpty())
        return; // a stray closing tag: the caller reads on as text

    NXmlElement* element = new NXmlElement(name);
    nodes.Add(element);
    ReadAttributes(c, *element);

    SkipSpace(c);
    const bool selfClosed = At(c, '/');
    SkipPastTagEnd(c);
    if (selfClosed)
        return;

    const char* contentStart = c.pos;
    const char* contentEnd = FindClosingTag(c, name);
    if (contentEnd == nullptr || contentEnd <= contentStart)
        return;
    if (gXmlSourceStack.GetCount() >= kXmlMaxDepth)
    {
        if (!gDepthReported)
            ReportFileProblem(FormatTempString("XML nested deeper than %u levels: content of <%s> dropped",
                                               kXmlMaxDepth, name.GetText()));
        gDepthReported = true;
        return;
    }
    XmlParseSource(element->mChildren, NXmlSource{contentStart, static_cast<int32_t>(contentEnd - contentStart)});
}
} // namespace

NXmlElement::~NXmlElement()
{
    for (NXmlAttribute* attribute : mAttributes)
        delete attribute;
    XmlDeleteNodes(mChildren);
}

bool NXmlElement::GetAttribute(const char* name, NString& value) const
{
    for (const NXmlAttribute* attribute : mAttributes)
    {
        if (std::strcmp(attribute->mName.GetText(), name) == 0)
        {
            value = attribute->mValue;
            return true;
        }
    }
    return false;
}

void XmlPushSource(const NXmlSource& source)
{
    gXmlSourceStack.Add(source);
}

void XmlPopSource()
{
    if (gXmlSourceStack.GetCount() > 0)
        gXmlSourceStack.RemoveAt(gXmlSourceStack.GetCount() - 1);
    if (gXmlSourceStack.GetCount() == 0)
        gDepthReported = false;
}

int32_t XmlParseNodes(NArray<NXmlNode*>& nodes, const char*& cursor)
{
    const uint32_t count = gXmlSourceStack.GetCount();
    if (count == 0)
        return 0;
    // Copied: nested parses push ranges and may move the stack's storage.
    const NXmlSource top = gXmlSourceStack[count - 1];
    XmlCursor c{cursor, RangeEnd(top), RangeEnd(gXmlSourceStack[0])};
    const char* rangeStart = top.mStart;

    while (InRange(c))
    {
        if (*c.pos == '<')
        {
            ++c.pos;
            ParseElement(nodes, c);
        }
        else
        {
            const char* start = c.pos;
            AdvanceTo(c, '<');
            nodes.Add(new NXmlText(TextBetween(start, c.pos)));
        }
    }
    cursor = c.pos;
    return static_cast<int32_t>(c.pos - rangeStart);
}

void XmlParseSource(NArray<NXmlNode*>& nodes, const NXmlSource& source)
{
    XmlPushSource(source);
    const char* cursor = source.mStart;
    XmlParseNodes(nodes, cursor);
    XmlPopSource();
}

void XmlDeleteNodes(NArray<NXmlNode*>& nodes)
{
    for (NXmlNode* node : nodes)
        delete node;
    nodes.Clear();
}
