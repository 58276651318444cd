/*
 * Checks how a command line is split into words, how an argument list is joined into such a line,
 * and how names are compared. Splitting and joining must agree: a joined line has to split back
 * into the arguments it came from.
 */
#include "app/NConsoleWords.h"
#include "platform/PlatformShell.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
std::vector<std::string> Words(const NConsoleWords& words)
{
    std::vector<std::string> out;
    for (uint32_t i = 0; i < words.GetCount(); ++i)
        out.emplace_back(words[i]);
    return out;
}

TEST(NConsoleWords, SplitsAtWhiteSpaceAndQuotes)
{
    struct Case
    {
        const char* text;
        std::vector<std::string> words;
        // Whether the first word is complete. "set" could still grow, but a blank after it or an
        // opening quote before it settles the word, even if the quote is never closed.
        bool ended;
    };
    // A quote counts at the start of a word and is plain text inside one, as in "don't". A closing
    // quote ends the word even without a blank after it.
    const Case cases[] = {
        {"", {}, false},
        {"   \t ", {}, false},
        {"set", {"set"}, false},
        {"set ", {"set"}, true},
        {"  set  FOV\t60 ", {"set", "FOV", "60"}, true},
        {"set Video Name \"a b\"", {"set", "Video", "Name", "a b"}, true},
        {"say 'it \"is\" so' x", {"say", "it \"is\" so", "x"}, true},
        {"don't stop", {"don't", "stop"}, true},
        {"say \"unclosed text", {"say", "unclosed text"}, true},
        {"\"set", {"set"}, true},
        {"\"\" x", {"", "x"}, true},
        {"\"ab\"cd", {"ab", "cd"}, true},
        {"a\r\nb", {"a", "b"}, true},
    };
    for (const Case& c : cases)
    {
        NConsoleWords words;
        EXPECT_EQ(SplitConsoleWords(words, c.text), c.ended) << c.text;
        EXPECT_EQ(Words(words), c.words) << c.text;
    }
}

TEST(NConsoleWords, EachListKeepsItsOwnText)
{
    // Both lists are filled before either is read, which would expose a shared buffer.
    NConsoleWords first;
    NConsoleWords second;
    SplitConsoleWords(first, "show Video Fullscreen");
    SplitConsoleWords(second, "quit");
    EXPECT_STREQ(first[2], "Fullscreen");
    EXPECT_STREQ(second[0], "quit");
    EXPECT_STREQ(first.Get(7, "none"), "none");
}

TEST(NConsoleWords, LongTextsAreSplitWhole)
{
    const std::string text = std::string(300, 'a') + " " + std::string(5000, 'b');
    NConsoleWords words;
    SplitConsoleWords(words, text.c_str());
    ASSERT_EQ(words.GetCount(), 2u);
    EXPECT_EQ(std::string(words[1]).size(), 5000u);
}

TEST(NConsoleWords, JoinedArgumentsSplitBackIntoTheSameWords)
{
    struct Case
    {
        std::vector<const char*> arguments;
        const char* line;
    };
    // Quotes are added for white space, an empty word or a leading quote, and are single if the
    // word contains a double one.
    const Case cases[] = {
        {{}, ""},
        {{"TestLoc"}, "TestLoc"},
        {{"-config", "My Games/a b.ini", "x"}, "-config \"My Games/a b.ini\" x"},
        {{"", "tab\there"}, "\"\" \"tab\there\""},
        {{"say \"hi\" now"}, "'say \"hi\" now'"},
        {{"it's me"}, "\"it's me\""},
        {{"'quoted'", "\"x"}, "\"'quoted'\" '\"x'"},
        {{"don't", "a\"b"}, "don't a\"b"},
    };
    for (const Case& c : cases)
    {
        const std::string line =
            JoinCommandLineWords(static_cast<int>(c.arguments.size()), c.arguments.data());
        EXPECT_EQ(line, c.line);
        NConsoleWords words;
        SplitConsoleWords(words, line.c_str());
        EXPECT_EQ(Words(words), std::vector<std::string>(c.arguments.begin(), c.arguments.end())) << c.line;
    }
}

TEST(NConsoleWords, NamesCompareWithoutCaseOfLettersOnly)
{
    EXPECT_TRUE(ConsoleWordEquals("TestLoc", "testloc"));
    EXPECT_FALSE(ConsoleWordEquals("set", "sets"));
    EXPECT_FALSE(ConsoleWordEquals("[", "{")); // 0x5B and 0x7B differ by 32 but are not letters
}
} // namespace
