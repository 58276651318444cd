/*
 * Turns reply text into a tree of elements by recursive descent: ParseContent loops over what lies
 * between tags and hands each opening tag to ParseElement, which reads name and attributes and
 * calls ParseContent back for the element's own content. One cursor, passed by reference, runs
 * through the whole descent and only moves forward. One ParseState goes with it, so the depth, the
 * element count and the stop flag hold for the whole parse. An element is built as a local and
 * moved into its parent after its content has been read.
 */
#include "core/NServiceXmlNode.h"

#include <cstring>
#include <utility>

namespace
{
bool IsXmlSpace(char c)
{
    return c == ' ' || (c >= 9 && c <= 13);
}

// Network text: a 0x7F byte may not pass for a rich-text record.
NString TextOf(const char* start, const char* end)
{
    return NString::FromOutsideText(start, static_cast<int>(end - start));
}

void ServiceXmlSkipSpaces(const char*& cursor)
{
    while (IsXmlSpace(*cursor))
        ++cursor;
}

// Moves past the next '>', or to the end of the text when there is none.
void SkipPastTagEnd(const char*& cursor)
{
    while (*cursor && *cursor != '>')
        ++cursor;
    if (*cursor == '>')
        ++cursor;
}

// Up to white space or one of stops (or the end); advances past what it read.
NString ReadUntil(const char*& cursor, const char* stops)
{
    const char* start = cursor;
    while (*cursor && !IsXmlSpace(*cursor) && !strchr(stops, *cursor))
        ++cursor;
    return TextOf(start, cursor);
}

NString ServiceXmlReadName(const char*& cursor)
{
    // Stopping at '/' as well as '>' leaves the cursor on the '/' of "<br/>", where ParseElement
    // later looks for it.
    NString name = ReadUntil(cursor, "/>");
    ServiceXmlSkipSpaces(cursor);
    return name;
}

NString ServiceXmlReadAttributeName(const char*& cursor)
{
    ServiceXmlSkipSpaces(cursor);
    return ReadUntil(cursor, "/=>");
}

NString ServiceXmlReadAttributeValue(const char*& cursor)
{
    ServiceXmlSkipSpaces(cursor);
    const char quote = *cursor;
    if (quote != '"' && quote != '\'')
        return ReadUntil(cursor, "/>");
    // The value runs to the same quote that opened it, so the other kind of quote, '>' and '/' may
    // all stand inside. Without a closing quote it runs to the end of the text.
    const char* start = ++cursor;
    while (*cursor && *cursor != quote)
        ++cursor;
    NString value = TextOf(start, cursor);
    if (*cursor == quote)
        ++cursor;
    return value;
}

// One name="value" pair into node; false (ending the list) when either is empty.
bool ServiceXmlReadAttribute(const char*& cursor, NServiceXmlNode& node)
{
    const NString name = ServiceXmlReadAttributeName(cursor);
    ServiceXmlSkipSpaces(cursor);
    NString value;
    // A name without '=' keeps an empty value and so ends the list too.
    if (*cursor == '=')
    {
        ++cursor;
        value = ServiceXmlReadAttributeValue(cursor);
    }
    if (name.IsEmpty() || value.IsEmpty())
        return false;
    node.GetAttributes().Set(name, value);
    return true;
}

NString ServiceXmlReadText(const char*& cursor)
{
    ServiceXmlSkipSpaces(cursor);
    const char* start = cursor;
    while (*cursor && *cursor != '<')
        ++cursor;
    return TextOf(start, cursor);
}
} // namespace

NServiceXmlNode::NServiceXmlNode(const NServiceXmlNode& other)
    : mChildren(other.mChildren), mAttributes(other.mAttributes), mText(other.mText)
{
}

NServiceXmlNode::NServiceXmlNode(NServiceXmlNode&& other) noexcept
    : mChildren(std::move(other.mChildren)), mAttributes(std::move(other.mAttributes)), mText(other.mText)
{
    // NString declares copying but no move, so the text was copied above and has to be emptied by
    // hand.
    other.mText = NString();
}

NServiceXmlNode& NServiceXmlNode::operator=(NServiceXmlNode&& other)
{
    if (&other == this)
        return *this;
    // Taken out first, for the same reason as in the copy.
    NServiceXmlNode taken(std::move(other));
    mChildren = std::move(taken.mChildren);
    mAttributes = std::move(taken.mAttributes);
    mText = taken.mText;
    return *this;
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

bool NServiceXmlNode::ParseContent(const char*& cursor, NServiceXmlNode& node, bool topLevel)
{
    // A fresh state for each public call: the limits count from zero every time.
    ParseState state;
    ParseContent(cursor, node, topLevel, state);
    return !state.mStopped;
}

bool NServiceXmlNode::ParseElement(NServiceXmlNode& parent, const char*& cursor)
{
    ParseState state;
    ParseElement(parent, cursor, state);
    return !state.mStopped;
}

void NServiceXmlNode::ParseContent(const char*& cursor, NServiceXmlNode& node, bool topLevel, ParseState& state)
{
    // Once mStopped is set, this test ends the loop at every open level, so the whole descent
    // unwinds.
    while (*cursor && !state.mStopped)
    {
        if (*cursor != '<')
        {
            if (topLevel)
                return;
            // Each run replaces the one before. A run of white space alone reads as empty, so in
            // "<a>x<b/> </a>" the last run clears the "x".
            node.mText = ServiceXmlReadText(cursor);
            continue;
        }
        ++cursor;
        if (*cursor == '!' || *cursor == '?')
        {
            SkipPastTagEnd(cursor);
        }
        else if (*cursor == '/')
        {
            SkipPastTagEnd(cursor);
            return;
        }
        else
        {
            ParseElement(node, cursor, state);
        }
    }
}

void NServiceXmlNode::ParseElement(NServiceXmlNode& parent, const char*& cursor, ParseState& state)
{
    ServiceXmlSkipSpaces(cursor);
    const NString name = ServiceXmlReadName(cursor);
    // The '<' is already behind the cursor, so returning without an element still moves the parse
    // on.
    if (name.IsEmpty())
        return;
    // mDepth counts the elements around this one: the 64th nested element sees 63 and is read, the
    // 65th sees 64 and stops the parse.
    if (state.mDepth >= kMaxDepth || state.mElements >= kMaxElements)
    {
        state.mStopped = true;
        return;
    }
    ++state.mElements;
    NServiceXmlNode element;
    while (ServiceXmlReadAttribute(cursor, element))
    {
    }
    // Has to be read before the skip moves past it: a '/' here means the element has no content
    // and no closing tag to wait for.
    const char last = *cursor;
    SkipPastTagEnd(cursor);
    if (last != '/')
    {
        ++state.mDepth;
        ParseContent(cursor, element, false, state);
        --state.mDepth;
    }
    // Also reached after a stop, so elements still open at a limit are kept with what they had
    // read so far.
    parent.mChildren.FindOrInsert(name) = std::move(element);
}
