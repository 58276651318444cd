/*
 * Checks thread creation and thread ids, first with the default functions and then with installed
 * replacements. The created threads run RecordOwnId, which stores the id it sees in a ThreadProbe
 * and then raises its flag; the test waits for that flag before comparing ids.
 */
#include "platform/Platform.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <atomic>

namespace
{
struct ThreadProbe
{
    std::atomic<uint64_t> seenId = 0;
    std::atomic<bool> done = false;
};

int RecordOwnId(void* data)
{
    ThreadProbe* probe = static_cast<ThreadProbe*>(data);
    probe->seenId = PlatformCurrentThreadId();
    // Set after seenId, so whoever sees the flag also sees the id.
    probe->done = true;
    probe->done.notify_one();
    return 7;
}

void WaitUntilDone(ThreadProbe& probe)
{
    // Returns at once if the thread has already finished, so it doesn't matter which side gets
    // here first.
    probe.done.wait(false);
}
}

TEST(PlatformThread, MainThreadIdIsTheProcessId)
{
    // On Linux the first thread's kernel id equals the process id.
    EXPECT_EQ(PlatformCurrentThreadId(), uint64_t(getpid()));
}

TEST(PlatformThread, CreatedThreadRunsEntryAndReportsTheIdItSees)
{
    ThreadProbe probe;
    uint64_t reportedId = 0;
    PlatformThread* thread = PlatformCreateThread("Probe Thread", RecordOwnId, &probe, &reportedId);
    // Stops the test here, because without a thread the wait below would never end.
    ASSERT_NE(thread, nullptr);
    WaitUntilDone(probe);
    // The id is known as soon as creation returns, and matches the thread's own view.
    EXPECT_NE(reportedId, 0u);
    EXPECT_EQ(reportedId, probe.seenId.load());
    EXPECT_NE(reportedId, PlatformCurrentThreadId());
}

TEST(PlatformThread, LongNamesAndNullNamesAreAccepted)
{
    for (const char* name : {static_cast<const char*>(nullptr), "A thread name far longer than the kernel keeps"})
    {
        ThreadProbe probe;
        uint64_t id = 0;
        ASSERT_NE(PlatformCreateThread(name, RecordOwnId, &probe, &id), nullptr);
        WaitUntilDone(probe);
        EXPECT_EQ(id, probe.seenId.load());
    }
}

namespace
{
int gFakeCreations = 0;

// Runs the entry on the caller's thread before returning, so the test using it needs no wait.
PlatformThread* RunInline(const char*, PlatformThreadEntry entry, void* data, uint64_t* outId)
{
    ++gFakeCreations;
    *outId = 4242;
    entry(data);
    static int token;
    // Only a non-null handle is needed; the address of a static serves as one.
    return reinterpret_cast<PlatformThread*>(&token);
}

uint64_t FakeId()
{
    return 4242;
}
}

TEST(PlatformThread, InstalledApiReplacesTheDefaultsUntilReset)
{
    gFakeCreations = 0;
    PlatformSetThreadApi({RunInline, FakeId});
    ThreadProbe probe;
    uint64_t id = 0;
    EXPECT_NE(PlatformCreateThread("Inline", RecordOwnId, &probe, &id), nullptr);
    EXPECT_EQ(gFakeCreations, 1);
    EXPECT_EQ(id, 4242u);
    // RecordOwnId asked for its id through the installed FakeId.
    EXPECT_EQ(probe.seenId.load(), 4242u);

    // Without this, later tests in the process would still get the fake thread functions.
    PlatformResetThreadApi();
    EXPECT_EQ(PlatformCurrentThreadId(), uint64_t(getpid()));
}
