/*
 * Converts definitions between NDD-XML text, node trees and binary files. ParseNddXml reads the
 * text twice, first with the strict NddScanner and then with the engine's XML reader, and builds
 * the tree from the engine's elements once both readings agree. CompileNddXml adds the binary step
 * and reads its own result back to compare the trees. WriteNddXml goes the other way and refuses
 * names and values that would not survive the markup. Functions that can fail return false and
 * leave the reason in the caller's error string.
 */
#include "tools/NddXml.h"

#include "core/AsciiCase.h"
#include "core/NHashedString.h"
#include "core/NString.h"

#include <algorithm>
#include <cstring>
#include <iterator>
#include <utility>

namespace
{
// Larger inputs cannot be handed to the XML reader, whose lengths are 32-bit.
constexpr size_t kMaxTextBytes = 0x7FFFFFFF;

// The range from '\t' to '\r' takes in tab, line feed, vertical tab, form feed and carriage
// return. Change kXmlSpaces together with it, or white space the scanner accepts would be refused
// by FlattenXml.
bool IsXmlSpace(char c)
{
    return c == ' ' || (c >= '\t' && c <= '\r');
}

// The bytes IsXmlSpace accepts.
constexpr const char* kXmlSpaces = " \t\n\v\f\r";

// NUL ends the XML reader's input and every engine text; 0x7F starts an inline
// record in engine strings.
bool IsForbiddenByte(char c)
{
    return c == '\0' || c == '\x7f';
}

// One element as the strict reading sees it, in document order.
struct ScannedElement
{
    std::string name;
    std::vector<std::pair<std::string, std::string>> attributes; // document order
    uint32_t depth = 0; // 0 for the root
    // Counted from the scanner's begin, which lies behind a byte-order mark, so it must be added
    // to that same pointer.
    size_t offset = 0;  // of its '<' in the text
};

std::string FileLabel(const char* fileName)
{
    return fileName != nullptr ? fileName : "<input>";
}

// Counts the line feeds before the position; one standing at the position itself still belongs to
// the line it ends. It walks from the start each time, which is fine for building a message but
// not for use per element.
uint32_t LineAt(const char* begin, const char* at)
{
    uint32_t line = 1;
    for (const char* p = begin; p < at; ++p)
    {
        if (*p == '\n')
            ++line;
    }
    return line;
}

// The strict reading of NDD-XML: checks everything the forgiving engine reader
// would take differently and records the elements it finds.
class NddScanner
{
public:
    // Keeps a reference to error and pointers into the text, so both must outlive the scanner. The
    // file name is copied, and a null one becomes "<input>".
    NddScanner(const char* begin, const char* end, const char* fileName, std::string& error)
        : mBegin(begin), mPos(begin), mEnd(end), mFileName(FileLabel(fileName)), mError(error)
    {
    }

    bool Scan(std::vector<ScannedElement>& out);

private:
    bool Fail(const char* at, const std::string& what);
    bool FailByte(const char* at, const char* where);
    // Names the element a problem at the position belongs to.
    std::string Context() const;
    bool StartsWith(const char* text) const;
    bool ScanComment();
    bool ScanDeclaration();
    bool ScanClosingTag();
    bool ScanOpeningTag(std::vector<ScannedElement>& out);
    bool ScanAttribute(ScannedElement& element);
    bool ScanText();
    // what() names the text; its message is made only for a text too long.
    template <typename What>
    bool CheckLength(const char* at, const std::string& text, What what);
    void SkipSpace();
    std::string ReadName(const char* stops);

