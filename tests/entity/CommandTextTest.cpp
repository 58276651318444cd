#include "entity/CommandText.h"

#include "entity/ScriptNesting.h"
#include "tests/entity/ScriptTestFixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
class CommandText : public ScriptTestFixture
{
};

using Words = std::vector<std::string>;

TEST_F(CommandText, RunsTheVerbWithItsWordsAndBothHandles)
{
    ExecuteCommandText(NString("note a 'b c' 3"), NHandle(7), NHandle(9));
    ASSERT_EQ(sRecorded.size(), 1u);
    EXPECT_EQ(sRecorded[0].words, "a b c 3");
    EXPECT_EQ(sRecorded[0].self, NHandle(7));
    EXPECT_EQ(sRecorded[0].other, NHandle(9));
}

TEST_F(CommandText, LinesThatRunNothing)
{
    const struct
    {
        const char* line;
        Words recorded;
    } cases[] = {
        {"NOTE x", {"x"}},      // verbs ignore case
        {"Note", {""}},         // a verb alone
        {"", {}},               // empty
        {"   \t ", {}},         // blanks only
        {"unknownverb x", {}},  // no handler knows it
        {"+ note", {}},         // the operator is the verb
    };
    for (const auto& test : cases)
    {
        sRecorded.clear();
        ExecuteCommandText(NString(test.line), NHandle(), NHandle());
        EXPECT_EQ(RecordedWords(), test.recorded) << "line: " << test.line;
    }
}

TEST_F(CommandText, ALineRunInsideAnotherKeepsTheOuterWords)
{
    ExecuteCommandText(NString("nest outer"), NHandle(), NHandle());
    EXPECT_EQ(RecordedWords(), (Words{"inner", "outer"}));
}

TEST_F(CommandText, DeferredLinesRunAtTheFlushInOrderIncludingLinesDeferredThen)
{
    DeferCommandText(NString("later x"), NHandle(1), NHandle(2));
    DeferCommandText(NString("note y"), NHandle(3), NHandle(4));
    EXPECT_TRUE(sRecorded.empty());
    EXPECT_EQ(gDeferredCommands.GetCount(), 2u);

    FlushDeferredCommands();

    EXPECT_EQ(RecordedWords(), (Words{"y", "x"}));
    EXPECT_EQ(sRecorded[1].self, NHandle(1)); // the deferring line's handles
    EXPECT_EQ(sRecorded[1].other, NHandle(2));
    EXPECT_EQ(gDeferredCommands.GetCount(), 0u);

    sRecorded.clear();
    FlushDeferredCommands();
    EXPECT_TRUE(sRecorded.empty());
}

TEST_F(CommandText, TheQueueKeepsItsOwnCopyOfTheLine)
{
    NString line("note before");
    DeferCommandText(line, NHandle(), NHandle());
    line = "note after";
    FlushDeferredCommands();
    EXPECT_EQ(RecordedWords(), (Words{"before"}));
}

TEST_F(CommandText, ADeferredLineWhoseEntityIsGoneFindsNoEntity)
{
    NEntity* entity = SpawnWith("Gone.ndd", {DataBlock({DatumNode("Count", "Int", "1")})});
    ASSERT_NE(entity, nullptr);
    const NHandle handle = entity->GetHandle();
    DeferCommandText(NString("set Self Count 5"), handle, NHandle());
    DeferCommandText(NString("note after"), handle, NHandle());
    Delete(entity);

    FlushDeferredCommands();

    ASSERT_EQ(sRecorded.size(), 1u);
    EXPECT_EQ(sRecorded[0].self.Get(), nullptr);
}

TEST_F(CommandText, NestingIsBounded)
{
    ExecuteCommandText(NString("again"), NHandle(), NHandle());
    EXPECT_EQ(sAgainCount, kMaxScriptNesting);
    EXPECT_EQ(NScriptNesting::GetDepth(), 0);

    // The bound is on depth, not on the number of lines.
    sAgainCount = 0;
    ExecuteCommandText(NString("again"), NHandle(), NHandle());
    EXPECT_EQ(sAgainCount, kMaxScriptNesting);
}

TEST_F(CommandText, AQueueThatKeepsRefillingItselfEndsTheFlush)
{
    DeferCommandText(NString("loop"), NHandle(), NHandle());
    DeferCommandText(NString("note first"), NHandle(), NHandle());
    FlushDeferredCommands();
    EXPECT_EQ(RecordedWords(), (Words{"first"}));
    // Each run of "loop" queued the next one; the last stays for the next flush.
    ASSERT_EQ(gDeferredCommands.GetCount(), 1u);
    EXPECT_EQ(gDeferredCommands[0].text, "loop");
}

TEST_F(CommandText, ReleaseDropsQueuedLinesUnrun)
{
    DeferCommandText(NString("note dropped"), NHandle(), NHandle());
    ReleaseDeferredCommands();
    EXPECT_EQ(gDeferredCommands.GetCount(), 0u);
    EXPECT_EQ(gDeferredCommands.GetCapacity(), 0u);
    FlushDeferredCommands();
    EXPECT_TRUE(sRecorded.empty());
}
} // namespace
