#pragma once
// NDelegateList<R(Args...)>: the engine's callback list. Bare function
// pointers (no bound object: a callback gets what it needs through its
// arguments or globals) are called in the order they were added, all with the
// same arguments. Result lists return bool; notification lists return void.
//
// An invocation reads the count and the storage again before each entry, so a
// callback that adds to its own list has its new entry called in the same
// invocation, and one that empties the list ends the invocation after itself.
// Null entries are skipped. Single delegates are never removed: a list changes
// only by Add, Set and its owner's destruction. Main thread only.

#include "core/NArray.h"

#include <cstdint>
#include <type_traits>

template <typename Signature>
class NDelegateList;

template <typename R, typename... Args>
class NDelegateList<R(Args...)>
{
public:
    using Function = R (*)(Args...);

    void Add(Function function) { mEntries.Add(function); }
    // The list holds exactly this function afterwards.
    void Set(Function function)
    {
        mEntries.RemoveAll();
        mEntries.Add(function);
    }

    // Calls the entries and returns the last result; the default result when
    // nothing is called.
    bool InvokeUntilResult(Args... args) requires std::is_same_v<R, bool>;
    void InvokeVoid(Args... args);

    uint32_t GetCount() const { return mEntries.GetCount(); }
    Function operator[](uint32_t index) const { return mEntries[index]; }

    // Both default to false, which makes every invocation call every entry.
    void SetDefaultResult(bool result) { mDefaultResult = result; }
    // When set, InvokeUntilResult stops once a result differs from the
    // default result, and InvokeVoid calls nothing.
    void SetStopFlag(bool stop) { mStopFlag = stop; }

private:
    NArray<Function> mEntries; // fresh slots are null
    bool mDefaultResult = false;
    bool mStopFlag = false;
};

template <typename R, typename... Args>
bool NDelegateList<R(Args...)>::InvokeUntilResult(Args... args) requires std::is_same_v<R, bool>
{
    bool result = mDefaultResult;
    for (uint32_t i = 0; i < mEntries.GetCount(); ++i)
    {
        if (mStopFlag && result != mDefaultResult)
            break;
        if (Function function = mEntries[i])
            result = function(args...);
    }
    return result;
}

template <typename R, typename... Args>
void NDelegateList<R(Args...)>::InvokeVoid(Args... args)
{
    for (uint32_t i = 0; i < mEntries.GetCount(); ++i)
    {
        if (mStopFlag)
            break;
        if (Function function = mEntries[i])
            function(args...);
    }
}
