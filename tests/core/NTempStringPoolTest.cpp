/*
 * Checks how long a text from FormatTempString stays readable, which depends on the calling
 * thread. Texts formatted on the main thread are counted by the pool and stay until FreeAll, while
 * those from a worker never enter its count and survive its FreeAll. Destroying the pool around
 * each test keeps one test's texts out of the next test's counts.
 */
#include "core/NTempStringPool.h"

#include "core/TextFormat.h"

#include <gtest/gtest.h>

#include <future>
#include <string>
#include <thread>

namespace
{
// Starts each test from an empty pool owned by this (the main) thread.
class NTempStringPoolTest : public ::testing::Test
{
protected:
    void SetUp() override { NTempStringPool::DestroyInstance(); }
    void TearDown() override { NTempStringPool::DestroyInstance(); }
};
} // namespace

TEST_F(NTempStringPoolTest, TextsStayReadableUntilFreeAll)
{
    NTempStringPool* pool = NTempStringPool::GetInstance();
    const char* first = FormatTempString("first %d", 1);
    const char* second = FormatTempString("second %d", 2);
    EXPECT_NE(first, second);
    EXPECT_STREQ("first 1", first);
    EXPECT_STREQ("second 2", second);
    EXPECT_EQ(2u, pool->GetCount());

    pool->FreeAll();
    EXPECT_EQ(0u, pool->GetCount());
    pool->FreeAll(); // an empty pool only takes the lock
    EXPECT_EQ(0u, pool->GetCount());
}

TEST_F(NTempStringPoolTest, ManyTextsInOneFrameAreAllKept)
{
    NTempStringPool* pool = NTempStringPool::GetInstance();
    // Only the pointers are kept, and the texts are compared after all 100 calls, so a pool that
    // moved or reused earlier texts while growing would fail here.
    const char* texts[100];
    for (int i = 0; i < 100; ++i)
    {
        texts[i] = FormatTempString("%03d", i);
    }
    EXPECT_EQ(100u, pool->GetCount());
    EXPECT_STREQ("000", texts[0]);
    EXPECT_STREQ("099", texts[99]);
    pool->FreeAll();
    EXPECT_EQ(0u, pool->GetCount());
}

TEST_F(NTempStringPoolTest, WorkerTextsOutliveTheFramePoolsFreeAll)
{
    NTempStringPool* pool = NTempStringPool::GetInstance();
    // The two promises fix the order: the text exists before FreeAll runs, and the worker reads it
    // only afterwards.
    std::promise<void> formatted;
    std::promise<void> freed;
    std::future<void> freedSignal = freed.get_future();
    std::string seen;
    std::thread worker([&] {
        const char* text = FormatTempString("request %d failed", 42);
        formatted.set_value();
        freedSignal.wait();
        seen = text; // still owned by this thread, not by the frame pool
    });
    formatted.get_future().wait();
    EXPECT_EQ(0u, pool->GetCount());
    pool->FreeAll();
    freed.set_value();
    worker.join();
    EXPECT_EQ("request 42 failed", seen);
}

TEST_F(NTempStringPoolTest, AWorkerKeepsItsNewestTexts)
{
    std::string oldestKept;
    std::string newest;
    std::thread worker([&] {
        // With N texts kept, 2N calls push out the first N, so only indices N to 2N-1 may still be
        // read.
        const char* texts[NTempStringPool::kWorkerKeptTexts * 2];
        for (int i = 0; i < NTempStringPool::kWorkerKeptTexts * 2; ++i)
        {
            texts[i] = FormatTempString("text %d", i);
        }
        oldestKept = texts[NTempStringPool::kWorkerKeptTexts];
        newest = texts[NTempStringPool::kWorkerKeptTexts * 2 - 1];
    });
    worker.join();
    EXPECT_EQ("text " + std::to_string(NTempStringPool::kWorkerKeptTexts), oldestKept);
    EXPECT_EQ("text " + std::to_string(NTempStringPool::kWorkerKeptTexts * 2 - 1), newest);
    EXPECT_EQ(0u, NTempStringPool::GetInstance()->GetCount());
}
