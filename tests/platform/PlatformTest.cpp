#include "platform/Platform.h"
#include "platform/PlatformMutex.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

TEST(PlatformRand, ClassicLinearCongruentialSequence)
{
    // First draws of x = x * 214013 + 2531011 from seed 1, taking bits 16..30.
    PlatformSrand(1);
    const int expected[] = {41, 18467, 6334, 26500, 19169};
    for (int value : expected)
        EXPECT_EQ(PlatformRand(), value);
}

TEST(PlatformRand, StaysWithinFifteenBits)
{
    PlatformSrand(0xDEADBEEF);
    int highest = 0;
    for (int i = 0; i < 100000; ++i)
    {
        const int value = PlatformRand();
        ASSERT_GE(value, 0);
        ASSERT_LE(value, kPlatformRandMax);
        highest = std::max(highest, value);
    }
    EXPECT_GT(highest, 32000);
}

TEST(PlatformRand, SameSeedSameSequence)
{
    PlatformSrand(777);
    const int first = PlatformRand();
    const int second = PlatformRand();
    PlatformSrand(777);
    EXPECT_EQ(PlatformRand(), first);
    EXPECT_EQ(PlatformRand(), second);
}

TEST(PlatformCounter, IsMonotonicInNanoseconds)
{
    EXPECT_EQ(PlatformCounterFrequency(), 1000000000ull);
    uint64_t previous = PlatformCounter();
    for (int i = 0; i < 1000; ++i)
    {
        const uint64_t now = PlatformCounter();
        ASSERT_GE(now, previous);
        previous = now;
    }
}

TEST(PlatformSleepUntil, WakesNoSoonerThanTheReadingAskedFor)
{
    const uint64_t frequency = PlatformCounterFrequency();
    for (const uint64_t ahead : {uint64_t(0), frequency / 1000, frequency / 200})
    {
        const uint64_t until = PlatformCounter() + ahead;
        PlatformSleepUntil(until);
        EXPECT_GE(PlatformCounter(), until) << ahead;
    }
    PlatformSleepUntil(0); // long past: returns at once
}

TEST(NMutex, IsReentrantForItsOwnerAndExcludesOthers)
{
    NMutex mutex;
    NMutexLock outer(mutex);
    NMutexLock inner(mutex); // would deadlock on a plain mutex

    std::atomic<bool> otherGotIn = false;
    std::thread other([&] {
        NMutexLock lock(mutex);
        otherGotIn = true;
    });
    // The other thread cannot finish while we hold the lock twice; release
    // both by leaving the scopes only after checking.
    EXPECT_FALSE(otherGotIn);
    mutex.Unlock();
    mutex.Unlock();
    other.join();
    EXPECT_TRUE(otherGotIn);
    mutex.Lock();
    mutex.Lock(); // rebalance for the scoped locks
}
