#pragma once
// Counts the heap allocations a thread makes through operator new while it
// asks for them to be counted: the engine allocates only that way (the
// drivers and SDL below it use malloc, which is not counted). Including this
// header replaces the program's global allocation functions, so exactly one
// source file of a program includes it. The replacements pass every call on
// to malloc and free. Counting is per thread (AllocationCount): other
// threads never count. For threads a test cannot ask, such as SDL's audio
// thread, one thread may count instead what all the others allocate
// (OtherThreadsAllocationCount). A thread may also ask to be called back
// once when it asks for a block of a given size, to act in the middle of the
// code that allocates it.

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <new>

namespace counting_allocator
{
inline thread_local bool tCounting = false;
inline thread_local uint64_t tCount = 0;
inline thread_local std::size_t tWatchedSize = 0;
inline thread_local void (*tOnWatchedSize)() = nullptr;
inline std::atomic<bool> gCountingOthers{false};
inline std::atomic<uint64_t> gOthersCount{0};
inline thread_local bool tCountsOthers = false;

// Calls onSize, once, when this thread next asks for a block of size bytes.
inline void CallOnAllocation(std::size_t size, void (*onSize)())
{
    tWatchedSize = size;
    tOnWatchedSize = onSize;
}

inline void CountAllocation()
{
    if (tCounting)
        ++tCount;
    if (gCountingOthers.load(std::memory_order_relaxed) && !tCountsOthers)
        gOthersCount.fetch_add(1, std::memory_order_relaxed);
}

inline void* Allocate(std::size_t size)
{
    CountAllocation();
    if (tOnWatchedSize && size == tWatchedSize)
    {
        void (*const onSize)() = tOnWatchedSize;
        tOnWatchedSize = nullptr;
        onSize();
    }
    if (void* memory = std::malloc(size ? size : 1))
        return memory;
    throw std::bad_alloc();
}

inline void* AllocateAligned(std::size_t size, std::align_val_t alignment)
{
    CountAllocation();
    const std::size_t align = static_cast<std::size_t>(alignment);
    const std::size_t rounded = (size + align - 1) / align * align;
    if (void* memory = std::aligned_alloc(align, rounded ? rounded : align))
        return memory;
    throw std::bad_alloc();
}
} // namespace counting_allocator

// Counts this thread's allocations from construction to Stop (or the end of
// its scope); one at a time per thread.
class AllocationCount
{
public:
    AllocationCount() { Start(); }
    ~AllocationCount() { Stop(); }
    AllocationCount(const AllocationCount&) = delete;
    AllocationCount& operator=(const AllocationCount&) = delete;

    void Start()
    {
        counting_allocator::tCount = 0;
        counting_allocator::tCounting = true;
    }
    // The count so far; counting goes on.
    uint64_t Get() const { return counting_allocator::tCount; }
    uint64_t Stop()
    {
        counting_allocator::tCounting = false;
        return counting_allocator::tCount;
    }
};

// Counts the allocations of every thread but the one that makes it, from
// construction to Stop (or the end of its scope); one at a time per program.
class OtherThreadsAllocationCount
{
public:
    OtherThreadsAllocationCount()
    {
        counting_allocator::tCountsOthers = true;
        counting_allocator::gOthersCount = 0;
        counting_allocator::gCountingOthers = true;
    }
    ~OtherThreadsAllocationCount() { Stop(); }
    OtherThreadsAllocationCount(const OtherThreadsAllocationCount&) = delete;
    OtherThreadsAllocationCount& operator=(const OtherThreadsAllocationCount&) = delete;

    uint64_t Stop()
    {
        counting_allocator::gCountingOthers = false;
        counting_allocator::tCountsOthers = false;
        return counting_allocator::gOthersCount;
    }
};

void* operator new(std::size_t size)
{
    return counting_allocator::Allocate(size);
}
void* operator new[](std::size_t size)
{
    return counting_allocator::Allocate(size);
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept
{
    try
    {
        return counting_allocator::Allocate(size);
    }
    catch (const std::bad_alloc&)
    {
        return nullptr;
    }
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept
{
    return operator new(size, std::nothrow);
}
void* operator new(std::size_t size, std::align_val_t alignment)
{
    return counting_allocator::AllocateAligned(size, alignment);
}
void* operator new[](std::size_t size, std::align_val_t alignment)
{
    return counting_allocator::AllocateAligned(size, alignment);
}
void operator delete(void* memory) noexcept
{
    std::free(memory);
}
void operator delete[](void* memory) noexcept
{
    std::free(memory);
}
void operator delete(void* memory, std::size_t) noexcept
{
    std::free(memory);
}
void operator delete[](void* memory, std::size_t) noexcept
{
    std::free(memory);
}
void operator delete(void* memory, std::align_val_t) noexcept
{
    std::free(memory);
}
void operator delete[](void* memory, std::align_val_t) noexcept
{
    std::free(memory);
}
void operator delete(void* memory, std::size_t, std::align_val_t) noexcept
{
    std::free(memory);
}
void operator delete[](void* memory, std::size_t, std::align_val_t) noexcept
{
    std::free(memory);
}
