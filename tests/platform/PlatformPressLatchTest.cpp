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
        {"three taps in one gap",
         {{"PRPRPR", false, 'D'}, {"", false, '.'}, {"", false, 'D'}, {"", false, '.'}, {"", false, 'D'},
          {"", false, '.'}, {"", false, '.'}}},
        {"down at the last read, let go and pressed again",
         {{"P", true, 'D'}, {"RP", true, '.'}, {"", true, 'D'}, {"", true, 'D'}}},
        {"down at the last read, let go and tapped twice",
         {{"P", true, 'D'}, {"RPRPR", false, '.'}, {"", false, 'D'}, {"", false, '.'}, {"", false, 'D'},
          {"", false, '.'}, {"", false, '.'}}},
        {"presses without releases in between", {{"PPP", false, 'D'}, {"", false, '.'}}},
        {"a state without events", {{"", true, 'D'}, {"", false, '.'}}},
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
            latch.BeginRead();
            reported += latch.Read(7, read.down) ? 'D' : '.';
            expected += read.reported;
            EXPECT_FALSE(latch.Read(8, false)) << "other keys stay up";
        }
        EXPECT_EQ(reported, expected);
    }
}

// Down at the last read, let go and pressed again many times, and down now:
// each press shows, then the key as it is.
TEST(NPressLatch, EveryTapBetweenTwoReadsShows)
{
    NPressLatch latch;
    latch.Press(5);
    latch.BeginRead();
    std::string reported(1, latch.Read(5, true) ? 'D' : '.');
    for (int tap = 0; tap < 20; ++tap)
    {
        latch.Release(5);
        latch.Press(5);
    }
    for (int read = 0; read < 41; ++read)
    {
        latch.BeginRead();
        reported += latch.Read(5, true) ? 'D' : '.';
    }
    std::string expected = "D";
    for (int tap = 0; tap < 20; ++tap)
        expected += ".D";
    EXPECT_EQ(reported, expected + "D");
}

// Changes of several keys noted between two reads: each read shows the next
// of them in their order, up to one that would change a key shown changing
// already, or let a key go after a press; a key's press shows with the keys
// that were down as it went down. A modifier the system says is held with a
// press, noted up (its release came ahead of the press, or its press never
// came), reads down in the read that shows that press, and as it is
// afterwards; its own press comes with it held and leaves it down.
TEST(NPressLatch, TheReadsShowTheKeysChangesInTheirOrder)
{
    // Keys by letter; "A+" a press of A, "A-" its release, "A^" A said held
    // with the next press, "|" a read.
    struct Row
    {
        const char* what;
        const char* events;
        const char* reads; // the letters each read shows down, "." for none
    };
    const Row rows[] = {
        {"Alt+Enter three times, then Return", "A+ R+ R- A- A+ R+ R- A- A+ R+ R- A- R+ R- |",
         "AR . AR . AR . R . ."},
        {"Down, Down and Return", "D+ D- D+ D- R+ R- |", "D . D R . ."},
        {"a chord let go Alt first", "A+ R+ A- R- |", "AR . ."},
        {"Alt down at the read before, Return tapped and Alt let go", "A+ | R+ A- R- |", "A AR . ."},
        {"keys going down together", "A+ B+ |", "AB AB"},
        {"Return, then Alt+Enter", "R+ R- A+ R+ R- A- |", "R A AR . ."},
        {"Alt held with Return, its release come first", "A+ A- A^ R+ R- |", "A . AR . ."},
        {"Alt held with Return, its press never come", "A^ R+ R- |", "AR . ."},
        {"Alt's own press", "A^ A+ |", "A A"},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.what);
        NPressLatch latch;
        bool down[26] = {};
        std::string shown;
        const auto read = [&]() {
            latch.BeginRead();
            std::string keys;
            for (uint32_t key = 0; key < 26; ++key)
            {
                if (latch.Read(key, down[key]))
                    keys += static_cast<char>('A' + key);
            }
            shown += (keys.empty() ? std::string(".") : keys) + " ";
        };
        for (const char* at = row.events; *at; ++at)
        {
            if (*at == '|')
                read();
            if (*at < 'A' || *at > 'Z')
                continue;
            const uint32_t key = static_cast<uint32_t>(*at - 'A');
            ++at;
            if (*at == '^')
            {
                latch.PressModifier(key);
                continue;
            }
            down[key] = *at == '+';
            if (down[key])
                latch.Press(key);
            else
                latch.Release(key);
        }
        // The reads after the last events show the rest, then the keys as they are.
        while (shown.size() < std::string(row.reads).size() + 1)
            read();
        EXPECT_EQ(shown, std::string(row.reads) + " ");
    }
}

TEST(NPressLatch, ClearForgetsChangesAndOutOfRangeIndicesPassThrough)
{
    NPressLatch latch;
    latch.Press(3);
    latch.Clear();
    latch.BeginRead();
    EXPECT_FALSE(latch.Read(3, false));
    latch.Press(NPressLatch::kCount);
    latch.BeginRead();
    EXPECT_FALSE(latch.Read(NPressLatch::kCount, false));
    EXPECT_TRUE(latch.Read(NPressLatch::kCount, true));
}

// A bank left unread while more changes came than it keeps forgets them:
// its reads report the keys as they are.
TEST(NPressLatch, MoreChangesThanItKeepsReadAsTheKeysAre)
{
    NPressLatch latch;
    for (uint32_t tap = 0; tap <= NPressLatch::kMaxChanges / 2; ++tap)
    {
        latch.Press(4);
        latch.Release(4);
    }
    latch.Press(6);
    latch.BeginRead();
    EXPECT_FALSE(latch.Read(4, false));
    EXPECT_TRUE(latch.Read(6, true));
    latch.Release(6);
    latch.BeginRead();
    EXPECT_FALSE(latch.Read(6, false));
}
} // namespace
