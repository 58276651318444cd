/*
 * Runs script lines at once through ExecuteCommandText, or later through DeferCommandText and
 * FlushDeferredCommands, and checks what the fixture's verbs recorded. A flush takes lines in
 * queue order, including those added while it runs. Three limits keep runaway scripts finite:
 * nesting depth, lines per run, and the size of the deferred queue. The fixture's counters and
 * record list carry over from one line to the next, so a test resets them before it measures
 * again.
 */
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
    // An expected {""} means the verb ran and recorded an empty text, whereas {} means nothing was
    // recorded at all.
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
    // The nested line finishes first, and the outer one records its own word afterwards. If both
    // split their words into one shared buffer, the outer word would be lost.
    EXPECT_EQ(RecordedWords(), (Words{"inner", "outer"}));
}

TEST_F(CommandText, DeferredLinesRunAtTheFlushInOrderIncludingLinesDeferredThen)
{
    DeferCommandText(NString("later x"), NHandle(1), NHandle(2));
    DeferCommandText(NString("note y"), NHandle(3), NHandle(4));
    EXPECT_TRUE(sRecorded.empty());
    EXPECT_EQ(gDeferredCommands.GetCount(), 2u);

    FlushDeferredCommands();

    // The flush runs "later x", which queues a new line behind "note y"; that line then runs in
    // the same flush, so y comes before x.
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
    // Taken while the entity is alive, because the pointer must not be used after Delete. The
    // queued lines hold this handle, which resolves to null by the time they run.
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

TEST_F(CommandText, BranchingRunsEndWithinTheirBudget)
{
    // Two "fork" lines per level: without a budget some 2^64 lines.
    ExecuteCommandText(NString("fork"), NHandle(), NHandle());
    EXPECT_EQ(sForkCount, kMaxScriptLinesPerRun);
    // The depth has to unwind even when a run is cut short, or later lines would start with less
    // nesting left.
    EXPECT_EQ(NScriptNesting::GetDepth(), 0);
    EXPECT_NE(LogText().find("Script run stopped after 100000 lines"), std::string::npos);

    // Every top-level line starts a new budget.
    sForkCount = 0;
    ExecuteCommandText(NString("fork"), NHandle(), NHandle());
    EXPECT_EQ(sForkCount, kMaxScriptLinesPerRun);
    ExecuteCommandText(NString("note after"), NHandle(), NHandle());
    EXPECT_EQ(RecordedWords(), (Words{"after"}));

    // A flush is one run: its lines share the budget.
    sForkCount = 0;
    // The first fork uses up the budget alone, so the count stays at one budget instead of three,
    // and the other lines do not wait for the next flush.
    for (int i = 0; i < 3; ++i)
        DeferCommandText(NString("fork"), NHandle(), NHandle());
    FlushDeferredCommands();
    EXPECT_EQ(sForkCount, kMaxScriptLinesPerRun);
    EXPECT_EQ(gDeferredCommands.GetCount(), 0u);
}

TEST_F(CommandText, AQueueThatKeepsRefillingItselfIsBoundedAndDropsTheRest)
{
    DeferCommandText(NString("loop"), NHandle(), NHandle());
    DeferCommandText(NString("note first"), NHandle(), NHandle());
    FlushDeferredCommands();
    EXPECT_EQ(RecordedWords(), (Words{"first"}));
    EXPECT_EQ(gDeferredCommands.GetCount(), 0u);
    // The queue's limit of 65536 is reached before the budget of 100000 lines, so it is the one
    // that ends this flush. The line still waiting is dropped.
    EXPECT_NE(LogText().find("Dropped 1 deferred script lines: the queue holds at most 65536."), std::string::npos);

    // Each line deferring itself twice: the queue never grows past its bound
    // and nothing is left for the next flush.
    DeferCommandText(NString("twice"), NHandle(), NHandle());
    FlushDeferredCommands();
    // Each line run takes one from the queue and adds two, yet the total run equals the queue's
    // limit: the limit covers the whole flush, not just the lines waiting at one moment.
    EXPECT_EQ(sTwiceCount, kMaxDeferredCommands);
    EXPECT_EQ(gDeferredCommands.GetCount(), 0u);
    EXPECT_LE(gDeferredCommands.GetCapacity(), kMaxDeferredCommands);
    // Queued lines run at the next flush as ever.
    sRecorded.clear();
    DeferCommandText(NString("note again"), NHandle(), NHandle());
    FlushDeferredCommands();
    EXPECT_EQ(RecordedWords(), (Words{"again"}));
}

TEST_F(CommandText, ReleaseDropsQueuedLinesUnrun)
{
    DeferCommandText(NString("note dropped"), NHandle(), NHandle());
    ReleaseDeferredCommands();
    EXPECT_EQ(gDeferredCommands.GetCount(), 0u);
    // Release gives back the storage as well as the lines, and a flush afterwards has to cope with
    // that.
    EXPECT_EQ(gDeferredCommands.GetCapacity(), 0u);
    FlushDeferredCommands();
    EXPECT_TRUE(sRecorded.empty());
}
} // namespace
