/*
 * Feeds timed key downs and releases to a key-down filter and checks which downs count as presses.
 * A table of event sequences runs through one fresh filter per row, since the filter carries state
 * from one event to the next. A second test takes an index past the filter's table.
 */
#include "platform/PlatformKeyDownFilter.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
// One key event: down (with the event's repeat mark) or up, at a time in
// milliseconds; and for a down, whether it is a press ('P') or the system's
// repeat ('r').
struct Event
{
    bool down;
    bool repeatMark;
    uint32_t time;
    // For a release this is a blank that is never compared.
    char expected;
};

TEST(NKeyDownFilter, ARepeatSoonerThanAnySystemRepeatsIsAPressWhoseReleaseWasLost)
{
    constexpr uint32_t kSoonest = NKeyDownFilter::kSoonestRepeatMs;
    struct Row
    {
        const char* what;
        std::vector<Event> events;
    };
    const Row rows[] = {
        {"two taps, the release between them lost (\"aa\")",
         {{true, false, 1000, 'P'}, {true, true, 1003, 'P'}, {false, false, 1006, ' '}}},
        {"three taps, both releases lost",
         {{true, false, 1000, 'P'}, {true, true, 1004, 'P'}, {true, true, 1008, 'P'}}},
        {"a held key repeating at the system's rate",
         {{true, false, 1000, 'P'},
          {true, true, 1000 + kSoonest, 'r'},
          {true, true, 1000 + kSoonest + 33, 'r'},
          {true, true, 1000 + kSoonest + 66, 'r'},
          {false, false, 2000, ' '},
          {true, false, 2010, 'P'}}},
        {"a repeat soon after the press, then the held key's repeats",
         {{true, false, 1000, 'P'},
          {true, true, 1005, 'P'},
          {true, true, 1005 + kSoonest, 'r'},
          {true, true, 1005 + kSoonest + 30, 'r'}}},
        {"a press marked as none is a press", {{true, false, 1000, 'P'}, {true, false, 1001, 'P'}}},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.what);
        // A filter kept across rows would measure a row's first down against the row before.
        NKeyDownFilter filter;
        std::string seen;
        std::string expected;
        for (const Event& event : row.events)
        {
            if (!event.down)
            {
                filter.Release(4);
                continue;
            }
            seen += filter.IsPress(4, event.repeatMark, event.time) ? 'P' : 'r';
            expected += event.expected;
            // Key 5 is never released, yet each of its downs is a press because none carries the
            // repeat mark.
            EXPECT_TRUE(filter.IsPress(5, false, event.time)) << "other keys are their own";
        }
        EXPECT_EQ(seen, expected);
    }
}

TEST(NKeyDownFilter, KeysBeyondTheTableTakeTheEventsWord)
{
    NKeyDownFilter filter;
    EXPECT_TRUE(filter.IsPress(NKeyDownFilter::kCount, false, 10));
    // One millisecond after a down, a key within the table would get a press, as 1003 after 1000
    // does above; here the mark alone decides.
    EXPECT_FALSE(filter.IsPress(NKeyDownFilter::kCount, true, 11));
    filter.Release(NKeyDownFilter::kCount);
}
} // namespace
