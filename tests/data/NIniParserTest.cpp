/*
 * Feeds short INI texts to NIniParser and compares the section, key and value triples it delivers
 * with literal lists. ParseAll runs one parse with Collect as the callback and a vector as its
 * context, so whole vectors are compared in delivery order. The length and observer tests call
 * Parse themselves, since one passes a length shorter than the text and the other adds a callback
 * that also sees lines yielding no key.
 */
#include "data/NIniParser.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
struct Entry
{
    std::string section; // "<none>" when the parser gave no section
    std::string key;
    std::string value;
    // The vector comparisons in EXPECT_EQ rest on this operator; all three strings must match.
    bool operator==(const Entry&) const = default;
};

void Collect(const char* section, const char* key, const char* value, void* context)
{
    // Building a std::string from a null pointer is undefined, so a null section is replaced
    // first. The strings are copied here, which keeps the entries valid however long the parser
    // keeps its buffers.
    static_cast<std::vector<Entry>*>(context)->push_back({section ? section : "<none>", key, value});
}

std::vector<Entry> ParseAll(const std::string& text)
{
    std::vector<Entry> entries;
    NIniParser parser;
    parser.Parse(text.data(), static_cast<uint32_t>(text.size()), &Collect, &entries);
    return entries;
}

// GoogleTest finds this by argument-dependent lookup and uses it to print entries when a
// comparison fails, so it has to stay in the namespace of Entry.
void PrintTo(const Entry& e, std::ostream* os)
{
    *os << "{" << e.section << ", " << e.key << ", " << e.value << "}";
}
} // namespace

TEST(NIniParser, LineKindsFollowTheSyntax)
{
    struct Case
    {
        const char* name;
        // A std::string rather than a pointer, because the NUL case needs an explicit length of 7
        // to carry the bytes behind the NUL.
        std::string text;
        std::vector<Entry> expected;
    };
    const std::vector<Case> cases = {
        {"comment after blanks", "  \t; a=1\nb=2", {{"<none>", "b", "2"}}},
        {"number sign is no comment", "#x = 1", {{"<none>", "#x", "1"}}},
        {"two equals split at the first", "a=b=c", {{"<none>", "a", "b=c"}}},
        {"colon before equals splits at the colon", "url: http://x=y", {{"<none>", "url", "http://x=y"}}},
        {"trimmed of blanks, tabs, VT and FF", " \tkey \v=\f value\t ", {{"<none>", "key", "value"}}},
        {"empty key and value", "=", {{"<none>", "", ""}}},
        {"line without separator is ignored", "just words\nk=v", {{"<none>", "k", "v"}}},
        {"section keeps its blanks", "[ Sec One ]\nk=v", {{" Sec One ", "k", "v"}}},
        {"section without closing bracket", "[Open\nk=v", {{"Open", "k", "v"}}},
        {"header and key on one line", "[S] k = v", {{"S", "[S] k", "v"}}},
        {"keys before the first header", "a=1\n[S]\nb=2", {{"<none>", "a", "1"}, {"S", "b", "2"}}},
        {"bracket after blanks starts a section", "  [S]\nk=v", {{"S", "k", "v"}}},
        {"CR, LF and CR LF end lines", "a=1\rb=2\nc=3\r\n\r\n\nd=4",
         {{"<none>", "a", "1"}, {"<none>", "b", "2"}, {"<none>", "c", "3"}, {"<none>", "d", "4"}}},
        {"NUL ends the text", std::string("a=1\0b=2", 7), {{"<none>", "a", "1"}}},
        {"rich-text marker bytes are dropped", "k\x7f=v\x7fw", {{"<none>", "k", "vw"}}},
        {"empty text", "", {}},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(ParseAll(c.text), c.expected) << c.name;
    }
}

TEST(NIniParser, ByteOrderMarkIsSkipped)
{
    const std::string plain = "[S]\nk=v\n";
    EXPECT_EQ(ParseAll("\xEF\xBB\xBF" + plain), ParseAll(plain));
    // A lone mark prefix shorter than three bytes is ordinary text.
    EXPECT_EQ(ParseAll("\xEF\xBB"), std::vector<Entry>{});
}

