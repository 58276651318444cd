/*
 * Checks that the thread registry lists a thread from its creation through CreateThread until its
 * entry function returns, with the main thread registered on first use. Most tests start a Worker,
 * which stores its own view of the registry and then blocks, so the test can inspect a steady
 * count before releasing it. The fixture drops the registry around each test, so a count of 1
 * means the main thread alone.
 */
#include "core/NThreadTagger.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <string>
#include <thread>

namespace
{
class NThreadTaggerTest : public testing::Test
{
protected:
    void SetUp() override { NThreadTagger::DestroyInstance(); }
    void TearDown() override
    {
        // Puts back the real thread functions after a test that replaced them, even if that test
        // stopped at a failed ASSERT.
        PlatformResetThreadApi();
        NThreadTagger::DestroyInstance();
    }

    // Builds the recorded form of a name: "HTTP Thread" with id 7 gives "HTTP Thread [7]".
    static std::string NameOf(const char* name, uint64_t id) { return std::string(name) + " [" + std::to_string(id) + "]"; }

    // Waits, yielding, until every created thread has left the registry.
    static void WaitForCount(uint32_t count)
    {
        // There is no time limit, so pass only a count that is sure to be reached.
        while (NThreadTagger::GetInstance()->GetThreadCount() != count)
            PlatformYield();
    }
};

// A worker that reports what the registry says about it, then waits for the
// test to let it finish.
struct Worker
{
    // The plain fields below need no lock: the worker writes them before setting this flag, and
    // the test reads them only after WaitStarted.
    std::atomic<bool> started = false;
    std::atomic<bool> release = false;
    uint64_t id = 0;
    NHashedString ownName;
    std::string list;

    static int Run(void* data)
    {
        Worker* worker = static_cast<Worker*>(data);
        NThreadTagger* tagger = NThreadTagger::GetInstance();
        worker->id = PlatformCurrentThreadId();
        worker->ownName = tagger->GetCurrentThreadName();
        worker->list = tagger->ListThreads().GetText();
        worker->started = true;
        worker->started.notify_one();
        // Returns at once if release is already true, so a Release that comes before this wait is
        // not lost.
        worker->release.wait(false);
        return 0;
    }

    void WaitStarted() { started.wait(false); }
    void Release()
    {
        release = true;
        release.notify_one();
    }
};
}

TEST_F(NThreadTaggerTest, FirstUseRegistersTheMainThread)
{
    NThreadTagger* tagger = NThreadTagger::GetInstance();
    const std::string main = NameOf("Main Thread", PlatformCurrentThreadId());
    EXPECT_EQ(tagger->GetThreadCount(), 1u);
    EXPECT_EQ(tagger->GetCurrentThreadName(), NHashedString::FromText(main.c_str()));
    EXPECT_STREQ(tagger->ListThreads().GetText(), (main + " (MAIN) (CURRENT)\n").c_str());
    // Unlike the list, the status has no markers and no final newline.
    EXPECT_STREQ(NThreadTagger::StatusText().get(), ("Thread tagger:\n" + main).c_str());
}

TEST_F(NThreadTaggerTest, CreatedThreadIsRegisteredExactlyWhileItsEntryRuns)
{
    NThreadTagger* tagger = NThreadTagger::GetInstance();
    const std::string main = NameOf("Main Thread", PlatformCurrentThreadId());
    const struct
    {
        const char* name;
        const char* recorded;
    } cases[] = {{"Streaming Thread", "Streaming Thread"}, {nullptr, "Unnamed Thread"}};
    for (const auto& c : cases)
    {
        Worker worker;
        ASSERT_NE(tagger->CreateThread(c.name, Worker::Run, &worker), nullptr);
        worker.WaitStarted();
        const std::string name = NameOf(c.recorded, worker.id);
        EXPECT_EQ(tagger->GetThreadCount(), 2u);
        EXPECT_EQ(worker.ownName, NHashedString::FromText(name.c_str()));
        // Seen from the worker: exactly one line each marked main and current.
        const std::string expected = worker.id > PlatformCurrentThreadId()
                                         ? main + " (MAIN)\n" + name + " (CURRENT)\n"
                                         : name + " (CURRENT)\n" + main + " (MAIN)\n";
        // Lines are ordered by thread id, not by creation: with main at 10 and the worker at 7,
        // the worker's line comes first.
        EXPECT_EQ(worker.list, expected);

        worker.Release();
        // The wait also keeps the Worker on this stack frame alive until the thread has stopped
        // using it.
        WaitForCount(1); // the record goes as soon as the entry returns
        EXPECT_EQ(std::string(tagger->ListThreads().GetText()).find(c.recorded), std::string::npos);
    }
}

