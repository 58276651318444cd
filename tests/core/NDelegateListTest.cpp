/*
 * Checks which callbacks a delegate list calls, in what order, and which result it returns, also
 * when a callback changes the list while it runs. Each callback appends a mark to gCalls, so one
 * string comparison shows calls, order and arguments. Callbacks that modify their own list reach
 * it through global pointers, which the fixture sets before each test and clears afterwards.
 */
#include "core/NDelegateList.h"

#include <gtest/gtest.h>

#include <string>

namespace
{

using ResultList = NDelegateList<bool(int, int, int, int, int)>;
using NotifyList = NDelegateList<void(const char*)>;

// Callbacks are bare functions, so they report through these.
std::string gCalls;
// Valid only while a fixture object is alive; the callbacks that use these pointers do not check
// for null.
ResultList* gResultList = nullptr;
NotifyList* gNotifyList = nullptr;

bool ReturnTrue(int a1, int, int, int, int a5)
{
    // Invoked with 1 to 5 this leaves \"t15\" and ReturnFalse leaves \"f234\", so together they
    // confirm that all five arguments arrive in order.
    gCalls += "t" + std::to_string(a1) + std::to_string(a5);
    return true;
}

bool ReturnFalse(int, int a2, int a3, int a4, int)
{
    gCalls += "f" + std::to_string(a2) + std::to_string(a3) + std::to_string(a4);
    return false;
}

bool AddTrueToOwnList(int, int, int, int, int)
{
    gCalls += "a";
    gResultList->Add(ReturnTrue);
    return false;
}

bool SetOwnListToFalse(int, int, int, int, int)
{
    gCalls += "s";
    gResultList->Set(ReturnFalse);
    return false;
}

void Note(const char* text)
{
    gCalls += text;
}

void NoteThenAdd(const char* text)
{
    gCalls += text;
    gNotifyList->Add(Note);
}

class NDelegateListTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The log is global, so marks from an earlier test would otherwise remain in it.
        gCalls.clear();
        gResultList = &mResults;
        gNotifyList = &mNotes;
    }
    void TearDown() override
    {
        gResultList = nullptr;
        gNotifyList = nullptr;
    }

    bool Invoke() { return mResults.InvokeUntilResult(1, 2, 3, 4, 5); }

    ResultList mResults;
    NotifyList mNotes;
};

} // namespace

TEST_F(NDelegateListTest, EmptyResultListReturnsFalseAndCallsNothing)
{
    EXPECT_FALSE(Invoke());
    mNotes.InvokeVoid("x");
    EXPECT_EQ(gCalls, "");
}

TEST_F(NDelegateListTest, CallsEntriesInOrderSkippingNullsAndReturnsTheLastResult)
{
    struct Case
    {
        ResultList::Function entries[4];
        const char* expectedCalls;
        bool expectedResult;
    };
    // Null entries are skipped and do not affect the result, which comes from the last function
    // called. A list of nothing but nulls gives the default, false.
    const Case cases[] = {
        {{nullptr, ReturnFalse, nullptr, ReturnTrue}, "f234t15", true},
        {{ReturnTrue, nullptr, ReturnFalse, nullptr}, "t15f234", false},
        {{nullptr, nullptr, nullptr, nullptr}, "", false},
    };
    for (const Case& c : cases)
    {
        ResultList list;
        for (ResultList::Function entry : c.entries)
            list.Add(entry);
        gCalls.clear();
        EXPECT_EQ(list.InvokeUntilResult(1, 2, 3, 4, 5), c.expectedResult) << c.expectedCalls;
        EXPECT_EQ(gCalls, c.expectedCalls);
    }
}

TEST_F(NDelegateListTest, SetLeavesOnlyTheGivenFunction)
{
    mResults.Add(ReturnTrue);
    mResults.Add(ReturnTrue);
    mResults.Set(ReturnFalse);
    EXPECT_EQ(mResults.GetCount(), 1u);
    EXPECT_EQ(mResults[0], ReturnFalse);
    EXPECT_FALSE(Invoke());
    EXPECT_EQ(gCalls, "f234");
}

TEST_F(NDelegateListTest, EntryAddedDuringAnInvocationRunsInTheSameInvocation)
{
    mResults.Add(AddTrueToOwnList);
    mResults.Add(ReturnFalse);
    // The count is looked at again as the call proceeds. AddTrueToOwnList appends a third entry,
    // which runs after ReturnFalse and supplies the final true.
    EXPECT_TRUE(Invoke());
    EXPECT_EQ(gCalls, "af234t15");
    EXPECT_EQ(mResults.GetCount(), 3u);

    mNotes.Add(NoteThenAdd);
    mNotes.Add(Note);
    gCalls.clear();
    // The marks come from NoteThenAdd, the original Note and the Note just added, in that order.
    mNotes.InvokeVoid("n");
    EXPECT_EQ(gCalls, "nnn");
}

TEST_F(NDelegateListTest, EmptyingTheListEndsTheInvocationAfterTheCaller)
{
    // The entry Set puts at index 0 is passed over, as is everything after
    // the caller.
    mResults.Add(ReturnTrue);
    mResults.Add(SetOwnListToFalse);
    mResults.Add(ReturnTrue);
    // Set runs from index 1 and leaves one entry, so the next index, 2, is past the end. The
    // result is the false returned by the caller itself; ReturnFalse never runs, as the missing
    // \"f234\" shows.
    EXPECT_FALSE(Invoke());
    EXPECT_EQ(gCalls, "t15s");
    EXPECT_EQ(mResults.GetCount(), 1u);
}

TEST_F(NDelegateListTest, StopFlagEndsAtTheFirstResultThatDiffersFromTheDefault)
{
    mResults.Add(ReturnFalse);
    mResults.Add(ReturnTrue);
    mResults.Add(ReturnFalse);
    mResults.SetStopFlag(true);
    // The default is false, so ReturnFalse does not stop the walk, but ReturnTrue does and the
    // third entry is not reached.
    EXPECT_TRUE(Invoke());
    EXPECT_EQ(gCalls, "f234t15");

    // With the default turned to true, the first entry already differs and ends the walk.
    mResults.SetDefaultResult(true);
    gCalls.clear();
    EXPECT_FALSE(Invoke());
    EXPECT_EQ(gCalls, "f234");

    mNotes.Add(Note);
    // A void list has no result to compare; with the stop flag set it calls nothing at all.
    mNotes.SetStopFlag(true);
    gCalls.clear();
    mNotes.InvokeVoid("n");
    EXPECT_EQ(gCalls, "");
}

TEST_F(NDelegateListTest, DefaultResultAnswersAnEmptyList)
{
    mResults.SetDefaultResult(true);
    EXPECT_TRUE(Invoke());
    // A null entry makes the list non-empty but yields no result, so the default still stands.
    mResults.Add(nullptr);
    EXPECT_TRUE(Invoke());
    EXPECT_EQ(gCalls, "");
}