TEST(NIniParser, LongItemsAreDeliveredWhole)
{
    // Key, value and section have different lengths, so a cut in one of them shows up as a
    // mismatch in that field. The last line has no line end and must still arrive whole.
    const std::string key(100, 'k');
    const std::string value(300, 'v');
    const std::string section(80, 's');
    std::string longLine(395, 'x');
    longLine += "=abcd"; // 400 bytes
    const std::string text = "[" + section + "]\n" + key + "=" + value + "\n" + longLine;
    const std::vector<Entry> expected = {{section, key, value}, {section, std::string(395, 'x'), "abcd"}};
    EXPECT_EQ(ParseAll(text), expected);
}

TEST(NIniParser, StopsAtTheGivenLength)
{
    const std::string text = "a=1\nb=2";
    std::vector<Entry> entries;
    // The same parser runs twice; the second run starts over and delivers "a" again with no
    // section.
    NIniParser parser;
    parser.Parse(text.data(), 5, &Collect, &entries); // "a=1\nb"
    EXPECT_EQ(entries, (std::vector<Entry>{{"<none>", "a", "1"}}));

    entries.clear();
    parser.Parse(text.data(), 6, &Collect, &entries); // "a=1\nb=" : value cut off
    EXPECT_EQ(entries, (std::vector<Entry>{{"<none>", "a", "1"}, {"<none>", "b", ""}}));
}

// A reader that must know what the parse leaves out sees every line, as it
// stands and as the parse took it (section, key and value), just before the
// key it delivers.
TEST(NIniParser, TheLineObserverSeesEachLineAsTheParseTakesIt)
{
    struct Seen
    {
        std::vector<std::string> events;
    } seen;
    const auto observe = [](const NIniLine& line, void* context) {
        // Indexed by line.kind, so the order of these names has to match the values of the kinds.
        const char* kinds[] = {"skipped", "comment", "section", "key"};
        std::string event = std::string(kinds[line.kind]) + "@" + std::to_string(line.offset) + " '" +
                            std::string(line.text, line.length) + "'";
        if (line.section)
            event += std::string(" in ") + line.section;
        // A split of 0 means that no separator was found; key and value are read only when there
        // is one.
        if (line.split != 0)
            event += std::string(" split ") + line.split + " '" + line.key + "' '" + line.value + "'";
        static_cast<Seen*>(context)->events.push_back(event);
    };
    const auto deliver = [](const char* section, const char* key, const char*, void* context) {
        static_cast<Seen*>(context)->events.push_back(std::string("  ") + (section ? section : "-") + "." + key);
    };
    // Offsets count from the start of the buffer, mark included: the mark takes 0 to 2, " words"
    // starts at 3 and, after two CR LF pairs, the comment at 13. The NUL is appended as a counted
    // string because a literal would end at it.
    const std::string text = "\xEF\xBB\xBF words\r\n\r\n ; a: 1\n[S] k = v\rk=v:w\n\t\ra: b=c\x7f" + std::string(1, '\0') +
                             "x=1";
    NIniParser parser;
    parser.SetLineObserver(observe);
    // Observer and delivery callback both receive &seen, so their events land in one list and
    // their relative order can be checked.
    parser.Parse(text.data(), static_cast<uint32_t>(text.size()), deliver, &seen);
    // The empty line gives no event. In the last line the marker byte is still in the raw text but
    // gone from the value.
    EXPECT_EQ(seen.events, (std::vector<std::string>{"skipped@3 ' words'", "comment@13 ' ; a: 1'",
                                                     "section@21 '[S] k = v' in S split = '[S] k' 'v'", "  S.[S] k",
                                                     "key@31 'k=v:w' in S split = 'k' 'v:w'", "  S.k",
                                                     "skipped@37 '\t' in S", "key@39 'a: b=c\x7f' in S split : 'a' 'b=c'",
                                                     "  S.a"}));
}
