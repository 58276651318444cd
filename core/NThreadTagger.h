#pragma once
// The thread registry: starts every engine thread, gives it a readable name
// ("Streaming Thread [1234]"), knows which threads are running, and lets the
// shutdown wait until only the main thread is left.
//
// A created thread stays registered exactly while its entry runs: it is
// recorded before its entry starts and removed when the entry returns.
// Engine threads are never joined. Threads are started through the platform's
// one creation seam (PlatformCreateThread), so the SDL program's creator is
// used once it is installed.
//
// Ownership: one registry per process, created on first use on the main thread
// (which becomes the main thread) and deleted last of all singletons by the
// engine teardown. Each record belongs to its running thread; the main record
// to the registry.
//
// Threads: every operation but GetInstance takes the registry's lock, which
// lives in a global beside the object so threads that end after the teardown
// can still take it.

#include "core/NHashedString.h"
#include "core/NString.h"
#include "core/NTreeMap.h"
#include "platform/Platform.h"

#include <cstdint>
#include <memory>

// One registered thread.
struct NThreadRecord
{
    static constexpr int kNameBytes = 64;

    uint64_t id = 0;                  // the platform's thread id
    PlatformThread* thread = nullptr; // null for the main thread
    PlatformThreadEntry entry = nullptr;
    void* data = nullptr;             // passed to entry
    char name[kNameBytes] = {};       // "%s [%d]" of the name and the id, cut to fit
};

class NThreadTagger
{
public:
    static NThreadTagger* GetInstance();
    // Teardown: removes the main record; threads still running unregister
    // themselves quietly when they end.
    static void DestroyInstance();

    ~NThreadTagger();

    // Records the calling thread as "Main Thread"; replaces an earlier main record.
    void RegisterMainThread();
    // Starts entry(data) on a new thread named name (null: "Unnamed Thread") and
    // returns its handle; null, with nothing recorded, when the platform refuses.
    PlatformThread* CreateThread(const char* name, PlatformThreadEntry entry, void* data);

    // The recorded name of the calling thread as a name id; the null name when
    // the thread is not registered.
    NHashedString GetCurrentThreadName();
    // One line per registered thread in ascending id order: its name, then
    // " (MAIN)" and " (CURRENT)" where they apply.
    NString ListThreads();
    uint32_t GetThreadCount();

    // "Thread tagger:" and a line per registered thread, or " Shut down." after
    // the teardown; at most 511 characters.
    static std::unique_ptr<char[]> StatusText();

private:
    NThreadTagger();
    // What every thread created here runs: waits until the thread is recorded,
    // runs its entry without the lock, then unregisters and frees its record.
    static int ThreadTrampoline(void* record);
    // Removes record from the map when it is the one recorded under its id.
    void Unregister(NThreadRecord* record);

    NTreeMap<uint64_t, NThreadRecord*> mThreads; // by id; count = registered threads
    NThreadRecord* mMain = nullptr;              // owned here
};
