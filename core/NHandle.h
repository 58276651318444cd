#pragma once
// A reference to an object with a type id that may outlive the object. The
// number is looked up in the handle registry (NHandleMgr) on every use, so a
// handle to a destroyed object resolves to null instead of dangling. Number 0
// is the null handle. Handles are plain values: copying or destroying one never
// touches the registry. Main thread only.

#include <compare>
#include <cstdint>

class NRTTIBase;

class NHandle
{
public:
    constexpr NHandle() = default; // the null handle
    constexpr explicit NHandle(uint32_t number) : mNumber(number) {}

    // The live object holding this number, or null. Test its class with
    // DynamicCast<T> before using it as a particular class.
    NRTTIBase* Get() const;

    constexpr uint32_t GetNumber() const { return mNumber; }
    constexpr bool IsNull() const { return mNumber == 0; }

    // Maps keyed by handles order them as unsigned 32-bit numbers.
    friend constexpr auto operator<=>(NHandle, NHandle) = default;

private:
    uint32_t mNumber = 0;
};