    // mPos is the next unread byte. The scan steps move it past what they accept, and mBegin stays
    // put so that line numbers can be counted from it.
    const char* mBegin;
    const char* mPos;
    const char* mEnd;
    std::string mFileName;
    std::string& mError;
    std::vector<std::string> mOpen; // names of the open elements, outermost first
    std::string mOpening;           // the element whose tag is being read
    bool mRootSeen = false;
};

// Returns false in every case, so a caller can report and give up in one statement. The message
// reads like "defs.xml:3: <item>: text content ...", with the element part left out when no
// element is open or being read.
bool NddScanner::Fail(const char* at, const std::string& what)
{
    mError = mFileName + ":" + std::to_string(LineAt(mBegin, at)) + ": " + Context() + what;
    return false;
}

// Expects a position where IsForbiddenByte holds: whatever is not NUL is reported as 0x7F.
bool NddScanner::FailByte(const char* at, const char* where)
{
    return Fail(at, *at == '\0' ? std::string("NUL byte in ") + where + " (the engine would end the text there)"
                                : std::string("0x7F byte in ") + where + " (the engine would drop it)");
}

std::string NddScanner::Context() const
{
    // The tag being read comes first because it is not in mOpen yet. A bad attribute of <b> inside
    // <a> is thus reported for <b>, not for its parent.
    if (!mOpening.empty())
        return "<" + mOpening + ">: ";
    if (!mOpen.empty())
        return "<" + mOpen.back() + ">: ";
    return "";
}

bool NddScanner::StartsWith(const char* text) const
{
    // The remaining length is checked first, since the text need not end in a zero byte and memcmp
    // must not run past mEnd.
    const size_t length = std::strlen(text);
    return static_cast<size_t>(mEnd - mPos) >= length && std::memcmp(mPos, text, length) == 0;
}

void NddScanner::SkipSpace()
{
    while (mPos < mEnd && IsXmlSpace(*mPos))
        ++mPos;
}

// May return an empty name with mPos unmoved, which callers have to handle. The forbidden-byte
// test must stay before strchr, which would also find a NUL as the end of stops; either way the
// name ends there and the caller reports the byte.
std::string NddScanner::ReadName(const char* stops)
{
    const char* start = mPos;
    while (mPos < mEnd && !IsXmlSpace(*mPos) && !IsForbiddenByte(*mPos) && std::strchr(stops, *mPos) == nullptr)
        ++mPos;
    return std::string(start, mPos);
}

template <typename What>
bool NddScanner::CheckLength(const char* at, const std::string& text, What what)
{
    if (text.size() <= NDefNode::kMaxStringBytes)
        return true;
    return Fail(at, what() + " is " + std::to_string(text.size()) +
                        " bytes long; the engine reads at most " + std::to_string(NDefNode::kMaxStringBytes));
}

bool NddScanner::ScanComment()
{
    const char* start = mPos;
    // Starts behind "<!--", so the opening dashes cannot serve as the closing ones: "<!---->" is
    // an empty comment, while "<!-->" is refused for its '>'. The test for "-->" comes before the
    // one for '>' because it accepts at the first dash and jumps over the bracket.
    for (const char* p = mPos + 4; p < mEnd; ++p)
    {
        if (IsForbiddenByte(*p))
            return FailByte(p, "a comment");
        if (p + 3 <= mEnd && std::memcmp(p, "-->", 3) == 0)
        {
            mPos = p + 3;
            return true;
        }
        // The engine's reader ends a comment at its first '>'.
        if (*p == '>')
            return Fail(p, "a comment holds '>' before its end");
    }
    return Fail(start, "comment without its end \"-->\"");
}

// Tests mRootSeen and not the position in the text, so white space and comments may come before a
// declaration.
bool NddScanner::ScanDeclaration()
{
    const char* start = mPos;
    if (mRootSeen)
        return Fail(start, "\"<?\" may only stand before the root element");
    for (const char* p = mPos + 2; p < mEnd; ++p)
    {
        if (IsForbiddenByte(*p))
            return FailByte(p, "the XML declaration");
        if (*p == '>')
        {
            if (p[-1] != '?')
                return Fail(p, "the XML declaration holds '>' before its end");
            mPos = p + 1;
            return true;
        }
    }
    return Fail(start, "XML declaration without its end \"?>\"");
}

// Blanks may follow the name but not precede it: "</a >" closes a, while "</ a>" yields an empty
// name and is malformed. The name must equal the innermost open element byte for byte, which also
// catches crossed tags such as "<a><b></a>".
bool NddScanner::ScanClosingTag()
{
    const char* start = mPos;
    mPos += 2;
    const std::string name = ReadName("<>/='\"");
    SkipSpace();
    if (mPos >= mEnd || *mPos != '>')
    {
        if (mPos < mEnd && IsForbiddenByte(*mPos))
            return FailByte(mPos, "a closing tag");
        return Fail(start, "closing tag </" + name + "> is malformed");
    }
    ++mPos;
    if (mOpen.empty())
        return Fail(start, "closing tag </" + name + "> without an open element");
    if (name != mOpen.back())
        return Fail(start, "closing tag </" + name + "> does not match (names keep their case)");
    mOpen.pop_back();
    return true;
}

// Reads one name="value" pair, with blanks allowed around '='. The caller must have skipped white
// space and made sure a byte is left, because the branch for an empty name reads *mPos without
// testing mEnd.
bool NddScanner::ScanAttribute(ScannedElement& element)
{
    const char* start = mPos;
    const std::string name = ReadName("<>/='\"");
    if (name.empty())
    {
        if (IsForbiddenByte(*mPos))
            return FailByte(mPos, "a tag");
        return Fail(mPos, std::string("unexpected '") + *mPos + "' in the tag");
    }
    if (!CheckLength(start, name, [&] { return "attribute name \"" + name.substr(0, 32) + "...\""; }))
        return false;
    SkipSpace();
    if (mPos >= mEnd || *mPos != '=')
        return Fail(start, "attribute \"" + name + "\" has no value (write " + name + "=\"...\")");
    ++mPos;
    SkipSpace();
    if (mPos >= mEnd || (*mPos != '"' && *mPos != '\''))
        return Fail(start, "the value of attribute \"" + name + "\" is not quoted");
    // Just the quote that opened the value ends it, so '5" wide' in single quotes keeps its double
    // quote.
    const char quote = *mPos++;
    const char* valueStart = mPos;
    while (mPos < mEnd && *mPos != quote)
    {
        if (IsForbiddenByte(*mPos))
            return FailByte(mPos, ("the value of attribute \"" + name + "\"").c_str());
        // The engine finds the ends of elements without regard to quotes.
        if (*mPos == '<' || *mPos == '>')
            return Fail(mPos, std::string("the value of attribute \"") + name + "\" holds '" + *mPos +
                                  "' (no entities are decoded; the engine would misread the markup)");
        ++mPos;
    }
    if (mPos >= mEnd)
        return Fail(start, "the value of attribute \"" + name + "\" has no closing quote");
    std::string value(valueStart, mPos);
    ++mPos;
    if (!CheckLength(start, value, [&] { return "the value of attribute \"" + name + "\""; }))
        return false;
    // Compares without regard to ASCII case, unlike element names in closing tags: x="1" X="2" is
    // refused as a repeat.
    for (const auto& [earlier, unused] : element.attributes)
    {
        if (EqualsAsciiNoCase(earlier.c_str(), name.c_str()))
            return Fail(start, "attribute \"" + name + "\" is given twice (attribute names ignore case)");
    }
    element.attributes.emplace_back(name, std::move(value));
    return true;
}

// Reads a whole opening or self-closed tag and records the element at once, so parents land in out
// before their children. FlattenXml yields the same order, which the comparison in ParseNddXml
// relies on.
bool NddScanner::ScanOpeningTag(std::vector<ScannedElement>& out)
{
    const char* start = mPos;
    ++mPos;
    ScannedElement element;
    element.name = ReadName("<>/='\"");
    if (element.name.empty())
    {
        if (mPos < mEnd && IsForbiddenByte(*mPos))
            return FailByte(mPos, "a tag");
        return Fail(start, "'<' is not followed by an element name");
    }
    // From here until the tag is accepted, messages name this element. The name is cut to 64 bytes
    // because its length has not been checked yet.
    mOpening = element.name.substr(0, 64);
    if (!CheckLength(start, element.name, [] { return std::string("the element name"); }))
        return false;
    if (mRootSeen && mOpen.empty())
        return Fail(start, "a second root element; a definition has one root");
    // The number of open elements is this element's depth, 0 for the root. A depth equal to the
    // limit is still accepted, and WriteNode applies the same bound.
    if (mOpen.size() > kNddMaxNesting)
        return Fail(start, "nested deeper than " + std::to_string(kNddMaxNesting) + " levels below the root");
    element.depth = static_cast<uint32_t>(mOpen.size());

    bool selfClosed = false;
    for (;;)
    {
        // Remembered to tell whether white space came before the next attribute: x="1"y="2" is
        // refused. For the first attribute the test is skipped, since a name ended without a blank
        // is followed by a byte that ScanAttribute reports more exactly.
        const char* before = mPos;
        SkipSpace();
        if (mPos >= mEnd)
            return Fail(start, "the tag has no end '>'");
        if (*mPos == '>')
        {
            // The engine takes "->" for the end of a comment and loses count of
            // the open elements.
            if (mPos[-1] == '-')
                return Fail(mPos, "write a blank between '-' and '>' (\"->\" reads as the end of a comment)");
            ++mPos;
            break;
        }
        if (*mPos == '/')
        {
            // The engine tells a self-closed tag by the byte before its '>'.
            if (mPos + 1 >= mEnd || mPos[1] != '>')
                return Fail(mPos, "'/' must be followed directly by '>'");
            mPos += 2;
            selfClosed = true;
            break;
        }
        if (mPos == before && !element.attributes.empty())
            return Fail(mPos, "attributes must be separated by white space");
        if (!ScanAttribute(element))
            return false;
    }

    element.offset = static_cast<size_t>(start - mBegin);
    // A self-closed element never enters mOpen, as no closing tag will come to take it out again.
    if (!selfClosed)
        mOpen.push_back(element.name);
    mOpening.clear();
    mRootSeen = true;
    out.push_back(std::move(element));
    return true;
}

// Stops at the next '<' or at the end and leaves that byte for Scan to judge.
bool NddScanner::ScanText()
{
    for (; mPos < mEnd && *mPos != '<'; ++mPos)
    {
        if (IsForbiddenByte(*mPos))
            return FailByte(mPos, "text");
        if (!IsXmlSpace(*mPos))
            return Fail(mPos, mOpen.empty() ? "text outside the root element"
                                            : "text content (only child elements may stand here)");
    }
    return true;
}

// Picks a step by the bytes at mPos, testing longer openings first: "<!--" must be tried before
// "<!", and "<" alone comes last. The open elements and mRootSeen are not reset, so a scanner
// serves for one call.
bool NddScanner::Scan(std::vector<ScannedElement>& out)
{
    while (mPos < mEnd)
    {
        bool ok = true;
        if (*mPos != '<')
            ok = ScanText();
        else if (StartsWith("<!--"))
            ok = ScanComment();
        else if (StartsWith("<?"))
            ok = ScanDeclaration();
        else if (StartsWith("<!"))
            ok = Fail(mPos, "only comments may start with \"<!\" (no DOCTYPE or CDATA)");
        else if (StartsWith("</"))
            ok = ScanClosingTag();
        else
            ok = ScanOpeningTag(out);
        if (!ok)
            return false;
    }
    // The message goes through Context, so for "<a><b>" it names b, the innermost element left
    // open.
    if (!mOpen.empty())
        return Fail(mEnd, "not closed at the end of the file");
    if (!mRootSeen)
        return Fail(mEnd, "no root element");
    return true;
}

using ReadElements = std::vector<std::pair<const NXmlElement*, uint32_t>>;

// The engine reader's elements in document order, beside their depths.
bool FlattenXml(const NArray<NXmlNode*>& nodes, uint32_t depth, ReadElements& out)
{
    // Each element goes in before its children, as in the scanner's list. The pointers belong to
    // the node tree and die with it. When text other than white space turns up, the walk stops and
    // leaves the list partly filled.
    for (NXmlNode* node : nodes)
    {
        if (NXmlText* text = node->AsText())
        {
            // The reader's texts hold no zero byte; indentation runs long.
            if (std::strspn(text->mText.GetText(), kXmlSpaces) != static_cast<size_t>(text->mText.GetByteLength()))
                return false;
        }
        else if (NXmlElement* element = node->AsElement())
        {
            out.emplace_back(element, depth);
            if (!FlattenXml(element->mChildren, depth + 1, out))
                return false;
        }
    }
    return true;
}

bool SameElement(const ScannedElement& scanned, const NXmlElement& element, uint32_t depth)
{
    // The counts must match before the loop below may index both attribute lists with the same i.
    // Attributes are compared by position, so a different order counts as a difference.
    if (scanned.depth != depth || scanned.name != element.mName.GetText() ||
        scanned.attributes.size() != element.mAttributes.GetCount())
        return false;
    for (uint32_t i = 0; i < element.mAttributes.GetCount(); ++i)
    {
        const NXmlAttribute& attribute = *element.mAttributes[i];
        if (scanned.attributes[i].first != attribute.mName.GetText() ||
            scanned.attributes[i].second != attribute.mValue.GetText())
            return false;
    }
    return true;
}

// Copies one element and, by recursion, everything below it; the nesting limit checked in the scan
// bounds the recursion.
void BuildNode(const NXmlElement& element, NDefNode& node)
{
    node.SetName(NHashedString::FromText(element.mName.GetText()));
    for (const NXmlAttribute* attribute : element.mAttributes)
        node.SetAttribute(NHashedString::FromText(attribute->mName.GetText()), attribute->mValue.GetText());

    // Elements are counted first so that the child array gets its size once, before references
    // into it are handed to the recursion. Children "blank, a, blank, b, blank" give a count of 2,
    // with a at index 0 and b at index 1.
    uint32_t childCount = 0;
    for (NXmlNode* child : element.mChildren)
        childCount += child->AsElement() != nullptr ? 1 : 0;
    node.GetChildren().SetCount(childCount);
    uint32_t index = 0;
    for (NXmlNode* child : element.mChildren)
    {
        if (const NXmlElement* childElement = child->AsElement())
            BuildNode(*childElement, node.GetChild(index++));
    }
}

// Characters that end or break a name in the engine's XML reader; an element
// name must not read as a comment or a declaration either.
bool IsWritableName(const char* text, bool element)
{
    if (text == nullptr || text[0] == '\0' || (element && (text[0] == '!' || text[0] == '?')))
        return false;
    for (const char* p = text; *p != '\0'; ++p)
    {
        // These are the bytes at which the scanner's ReadName stops, so a name that passes is read
        // back whole.
        if (IsXmlSpace(*p) || IsForbiddenByte(*p) || std::strchr("<>/='\"", *p) != nullptr)
            return false;
    }
    return true;
}

// Appends the node and its subtree to out. On failure the text written so far stays in out, and
// WriteNddXml clears it.
bool WriteNode(const NDefNode& node, uint32_t depth, std::string& out, std::string& error)
{
    const char* name = node.GetName().GetText();
    if (!IsWritableName(name, true))
    {
        error = std::string("node name \"") + (name != nullptr ? name : "") + "\" cannot be written as an element name";
        return false;
    }
    if (depth > kNddMaxNesting)
    {
        error = std::string("<") + name + "> lies deeper than " + std::to_string(kNddMaxNesting) + " levels";
        return false;
    }
    out.append(depth * 2, ' ');
    out += '<';
    out += name;
    for (const NDefNode::AttributeMap::Node* attribute = node.GetAttributes().GetFirst(); attribute != nullptr;
         attribute = attribute->Successor())
    {
        const char* key = attribute->GetKey().GetText();
        if (!IsWritableName(key, false))
        {
            error = std::string("<") + name + ">: attribute name \"" + (key != nullptr ? key : "") +
                    "\" cannot be written";
            return false;
        }
        const NString& value = attribute->GetValue();
        const char* text = value.GetText();
        // Without entities a quote cannot be escaped, so the delimiter must be the kind the value
        // lacks: say "hi" goes into single quotes, it's into double quotes. Double quotes are used
        // when the value holds neither.
        const bool hasDouble = std::strchr(text, '"') != nullptr;
        const bool hasSingle = std::strchr(text, '\'') != nullptr;
        if ((hasDouble && hasSingle) || std::strpbrk(text, "<>") != nullptr)
        {
            error = std::string("<") + name + ">: the value of attribute \"" + key +
                    "\" holds '<', '>' or both quote characters and cannot be written";
            return false;
        }
        const char quote = hasDouble ? '\'' : '"';
        out += ' ';
        out += key;
        out += '=';
        out += quote;
        out.append(text, static_cast<size_t>(value.GetByteLength()));
        out += quote;
    }
    if (node.GetChildCount() == 0)
    {
        out += "/>\n";
        return true;
    }
    // The last byte is a closing quote or the end of the name, so this concerns nodes without
    // attributes: a node named "a-" is written as "<a- >", which ScanOpeningTag accepts.
    if (out.back() == '-')
        out += ' '; // "->" would read as the end of a comment
    out += ">\n";
    for (const NDefNode& child : node.GetChildren())
    {
        if (!WriteNode(child, depth + 1, out, error))
            return false;
    }
    out.append(depth * 2, ' ');
    out += "</";
    out += name;
    out += ">\n";
    return true;
}
} // namespace

