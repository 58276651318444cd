#include "core/NXml.h"

#include "core/NLog.h"
#include "core/TextFormat.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <utility>
#include <vector>

// Every element's content is a range pushed and popped again, so the stack
// keeps its storage (nesting is bounded by kXmlMaxDepth) rather than
// allocating and freeing it as a deep parse comes and goes.
NArray<NXmlSource> gXmlSourceStack = [] {
    NArray<NXmlSource> stack;
    stack.SetFixed(true);
    return stack;
}();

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
// moves are short (to the next tag of a line); past the first bytes, memchr
// keeps long text runs and indentation cheap.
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
// bytes are dropped: no record can be smuggled into a node. Nodes make their
// texts in place from the bytes, so no text is copied once made.
NString TextBetween(const char* start, const char* end)
{
    return NString::FromOutsideText(start, static_cast<int>(end - start));
}

// Whether the bytes leave any text once 0x7F bytes are dropped.
bool HoldsText(const char* start, const char* end)
{
    for (; start < end; ++start)
    {
        if (*start != '\x7F')
            return true;
    }
    return false;
}

void SkipName(XmlCursor& c)
{
    SkipUntil(c, "/>");
}

// A run of source bytes.
struct XmlSpan
{
    const char* start;
    const char* end;
};

// Moves past the value; returns its bytes without the quotes.
XmlSpan ReadAttributeValue(XmlCursor& c)
{
    SkipSpace(c);
    if (c.pos < c.limit && (*c.pos == '"' || *c.pos == '\''))
    {
        const char quote = *c.pos++;
        XmlSpan value{c.pos, c.pos};
        while (c.pos < c.limit && *c.pos != '\0' && *c.pos != quote)
            ++c.pos;
        value.end = c.pos;
        if (c.pos < c.limit && *c.pos == quote)
            ++c.pos;
        return value;
    }
    XmlSpan value{c.pos, c.pos};
    SkipUntil(c, ">/");
    value.end = c.pos;
    return value;
}

void ReadAttributes(XmlCursor& c, NXmlElement& element)
{
    for (;;)
    {
        SkipSpace(c);
        const char* nameStart = c.pos;
        SkipUntil(c, "/=>");
        const XmlSpan name{nameStart, c.pos};
        SkipSpace(c);
        XmlSpan value{c.pos, c.pos};
        if (At(c, '='))
        {
            ++c.pos;
            value = ReadAttributeValue(c);
        }
        if (!HoldsText(name.start, name.end))
            return;
        element.mAttributes.Add(
            new NXmlAttribute{TextBetween(name.start, name.end), TextBetween(value.start, value.end)});
    }
}

constexpr uint32_t kNoTag = UINT32_MAX;

// A tag as the closing-tag search reads it: a closing tag up to the end of its
// name, any other tag up to its first '>'.
struct ScanTag
{
    const char* open;     // its '<'
    const char* reach;    // where its reading stopped ('/', '>', zero byte or end): a range past it reads it alike
    const char* after;    // where the search reads on
    const char* name;     // a closing tag's name, nameLength bytes
    int32_t nameLength;
    int32_t depthChange;  // +1 opens a level, -1 closes one, 0 neither
    uint32_t match;       // an opening tag: the tag that closes its level, or kNoTag
    uint32_t innerLevels; // an opening tag: closing tags inside its level leave 1 to this many levels open
};

// The cursor stands at the tag's '<'; moves it to where the search reads on.
ScanTag ReadScanTag(XmlCursor& c)
{
    ScanTag tag{c.pos, nullptr, nullptr, nullptr, 0, 0, kNoTag, 0};
    ++c.pos;
    SkipSpace(c);
    if (At(c, '/'))
    {
        tag.reach = c.pos++;
        tag.depthChange = -1;
        tag.name = c.pos;
        SkipName(c);
        tag.nameLength = static_cast<int32_t>(c.pos - tag.name);
    }
    else
    {
        AdvanceTo(c, '>');
        tag.reach = c.pos;
        // Self-closed tags and comment ends ("-->") open no level.
        if (At(c, '>') && c.pos[-1] != '/' && c.pos[-1] != '-')
            tag.depthChange = 1;
    }
    tag.after = c.pos;
    return tag;
}

// Every closing-tag search of a parse reads the same tags: from a tag's '<'
// the search goes on alike for any element, as long as the tag lies wholly
// inside that element's range. Searched afresh for each element, the text of
// a deep element would be read once per level around it; instead the tags are
// read once per parse, as one chain from the first content searched, each
// opening tag with the tag that closes its level, so a search steps over
// whole elements.
class ScanChain
{
public:
    explicit ScanChain(const char* limit) : mLimit(limit) {}

