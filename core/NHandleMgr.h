#pragma once
// The handle registry: maps each handle number to the live object holding it.
// Every NRTTIBase takes a number at construction and gives it back at
// destruction. A number can also follow a GUID (the lasting identity of an
// entity): when such an entity is deleted its number is reserved under the
// GUID, and the next entity created with that GUID claims it, so handles kept
// by others, or read back from saved state, resolve to the new entity.
//
// Numbers come from one counter that starts at 1 and only grows; registration
// and reservation share it, so a new number is never given out twice. The
// live objects stand in pages of 256 numbers, found by the number's upper
// bits: registering, releasing and resolving a number cost the same however
// many objects live, and the objects one spawn makes, numbered in a row,
// share a page. A page goes back to the block pool when its last object does.
//
// Main thread only: the registry has no lock. It is created on first use and
// deleted by the engine teardown (DestroyInstance).

#include "core/BlockPool.h"
#include "core/NArray.h"
#include "core/NHandle.h"
#include "core/NTreeMap.h"

#include <cstddef>
#include <cstdint>

class NRTTIBase;

class NHandleMgr
{
public:
    // "No GUID" as GetReservedGuid answers it: all 32 bits set.
    static constexpr uint32_t kNoGuid = 0xFFFFFFFFu;

    // The registry, created with empty maps when it does not exist.
    static NHandleMgr* GetInstance();
    // The registry if it exists, without creating it.
    static NHandleMgr* FindInstance();
    // Engine teardown. Objects destroyed later leave nothing behind and do not
    // bring the registry back.
    static void DestroyInstance();

    NHandleMgr() = default;
    ~NHandleMgr();
    NHandleMgr(const NHandleMgr&) = delete;
    NHandleMgr& operator=(const NHandleMgr&) = delete;

    // Stores the object under the next number.
    NHandle Register(NRTTIBase* object);
    // Removes the number; an unknown number changes nothing.
    void Unregister(NHandle handle);
    // The registered object, or null. Never adds an entry.
    NRTTIBase* GetObject(uint32_t number) const;

    // Reserves a number for a GUID (a fresh one when number is 0). Returns the
    // null handle, keeping the first reservation, when the GUID has one.
    NHandle ReserveHandle(uint32_t guid, uint32_t number);
    // Moves the object onto the number reserved for the GUID, if any; its
    // construction number then resolves to nothing.
    void ClaimReservedHandle(NRTTIBase* object, uint32_t guid);
    // The GUID a number is reserved for, or kNoGuid.
    uint32_t GetReservedGuid(uint32_t number) const;
    // The number reserved for the GUID, reserving a fresh one when there is none.
    NHandle GetHandleForGuid(uint32_t guid);

private:
    friend class NRTTIBase;

    // Removes the object's entry, unless its number already names another object.
    void Release(NRTTIBase* object);

    // The live objects of 256 numbers in a row. Pages come and go as
    // objects do: they come from the block pool.
    struct Page
    {
        static constexpr uint32_t kBits = 8;
        static void* operator new(std::size_t size) { return AllocateBlock(size, alignof(Page)); }
        static void operator delete(void* page, std::size_t size) { FreeBlock(page, size, alignof(Page)); }

        NRTTIBase* mObjects[1u << kBits] = {};
        uint32_t mLive = 0; // entries that are not null
    };
    void SetObject(uint32_t number, NRTTIBase* object);
    void EraseObject(uint32_t number);

    NArray<Page*> mPages;                         // handle number >> Page::kBits -> its page, or null
    NTreeMap<uint32_t, uint32_t> mReservedByGuid; // GUID -> reserved number
    NTreeMap<uint32_t, uint32_t> mGuidByReserved; // reserved number -> GUID
};
