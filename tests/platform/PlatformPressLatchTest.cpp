#include "platform/PlatformPressLatch.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
// One read of a key: what the event queue reported since the read before
// ('P' a press, 'R' a release), whether the key is down when read, and what
// the read must report ('D' down, '.' up).
struct Read
{
    const char* events;
    bool down;
    char reported;
};

TEST(NPressLatch, EachNotedChangeShowsInOneReadInTheOrderNoted)
{
    struct Row
    {
        const char* what;
        std::vector<Read> reads;
    };
    const Row rows[] = {
        {"a tap between two reads", {{"PR", false, 'D'}, {"", false, '.'}}},
        {"a key held over reads", {{"P", true, 'D'}, {"", true, 'D'}, {"R", false, '.'}}},
        {"two taps in one gap", {{"PRPR", false, 'D'}, {"", false, '.'}, {"", false, 'D'}, {"", false, '.'}}},
        {"three taps in one gap: the third joins the second",
         {{"PRPRPR", false, 'D'}, {"", false, '.'}, {"", false, 'D'}, {"", false, '.'}, {"", false, '.'}}},
        {"down at the last read, let go and pressed again",
         {{"P", true, 'D'}, {"RP", true, '.'}, {"", true, 'D'}, {"", true, 'D'}}},
        // The console closed on a tap whose release came late, and its key
        // tapped twice again at once: both taps show.
        {"down at the last read, let go and tapped twice",
         {{"P", true, 'D'}, {"RPRPR", false, '.'}, {"", false, 'D'}, {"", false, '.'}, {"", false, 'D'},
          {"", false, '.'}}},
        {"down at the last read, let go and tapped three times",
         {{"P", true, 'D'}, {"RPRPRPR", false, '.'}, {"", false, 'D'}, {"", false, '.'}, {"", false, 'D'},
          {"", false, '.'}, {"", false, '.'}}},
        {"presses without releases in between", {{"PPP", false, 'D'}, {"", false, '.'}}},
        {"a state without events", {{"", true, 'D'}, {"", false, '.'}}},
        // A modifier noted again with the key of a chord, let go before the read.
        {"a chord's modifier", {{"P", true, 'D'}, {"PR", false, 'D'}, {"", false, '.'}}},
        {"a chord's modifier pressed in the same gap", {{"PPR", false, 'D'}, {"", false, '.'}}},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.what);
        NPressLatch latch;
        std::string reported;
        std::string expected;
        for (const Read& read : row.reads)
        {
            for (const char* event = read.events; *event; ++event)
            {
                if (*event == 'P')
                    latch.Press(7);
                else
                    latch.Release(7);
            }
            reported += latch.Read(7, read.down) ? 'D' : '.';
            expected += read.reported;
            EXPECT_FALSE(latch.Read(8, false)) << "other keys stay up";
        }
        EXPECT_EQ(reported, expected);
    }
}

// Down at the last read, let go and pressed again many times, and down now:
// two more presses show, and then the key as it is.
TEST(NPressLatch, ManyTapsBetweenTwoReadsShowAsTwo)
{
    NPressLatch latch;
    latch.Press(5);
    std::string reported(1, latch.Read(5, true) ? 'D' : '.');
    for (int tap = 0; tap < 20; ++tap)
    {
        latch.Release(5);
        latch.Press(5);
    }
    for (int read = 0; read < 4; ++read)
        reported += latch.Read(5, true) ? 'D' : '.';
    EXPECT_EQ(reported, "D.D.D");
}

// Return tapped, its press read but not yet its release; then Alt+Return
// tapped whole before the next read. Return's new press shows a read later
// than its last release, and Alt reads down with it there.
TEST(NPressLatch, AChordsModifierReadsDownInTheReadThatShowsTheKeysPress)
{
    constexpr uint32_t kAlt = 1;
    constexpr uint32_t kReturn = 2;
    NPressLatch latch;
    latch.Press(kReturn);
    EXPECT_TRUE(latch.Read(kReturn, true));
    latch.Release(kReturn);
    latch.Press(kAlt);
    latch.Press(kReturn);
    latch.PressWith(kAlt, kReturn);
    latch.Release(kReturn);
    latch.Release(kAlt);
    std::string reads;
    for (int read = 0; read < 4; ++read)
    {
        reads += latch.Read(kAlt, false) ? 'A' : '.';
        reads += latch.Read(kReturn, false) ? 'R' : '.';
        reads += ' ';
    }
    EXPECT_EQ(reads, "A. AR .. .. ");
}

TEST(NPressLatch, ClearForgetsChangesAndOutOfRangeIndicesPassThrough)
{
    NPressLatch latch;
    latch.Press(3);
    latch.Clear();
    EXPECT_FALSE(latch.Read(3, false));
    latch.Press(NPressLatch::kCount);
    EXPECT_FALSE(latch.Read(NPressLatch::kCount, false));
    EXPECT_TRUE(latch.Read(NPressLatch::kCount, true));
}
} // namespace