    // The chain's tag whose '<' is at open, or kNoTag. The first call reads
    // the chain from open to the end of the buffer (or a zero byte).
    uint32_t Find(const char* open)
    {
        if (!mRead)
            Read(open);
        const auto found = std::lower_bound(mTags.begin(), mTags.end(), open,
                                            [](const ScanTag& tag, const char* at) { return tag.open < at; });
        return found != mTags.end() && found->open == open ? static_cast<uint32_t>(found - mTags.begin()) : kNoTag;
    }
    uint32_t GetCount() const { return static_cast<uint32_t>(mTags.size()); }
    const ScanTag& operator[](uint32_t index) const { return mTags[index]; }

private:
    void Read(const char* from)
    {
        mRead = true;
        // The chain holds at most one tag per '<': one allocation for most
        // texts. Past kReservedTags it grows as it is read, so a text of
        // many bare '<' does not reserve room for tags it never makes.
        constexpr size_t kReservedTags = 1024;
        size_t opens = 0;
        for (const char* at = from; at < mLimit && opens < kReservedTags; ++opens, ++at)
        {
            at = static_cast<const char*>(std::memchr(at, '<', static_cast<size_t>(mLimit - at)));
            if (at == nullptr)
                break;
        }
        mTags.reserve(opens);
        // The opening tags still open, innermost first, are linked through
        // their match fields until their closing tags come.
        uint32_t innermost = kNoTag;
        XmlCursor c{from, mLimit, mLimit};
        for (AdvanceTo(c, '<'); InRange(c); AdvanceTo(c, '<'))
        {
            const auto index = static_cast<uint32_t>(mTags.size());
            mTags.push_back(ReadScanTag(c));
            ScanTag& tag = mTags.back();
            if (tag.depthChange > 0)
            {
                tag.match = innermost;
                innermost = index;
            }
            else if (tag.depthChange < 0 && innermost != kNoTag)
            {
                ScanTag& closed = mTags[innermost];
                innermost = closed.match;
                closed.match = index;
                if (innermost != kNoTag)
                {
                    uint32_t& levels = mTags[innermost].innerLevels;
                    levels = std::max(levels, closed.innerLevels + 1);
                }
            }
        }
        while (innermost != kNoTag)
            innermost = std::exchange(mTags[innermost].match, kNoTag);
    }

    const char* mLimit; // end of the whole buffer
    bool mRead = false;
    std::vector<ScanTag> mTags; // in the order of their '<'
};

bool ClosesElement(const ScanTag& tag, int32_t depth, const NString& name)
{
    return tag.depthChange < 0 && depth == 0 && tag.nameLength > 0 && tag.nameLength == name.GetByteLength() &&
           std::memcmp(tag.name, name.GetText(), static_cast<size_t>(tag.nameLength)) == 0;
}

// The cursor stands just after an opening tag. Every tag counts towards the
// depth, so a name matches only at the element's own level. Returns the '<'
// of the matching closing tag with the cursor past that tag, or null with the
// cursor at the end of the range.
const char* FindClosingTag(XmlCursor& c, const NString& name, ScanChain& chain)
{
    int32_t depth = 1;
    for (;;)
    {
        AdvanceTo(c, '<');
        if (!InRange(c))
            return nullptr;
        uint32_t at = chain.Find(c.pos);
        if (at == kNoTag || chain[at].reach >= c.end)
        {
            // Off the chain, or cut short by this range: read here.
            const ScanTag tag = ReadScanTag(c);
            depth += tag.depthChange;
            if (ClosesElement(tag, depth, name))
            {
                SkipPastTagEnd(c);
                return tag.open;
            }
            continue;
        }
        // Closing tags inside an opening tag's level leave the depth from one
        // to innerLevels above what it was before that tag; when none of them
        // can leave it at 0, the level is stepped over to its closing tag.
        for (;;)
        {
            const ScanTag* tag = &chain[at];
            if (tag->match != kNoTag && chain[tag->match].reach < c.end &&
                (depth >= 0 || static_cast<int64_t>(tag->innerLevels) < -static_cast<int64_t>(depth)))
            {
                at = tag->match;
                tag = &chain[at];
            }
            else
            {
                depth += tag->depthChange;
            }
            c.pos = tag->after;
            if (ClosesElement(*tag, depth, name))
            {
                SkipPastTagEnd(c);
                return tag->open;
            }
            if (++at == chain.GetCount() || chain[at].reach >= c.end)
                break;
        }
    }
}

int32_t ParseNodes(NArray<NXmlNode*>& nodes, const char*& cursor, ScanChain& chain);

// The cursor stands just after the element's '<'.
void ParseElement(NArray<NXmlNode*>& nodes, XmlCursor& c, ScanChain& chain)
{
    SkipSpace(c);
    if (At(c, '?') || At(c, '!'))
    {
        SkipPastTagEnd(c);
        return;
    }
    const char* nameStart = c.pos;
    SkipName(c);
    const char* nameEnd = c.pos;
    SkipSpace(c);
    if (!HoldsText(nameStart, nameEnd))
        return; // a stray closing tag: the caller reads on as text

    auto* element = new NXmlElement(nameStart, static_cast<int32_t>(nameEnd - nameStart));
    nodes.Add(element);
    const NString& name = element->mName;
    ReadAttributes(c, *element);

    SkipSpace(c);
    const bool selfClosed = At(c, '/');
    SkipPastTagEnd(c);
    if (selfClosed)
        return;

    const char* contentStart = c.pos;
    const char* contentEnd = FindClosingTag(c, name, chain);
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
    XmlPushSource(NXmlSource{contentStart, static_cast<int32_t>(contentEnd - contentStart)});
    const char* cursor = contentStart;
    ParseNodes(element->mChildren, cursor, chain);
    XmlPopSource();
}

int32_t ParseNodes(NArray<NXmlNode*>& nodes, const char*& cursor, ScanChain& chain)
{
    // Copied: nested parses push ranges and may move the stack's storage.
    const NXmlSource top = gXmlSourceStack[gXmlSourceStack.GetCount() - 1];
    XmlCursor c{cursor, RangeEnd(top), RangeEnd(gXmlSourceStack[0])};
    const char* rangeStart = top.mStart;

    while (InRange(c))
    {
        if (*c.pos == '<')
        {
            ++c.pos;
            ParseElement(nodes, c, chain);
        }
        else
        {
            const char* start = c.pos;
            AdvanceTo(c, '<');
            nodes.Add(new NXmlText(start, static_cast<int32_t>(c.pos - start)));
        }
    }
    cursor = c.pos;
    return static_cast<int32_t>(c.pos - rangeStart);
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
    if (gXmlSourceStack.GetCount() == 0)
        return 0;
    ScanChain chain(RangeEnd(gXmlSourceStack[0]));
    return ParseNodes(nodes, cursor, chain);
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
