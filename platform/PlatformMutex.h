#pragma once
// The engine's lock: re-entrant for its owner and taken with an infinite wait,
// so a path that logs while already holding the log's lock cannot deadlock.

#include <mutex>

class NMutex
{
public:
    void Lock() { mMutex.lock(); }
    void Unlock() { mMutex.unlock(); }

private:
    std::recursive_mutex mMutex;
};

// Holds an NMutex for the lifetime of the scope.
class NMutexLock
{
public:
    explicit NMutexLock(NMutex& mutex) : mMutex(mutex) { mMutex.Lock(); }
    ~NMutexLock() { mMutex.Unlock(); }
    NMutexLock(const NMutexLock&) = delete;
    NMutexLock& operator=(const NMutexLock&) = delete;

private:
    NMutex& mMutex;
};