bool ParseNddXml(std::span<const uint8_t> text, const char* fileName, NDefNode& root, std::string& error)
{
    // Emptied before any check, and filled again only after both readings agree, so a refused text
    // leaves an empty root.
    root.Clear();
    root.SetName(gNullNameId);
    const char* begin = reinterpret_cast<const char*>(text.data());
    const char* end = begin + text.size();
    // Must come before the XML reader is called, as the length is narrowed to int32_t there.
    if (text.size() > kMaxTextBytes)
    {
        error = FileLabel(fileName) + ": the file is too large";
        return false;
    }
    // Editors may start UTF-8 files with a byte-order mark.
    if (text.size() >= 3 && text[0] == 0xEF && text[1] == 0xBB && text[2] == 0xBF)
        begin += 3;

    std::vector<ScannedElement> scanned;
    NddScanner scanner(begin, end, fileName, error);
    if (!scanner.Scan(scanned))
        return false;

    // These nodes must be given to XmlDeleteNodes on each way out. The read list points into them,
    // so comparing and building have to be finished first.
    NArray<NXmlNode*> nodes;
    XmlParseSource(nodes, NXmlSource{begin, static_cast<int32_t>(end - begin)});
    ReadElements read;
    const bool onlySpace = FlattenXml(nodes, 0, read);

    // The strict reading and the engine's must agree element by element.
    size_t firstDifference = 0;
    while (firstDifference < read.size() && firstDifference < scanned.size() &&
           SameElement(scanned[firstDifference], *read[firstDifference].first, read[firstDifference].second))
        ++firstDifference;
    if (!onlySpace || firstDifference < read.size() || firstDifference < scanned.size())
    {
        // Points at the first element that differs. If the engine saw 2 matching elements and the
        // scan 3, index 2 names the third. When the engine saw more, or odd text follows the last
        // element, the index is held to the last scanned one. The list is not empty here, since
        // Scan refuses a text without a root.
        const ScannedElement& at = scanned[std::min(firstDifference, scanned.size() - 1)];
        error = FileLabel(fileName) + ":" + std::to_string(LineAt(begin, begin + at.offset)) + ": <" + at.name +
                ">: the engine's XML reader reads this element differently; simplify its markup";
        XmlDeleteNodes(nodes);
        return false;
    }

    // Both lists have equal length by now and the scanned one holds at least the root, so read[0]
    // exists.
    BuildNode(*read[0].first, root);
    XmlDeleteNodes(nodes);
    return true;
}

