/*
 * Checks how source text is cut into tokens, mostly by joining the result with '|' and comparing
 * it with an expected string. Tokenize empties the array it is given, fills it and returns a word
 * count, while TokenizeWord adds to what is there. Both depend on the global gOperatorTable, which
 * has to be built before operators are recognised.
 */
#include "core/NLexer.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
// A token containing '|' would be ambiguous here, so the sources avoid that character.
std::string Join(const NArray<NString>& tokens)
{
    std::string out;
    for (uint32_t i = 0; i < tokens.GetCount(); ++i)
    {
        if (i > 0)
            out += '|';
        out += tokens[i].GetText();
    }
    return out;
}

std::string Lex(const char* source)
{
    NArray<NString> tokens;
    Tokenize(NString(source), tokens);
    return Join(tokens);
}

// The operator table is global and one test empties it, so it is built anew before each test.
class NLexer : public testing::Test
{
protected:
    void SetUp() override { BuildOperatorTable(); }
};

struct LexCase
{
    const char* source;
    const char* tokens; // joined with '|'
};

TEST_F(NLexer, CutsTableOfSources)
{
    const LexCase cases[] = {
        {"x >= 10", "x|>=|10"},
        {"x>=10", "x|>=|10"},
        {"a<<=b", "a|<<=|b"}, // longest operator first
        {"a**=b", "a|**=|b"},
        {"!done", "!|done"},
        {"a!=b", "a|!=|b"},
        {"say \"hello world\"", "say|hello world"},
        {"say \"it", "say|it"}, // no closing quote: the rest of the word
        {"f(1,2)", "f|(|1|,|2|)"},
        {"-3", "-3"},
        {"- 3", "-|3"},
        {"a-5", "a|-5"}, // the sign binds wherever it stands
        {"5-3", "5|-3"},
        {"-.25", "-.25"},
        {"x.y", "x|.|y"},
        {".5", ".5"},
        {"&lt;", "&lt;"},
        {"&x", "&x"},
        {"&&", "&&"},
        {"a&&b", "a|&&b"}, // every '&' starts an entity
        {"a $ b", "a|b"},
        {"0x1F", "0x1|F"},
        {"0x1a", "0x1|a"},
        {"0xff", "0xff"},
        {"1e5", "1|e5"},
        {"1.5f", "1.5f"},
        {"3ff", "3f|f"},
        {"12x3", "12x3"},
        {"'+'", "+"}, // a quoted operator reads like the operator
        {"'a \"b' c", "a \"b|c"},
        {"a\"b c\"d", "a|b c|d"},
        {"_id9\tx", "_id9|x"},
        {"a  b", "a|b"},
        {"", ""},
        {" \t\r\n\v\f", ""},
    };
    for (const LexCase& test : cases)
        EXPECT_EQ(Lex(test.source), test.tokens) << "source: " << test.source;
}

TEST_F(NLexer, ReturnsWordCount)
{
    const struct
    {
        const char* source;
        // Every blank outside quotes ends a word, even an empty one: two spaces make three words
        // but no token. An unclosed quote keeps its blanks, giving one word.
        int words;
    } cases[] = {{"", 1}, {"a", 1}, {"a b", 2}, {"  ", 3}, {"\"a b\" c", 2}, {"'unclosed a b", 1}};
    for (const auto& test : cases)
    {
        NArray<NString> tokens;
        EXPECT_EQ(Tokenize(NString(test.source), tokens), test.words) << "source: " << test.source;
    }
}

TEST_F(NLexer, EmptiesTokenArrayFirstAndAcceptsSourceFromIt)
{
    NArray<NString> tokens;
    Tokenize(NString("one two three four"), tokens);
    // The source is an element of the array being emptied, so its text must survive the clearing.
    Tokenize(tokens[2], tokens);
    EXPECT_EQ(Join(tokens), "three");
    EXPECT_EQ(tokens.GetMinCapacity(), 0u);
}

TEST_F(NLexer, TableIsSortedLongestFirstAndRebuildReplacesIt)
{
    BuildOperatorTable();
    // SetUp has already built the table once; a rebuild that appended would give 98.
    ASSERT_EQ(gOperatorTable.GetCount(), 49u);
    for (uint32_t i = 1; i < gOperatorTable.GetCount(); ++i)
        EXPECT_GE(gOperatorTable[i - 1].GetByteLength(), gOperatorTable[i].GetByteLength());
    EXPECT_EQ(gOperatorTable[0].GetByteLength(), 3);
    EXPECT_EQ(gOperatorTable[48].GetByteLength(), 1);
}

TEST_F(NLexer, DropsOperatorsWhileTableIsEmpty)
{
    SortOperatorTable(NArray<NString>());
    // The minus survives because it belongs to the number, not to the operator table.
    EXPECT_EQ(Lex("a+b (c) -5 'q'"), "a|b|c|-5|q");
    BuildOperatorTable();
    EXPECT_EQ(Lex("a+b"), "a|+|b");
}

TEST_F(NLexer, TokenizeWordAppends)
{
    NArray<NString> tokens;
    tokens.Add(NString("kept"));
    TokenizeWord(NString("n+=1"), tokens);
    EXPECT_EQ(Join(tokens), "kept|n|+=|1");
}
} // namespace
