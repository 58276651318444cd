#include "core/BlockPool.h"

#include <cstdint>
#include <mutex>
#include <new>

#if defined(__SANITIZE_ADDRESS__)
#define VELK_POOL_TO_HEAP 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define VELK_POOL_TO_HEAP 1
#endif
#endif

namespace
{
constexpr std::size_t kGrain = 16;
constexpr std::size_t kClassCount = kMaxPooledBlock / kGrain;
constexpr std::size_t kChunkBytes = 64 * 1024;

struct FreeBlockLink
{
    FreeBlockLink* next;
};

struct Pool
{
    std::mutex mutex;
    FreeBlockLink* freeLists[kClassCount] = {}; // by size class: (size - 1) / kGrain
    std::byte* chunkCursor = nullptr;           // the rest of the newest chunk
    std::size_t chunkLeft = 0;
    std::byte* chunks = nullptr; // every chunk, linked through its first bytes
};

// Made on first use and never destroyed: static destructors still free
// blocks after every other one has run.
Pool& ThePool()
{
    static Pool* pool = new Pool();
    return *pool;
}

bool IsPooled(std::size_t size, std::size_t align)
{
#ifdef VELK_POOL_TO_HEAP
    (void)size;
    (void)align;
    return false;
#else
    return size != 0 && size <= kMaxPooledBlock && align <= kGrain;
#endif
}

// Carves bytes (a multiple of kGrain) from the newest chunk, starting a new
// chunk when it has too little left; the rest of the old one stays unused.
std::byte* Carve(Pool& pool, std::size_t bytes)
{
    if (pool.chunkLeft < bytes)
    {
        auto* chunk = static_cast<std::byte*>(::operator new(kChunkBytes));
        *reinterpret_cast<std::byte**>(chunk) = pool.chunks;
        pool.chunks = chunk;
        pool.chunkCursor = chunk + kGrain;
        pool.chunkLeft = kChunkBytes - kGrain;
    }
    std::byte* block = pool.chunkCursor;
    pool.chunkCursor += bytes;
    pool.chunkLeft -= bytes;
    return block;
}
} // namespace

void* AllocateBlock(std::size_t size, std::size_t align)
{
    if (!IsPooled(size, align))
    {
        if (align > __STDCPP_DEFAULT_NEW_ALIGNMENT__)
            return ::operator new(size, std::align_val_t(align));
        return ::operator new(size);
    }
    const std::size_t sizeClass = (size - 1) / kGrain;
    Pool& pool = ThePool();
    std::lock_guard<std::mutex> lock(pool.mutex);
    if (FreeBlockLink* block = pool.freeLists[sizeClass])
    {
        pool.freeLists[sizeClass] = block->next;
        return block;
    }
    return Carve(pool, (sizeClass + 1) * kGrain);
}

void FreeBlock(void* block, std::size_t size, std::size_t align)
{
    if (block == nullptr)
        return;
    if (!IsPooled(size, align))
    {
        if (align > __STDCPP_DEFAULT_NEW_ALIGNMENT__)
            ::operator delete(block, std::align_val_t(align));
        else
            ::operator delete(block);
        return;
    }
    const std::size_t sizeClass = (size - 1) / kGrain;
    Pool& pool = ThePool();
    std::lock_guard<std::mutex> lock(pool.mutex);
    auto* link = static_cast<FreeBlockLink*>(block);
    link->next = pool.freeLists[sizeClass];
    pool.freeLists[sizeClass] = link;
}

bool BlocksArePooled()
{
    return IsPooled(kGrain, kGrain);
}