TEST_F(NThreadTaggerTest, ThreadNotStartedHereIsUnknown)
{
    NThreadTagger* tagger = NThreadTagger::GetInstance();
    NHashedString seen;
    // A std::thread bypasses CreateThread, so the lookup finds no record, and asking for the name
    // must not add one.
    std::thread foreign([&] { seen = tagger->GetCurrentThreadName(); });
    foreign.join();
    EXPECT_EQ(seen, gNullNameId);
    EXPECT_EQ(tagger->GetThreadCount(), 1u);
}

TEST_F(NThreadTaggerTest, LongNamesAreCutToTheirBuffers)
{
    NThreadTagger* tagger = NThreadTagger::GetInstance();
    const std::string longName(100, 'n');
    constexpr int kWorkers = 12; // their names overflow the status text
    // All twelve stay blocked until the status has been read, so every long name is present in it
    // at once.
    Worker workers[kWorkers];
    for (Worker& worker : workers)
    {
        ASSERT_NE(tagger->CreateThread(longName.c_str(), Worker::Run, &worker), nullptr);
        worker.WaitStarted();
        // The last byte of the name buffer holds the terminator.
        EXPECT_EQ(strlen(worker.ownName.GetText()), size_t(NThreadRecord::kNameBytes - 1));
    }
    const auto status = NThreadTagger::StatusText();
    EXPECT_EQ(strlen(status.get()), 511u);
    // Searching backwards from position 0 can match only at the start, so this shows that the
    // heading survives and the cut falls at the end.
    EXPECT_EQ(std::string(status.get()).rfind("Thread tagger:\n", 0), 0u);
    for (Worker& worker : workers)
        worker.Release();
    WaitForCount(1);
}

namespace
{
// Stands in for the platform's thread creation and reports failure without ever running the entry.
PlatformThread* Refuse(const char*, PlatformThreadEntry, void*, uint64_t*)
{
    return nullptr;
}
}

TEST_F(NThreadTaggerTest, RefusedThreadLeavesNoRecord)
{
    NThreadTagger* tagger = NThreadTagger::GetInstance();
    PlatformSetThreadApi({Refuse, nullptr});
    Worker worker;
    EXPECT_EQ(tagger->CreateThread("HTTP Thread", Worker::Run, &worker), nullptr);
    EXPECT_EQ(tagger->GetThreadCount(), 1u);
    EXPECT_FALSE(worker.started);
}

TEST_F(NThreadTaggerTest, TeardownLeavesAStatusAndLetsRunningThreadsEnd)
{
    static Worker worker; // may still be finishing after the test returns
    ASSERT_NE(NThreadTagger::GetInstance()->CreateThread("HTTP Thread", Worker::Run, &worker), nullptr);
    worker.WaitStarted();
    NThreadTagger::DestroyInstance();
    EXPECT_STREQ(NThreadTagger::StatusText().get(), "Thread tagger: Shut down.");

    // The worker ends after the teardown; a new registry never hears of it.
    NThreadTagger* fresh = NThreadTagger::GetInstance();
    // Released only once the new registry exists, so the worker's exit happens while that one is
    // current. The count below must be 1 whether or not the worker has finished by then, so no
    // wait is needed.
    worker.Release();
    EXPECT_EQ(fresh->GetThreadCount(), 1u);
}
