#include "platform/PlatformPressLatch.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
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

// What the reads of keys A..Z show for events: "A+" a press of A, "A-" its
// release, "A*3" three taps of it, "A^" A said held with the next press, "|"
// a read. Each read gives the letters it shows down ("." for none) and a
// blank; after the last event, reads are made until there are reads in all.
std::string Shown(const char* events, size_t reads)
{
    NPressLatch latch;
    bool down[26] = {};
    std::string shown;
    size_t made = 0;
    const auto read = [&]() {
        latch.BeginRead();
        std::string keys;
        for (uint32_t key = 0; key < 26; ++key)
        {
            if (latch.Read(key, down[key]))
                keys += static_cast<char>('A' + key);
        }
        shown += (keys.empty() ? std::string(".") : keys) + " ";
        ++made;
    };
    for (const char* at = events; *at; ++at)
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
        if (*at == '*')
        {
            char* end = nullptr;
            for (long tap = std::strtol(at + 1, &end, 10); tap > 0; --tap)
            {
                latch.Press(key);
                latch.Release(key);
            }
            at = end - 1;
            continue;
        }
        down[key] = *at == '+';
        if (down[key])
            latch.Press(key);
        else
            latch.Release(key);
    }
    while (made < reads)
        read();
    return shown;
}

// How many reads the letters of reads (as Shown gives them) are.
size_t CountReads(const std::string& reads)
{
    return static_cast<size_t>(std::count(reads.begin(), reads.end(), ' ')) + 1;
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
        // The reads after the last events show the rest, then the keys as they are.
        EXPECT_EQ(Shown(row.events, CountReads(row.reads)), std::string(row.reads) + " ");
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

std::string Repeat(const std::string& text, uint32_t times)
{
    std::string repeated;
    for (uint32_t i = 0; i < times; ++i)
        repeated += text;
    return repeated;
}

// A bank left unread while more changes came than it keeps forgets them, and
// up to its next read every change of the keys they changed, which read as
// they are; the changes of other keys, and every change after that read, show
// as ever. No key sticks and no release is lost.
TEST(NPressLatch, MoreChangesThanItKeepsAreForgottenWithTheirKeysChangesUpToTheNextRead)
{
    const std::string taps = std::to_string(NPressLatch::kMaxChanges / 2);
    const std::string shownTaps = Repeat("X . ", NPressLatch::kMaxChanges / 2);
    struct Row
    {
        const char* what;
        std::string events;
        std::string reads; // the letters each read shows down, "." for none
    };
    const Row rows[] = {
        {"as many changes as it keeps", "X*" + taps + " |", shownTaps + "."},
        {"one more, the key held", "X*" + taps + " X+ |", "X X"},
        {"one more, then the key tapped again", "X*" + taps + " X+ X- X+ X- |", ". ."},
        {"2000 taps", "X*2000 |", ". ."},
        {"a key held through them", "H+ X*2000 | | H- |", "H H . ."},
        {"a key pressed among them and held", "X*1000 H+ X*1000 | | H- |", "H H . ."},
        {"a key let go among them", "H+ | X*1000 H- X*1000 |", "H . ."},
        {"a key held through them and tapped again", "H+ | X*1000 H- H+ H- H+ X*1000 |", "H . H . H"},
        {"a tap right after them", "X*2000 S+ S- |", "S . ."},
        {"a modifier said held with the press past them", "X*" + taps + " A^ R+ R- |", "R . ."},
        {"more than it keeps, then a key held", "E*513 F+ | F- |", "F . ."},
        {"as many changes as it keeps after the read", "X*2000 | X*" + taps + " |", ". " + shownTaps + "."},
        {"a tap after the read", "X*2000 | X+ X- |", ". X . ."},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.what);
        EXPECT_EQ(Shown(row.events.c_str(), CountReads(row.reads)), row.reads + " ");
    }
}
} // namespace