bool WriteNddXml(const NDefNode& root, std::string& out, std::string& error)
{
    out.clear();
    // The caller gets the whole text or none: what was written before a failure is thrown away.
    if (!WriteNode(root, 0, out, error))
    {
        out.clear();
        return false;
    }
    return true;
}

void BuildNddFile(const NDefNode& root, std::vector<uint8_t>& out)
{
    out.assign(std::begin(kNddFileHeader), std::end(kNddFileHeader));
    root.WriteBinary(out);
}

bool ParseNddFile(std::span<const uint8_t> bytes, NDefNode& root, std::string& error, NDefNode::ReadNotes* notes)
{
    size_t offset = 0;
    const char* why = nullptr;
    if (!root.ReadFileBytes(bytes, offset, &why, notes))
    {
        error = "damaged at offset " + std::to_string(offset) + ": " + (why != nullptr ? why : "unknown");
        return false;
    }
    // The root node must end exactly at the end of the bytes. With 100 bytes and a root ending at
    // 92, the message says that 8 bytes follow at offset 92. root has already been read at this
    // point, so its content must not be used without looking at the result.
    if (offset != bytes.size())
    {
        error = std::to_string(bytes.size() - offset) + " bytes follow the root node at offset " +
                std::to_string(offset);
        return false;
    }
    return true;
}

