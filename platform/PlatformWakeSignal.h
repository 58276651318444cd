#pragma once
// A sleep another thread can end: a worker that sleeps between passes of its
// work sleeps on the signal, and a request to end the worker raises it. The
// sleep under way then ends at once, and every later one returns at once,
// however long it was asked to last. Any thread.

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>

class NWakeSignal
{
public:
    void Raise()
    {
        {
            std::lock_guard<std::mutex> lock(mMutex);
            mRaised = true;
        }
        mRaisedChange.notify_all();
    }

    // Sleeps milliseconds on the monotonic clock, or until the signal is raised.
    void SleepMs(uint32_t milliseconds)
    {
        std::unique_lock<std::mutex> lock(mMutex);
        mRaisedChange.wait_for(lock, std::chrono::milliseconds(milliseconds), [this] { return mRaised; });
    }

private:
    std::mutex mMutex;
    std::condition_variable mRaisedChange;
    bool mRaised = false;
};
