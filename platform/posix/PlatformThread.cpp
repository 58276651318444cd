#include "platform/Platform.h"

#include <pthread.h>
#include <sched.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <semaphore>
#include <type_traits>

// glibc's pthread_t is an integer; the handle carries it as an opaque pointer.
static_assert(std::is_integral_v<pthread_t> && sizeof(pthread_t) <= sizeof(uintptr_t));

namespace
{
// Handed from the creator to the new thread; lives on the creator's stack
// until `ready` is released.
struct StartBlock
{
    PlatformThreadEntry entry;
    void* data;
    const char* name;
    uint64_t id = 0;
    std::binary_semaphore ready{0};
};

uint64_t PosixCurrentThreadId()
{
    return uint64_t(syscall(SYS_gettid));
}

void* PosixThreadStart(void* argument)
{
    StartBlock* block = static_cast<StartBlock*>(argument);
    const PlatformThreadEntry entry = block->entry;
    void* const data = block->data;

    // The kernel keeps at most 15 characters of a thread's name.
    char shortName[16];
    snprintf(shortName, sizeof(shortName), "%s", block->name ? block->name : "");
    pthread_setname_np(pthread_self(), shortName);

    block->id = PosixCurrentThreadId();
    block->ready.release(); // the block is gone after this
    return reinterpret_cast<void*>(intptr_t(entry(data)));
}

PlatformThread* PosixCreateThread(const char* name, PlatformThreadEntry entry, void* data, uint64_t* outId)
{
    StartBlock block{entry, data, name};
    pthread_attr_t attributes;
    if (pthread_attr_init(&attributes) != 0)
        return nullptr;
    pthread_attr_setdetachstate(&attributes, PTHREAD_CREATE_DETACHED);
    pthread_t thread;
    const int result = pthread_create(&thread, &attributes, PosixThreadStart, &block);
    pthread_attr_destroy(&attributes);
    if (result != 0)
    {
        errno = result;
        return nullptr;
    }
    // Waiting for the id keeps the contract that the caller knows it before
    // it returns; the new thread posts it before running any engine code.
    block.ready.acquire();
    if (outId)
        *outId = block.id;
    return reinterpret_cast<PlatformThread*>(uintptr_t(thread));
}

std::atomic<decltype(PlatformThreadApi::create)> gCreateThread = PosixCreateThread;
std::atomic<decltype(PlatformThreadApi::currentId)> gCurrentThreadId = PosixCurrentThreadId;
}

void PlatformSetThreadApi(const PlatformThreadApi& api)
{
    gCreateThread = api.create ? api.create : PosixCreateThread;
    gCurrentThreadId = api.currentId ? api.currentId : PosixCurrentThreadId;
}

void PlatformResetThreadApi()
{
    PlatformSetThreadApi(PlatformThreadApi{});
}

PlatformThread* PlatformCreateThread(const char* name, PlatformThreadEntry entry, void* data, uint64_t* outId)
{
    return gCreateThread.load()(name, entry, data, outId);
}

uint64_t PlatformCurrentThreadId()
{
    return gCurrentThreadId.load()();
}

void PlatformSleepMs(uint32_t milliseconds)
{
    timespec remaining{time_t(milliseconds / 1000), long(milliseconds % 1000) * 1000000L};
    while (nanosleep(&remaining, &remaining) != 0 && errno == EINTR)
    {
    }
}

void PlatformYield()
{
    sched_yield();
}

bool PlatformRaiseThreadPriority()
{
    // The lowest real-time priority: woken, the thread runs at once, where a
    // niceness only gives it a larger share and a busy machine can still keep
    // it waiting for tens of milliseconds. Round-robin, so that it shares
    // with real-time threads of its level; the kernel keeps a share of every
    // second for ordinary threads in any case.
    sched_param parameters{};
    parameters.sched_priority = sched_get_priority_min(SCHED_RR);
    if (pthread_setschedparam(pthread_self(), SCHED_RR, &parameters) == 0)
        return true;
    // Unprivileged users may still be allowed a higher niceness.
    constexpr int kNice = -10;
    return setpriority(PRIO_PROCESS, id_t(PosixCurrentThreadId()), kNice) == 0;
}
