#pragma once
// Where a process-wide engine object lives: made on first use, deleted by the
// engine teardown, made anew when used again after that. Should two threads
// reach the first use together, one object wins and the other is dropped
// unused, so every caller sees the same object. The slot is constant-
// initialised, so static initialisers may use it before any dynamic one runs.

#include <atomic>

template <typename T>
class NSingletonSlot
{
public:
    constexpr NSingletonSlot() = default;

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

    // Engine teardown of a main-thread singleton: deletes the object, then
    // empties the slot, so the object's destructor (and what it calls) still
    // reaches the object being torn down rather than making a new one.
    void Destroy()
    {
        T* object = Get();
        delete object;
        ClearIf(object);
    }

private:
    std::atomic<T*> mObject = nullptr;
};