// Gives at most one line for each kind of change, cut strings first, and words it for one string
// or several.
std::vector<std::string> DescribeReadNotes(const NDefNode::ReadNotes& notes)
{
    std::vector<std::string> lines;
    if (notes.cutAtNul > 0)
        lines.push_back(std::to_string(notes.cutAtNul) + (notes.cutAtNul == 1 ? " string was" : " strings were") +
                        " cut at a NUL byte, the first at offset " + std::to_string(notes.firstCutOffset) +
                        ": the engine reads them up to the NUL, and so are they written here");
    if (notes.lostMarkers > 0)
        lines.push_back(std::to_string(notes.lostMarkers) + (notes.lostMarkers == 1 ? " string holds" : " strings hold") +
                        " 0x7F bytes, which the engine drops: they are written without them");
    return lines;
}

bool CompileNddXml(std::span<const uint8_t> text, const char* fileName, std::vector<uint8_t>& out, std::string& error)
{
    out.clear();
    NDefNode root;
    if (!ParseNddXml(text, fileName, root, error))
        return false;
    std::vector<uint8_t> bytes;
    BuildNddFile(root, bytes);

    NDefNode check;
    std::string why;
    // DefNodesEqual runs only if the bytes could be read. When they could but the trees differ,
    // why stays empty and the message ends without a reason.
    if (!ParseNddFile(bytes, check, why) || !DefNodesEqual(root, check))
    {
        error = FileLabel(fileName) +
                ": the compiled definition does not read back the same" + (why.empty() ? "" : ": " + why);
        return false;
    }
    // out is filled last, so after any failure it is empty and holds no half-checked bytes.
    out = std::move(bytes);
    return true;
}

bool DefNodesEqual(const NDefNode& a, const NDefNode& b)
{
    if (a.GetName() != b.GetName() || a.GetChildCount() != b.GetChildCount() ||
        a.GetAttributes().GetCount() != b.GetAttributes().GetCount())
        return false;
    // Walks both attribute lists in step, which works because a node keeps its attributes in id
    // order, whatever order they were set in. The counts were compared above, so neither list runs
    // out early.
    const NDefNode::AttributeMap::Node* x = a.GetAttributes().GetFirst();
    const NDefNode::AttributeMap::Node* y = b.GetAttributes().GetFirst();
    for (; x != nullptr && y != nullptr; x = x->Successor(), y = y->Successor())
    {
        if (x->GetKey() != y->GetKey() || !(x->GetValue() == y->GetValue()))
            return false;
    }
    // The equal child counts tested at the top make each index valid in both nodes. Children are
    // matched by position, so the same children in another order are unequal.
    for (uint32_t i = 0; i < a.GetChildCount(); ++i)
    {
        if (!DefNodesEqual(a.GetChild(i), b.GetChild(i)))
            return false;
    }
    return true;
}
