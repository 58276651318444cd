// A death test's statement runs in the test program started afresh, with
// the threads its test starts, never in a fork that has lost them: a lock a
// thread held at a fork (SDL's audio thread's, the drawing library's) would
// stay taken in the child for good.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <mutex>
#include <thread>

TEST(DeathTests, RunInTheTestProgramStartedAfreshNotInAForkBesideItsThreads)
{
    std::timed_mutex lock;
    std::atomic<bool> held = false;
    std::atomic<bool> letGo = false;
    std::thread holder([&] {
        const std::lock_guard<std::timed_mutex> holding(lock);
        held = true;
        while (!letGo)
            std::this_thread::yield();
    });
    while (!held)
        std::this_thread::yield();
    // The bound only turns a child that would wait for good into a failure.
    EXPECT_EXIT(
        {
            letGo = true;
            std::exit(lock.try_lock_for(std::chrono::seconds(60)) ? 0 : 1);
        },
        testing::ExitedWithCode(0), "");
    letGo = true;
    holder.join();
}
