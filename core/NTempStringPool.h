#pragma once
// The temporary-string pool: owns every buffer FormatTempString hands out on
// the main thread and frees them in bulk once a frame (NTempStringPool::FreeAll,
// called by the frame loop after the controls update), so formatting on the fly
// costs one exact heap block and no individual free.
//
// Threads: the pool's array is guarded by its mutex. The frame pool serves the
// process's main thread (the one that ran static initialisation), whichever
// thread creates it. Texts formatted on any other thread are not put in it,
// since its FreeAll could free them while that thread still reads them: each
// such thread keeps its own newest kWorkerKeptTexts texts, freeing older ones as
// it formats new ones and the rest when it exits.
//
// Globals: the pool (GetInstance / DestroyInstance) and the main thread's id.

#include "core/NArray.h"
#include "platform/PlatformMutex.h"

#include <cstdint>
#include <thread>

class NTempStringPool
{
public:
    // Texts a thread other than the main thread keeps alive at once.
    static constexpr int kWorkerKeptTexts = 64;

    // The pool, created empty on first use.
    static NTempStringPool* GetInstance();
    // Engine teardown: frees every buffer and the pool. A later use creates a
    // new pool.
    static void DestroyInstance();

    NTempStringPool();
    ~NTempStringPool();
    NTempStringPool(const NTempStringPool&) = delete;
    NTempStringPool& operator=(const NTempStringPool&) = delete;

    // Frees every buffer and empties the array (its storage shrinks by the
    // array's usual rule). Called once a frame on the main thread.
    void FreeAll();

    // Takes ownership of a new[] buffer; on the main thread it lives until the
    // next FreeAll, on other threads as described above.
    void Add(char* buffer);

    // Buffers currently held for the main thread.
    uint32_t GetCount();

private:
    NArray<char*> mBuffers; // new[] buffers from FormatTempString
    NMutex mMutex;
    std::thread::id mOwner; // the main thread
};
