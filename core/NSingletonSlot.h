#pragma once
// Where a process-wide engine object lives: made on first use, deleted by the
// engine teardown, made anew when used again after that. Should two threads
// reach the first use together, one object wins and the other is dropped
// unused, so every caller sees the same object.

#include <atomic>

template <typename T>
class NSingletonSlot
{
public:
    T* Get() const { return mObject.load(std::memory_order_acquire); }

    // The stored object, or the one make() returns, stored in its place.
    template <typename Make>
    T* GetOrCreate(Make make)
    {
        T* object = Get();
        if (object)
            return object;
        T* created = make();
        if (mObject.compare_exchange_strong(object, created, std::memory_order_acq_rel))
            return created;
        delete created;
        return object;
    }

    // Stores object and hands back the one it replaces (the caller deletes it).
    T* Exchange(T* object) { return mObject.exchange(object, std::memory_order_acq_rel); }

    // Empties the slot when it still holds object.
    void ClearIf(T* object) { mObject.compare_exchange_strong(object, nullptr, std::memory_order_acq_rel); }

private:
    std::atomic<T*> mObject = nullptr;
};
