#include "platform/PlatformPressLatch.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
// One read of a key: the presses the event queue reported since the read
// before, whether the key is down when read, and what the read must report.
struct Read
{
    int presses;
    bool down;
    bool reported;
};

TEST(NPressLatch, APressShowsDownInTheNextReadOnly)
{
    struct Row
    {
        const char* what;
        std::vector<Read> reads;
    };
    const Row rows[] = {
        {"a tap between two reads", {{1, false, true}, {0, false, false}}},
        {"a key held over reads", {{1, true, true}, {0, true, true}, {0, false, false}}},
        {"three taps in one gap", {{3, false, true}, {0, false, false}}},
        {"a state without events", {{0, true, true}, {0, false, false}}},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.what);
        NPressLatch latch;
        std::string reported;
        std::string expected;
        for (const Read& read : row.reads)
        {
            for (int i = 0; i < read.presses; ++i)
                latch.Press(7);
            reported += latch.Read(7, read.down) ? 'D' : '.';
            expected += read.reported ? 'D' : '.';
            EXPECT_FALSE(latch.Read(8, false)) << "other keys stay up";
        }
        EXPECT_EQ(reported, expected);
    }
}

TEST(NPressLatch, ClearForgetsPressesAndOutOfRangeIndicesPassThrough)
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
