#include "core/NHashedString.h"

#include "core/NSingletonSlot.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>

#if defined(__SANITIZE_ADDRESS__)
#define VELK_POISON_GAPS 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define VELK_POISON_GAPS 1
#endif
#endif
#ifdef VELK_POISON_GAPS
#include <sanitizer/asan_interface.h>
#endif

namespace
{

// Static initialisers create the registry, so it is constant-initialised.
constinit NSingletonSlot<NHashedStringTable> sInstance;

// Names last as long as the registry, so they share blocks of this size (a
// longer name gets a block of its own size) instead of an allocation each.
// The engine's own names fill about two; a fuzz input that meets new names
// then leaves nothing behind on the heap for the fuzzer's per-input check.
constexpr size_t kBlockBytes = 64 * 1024;

#ifdef VELK_POISON_GAPS
// With AddressSanitizer a block's bytes stay poisoned but for each entry and
// its text, with a gap after every text, so a read past a name's end is
// caught as it would be on the heap.
constexpr size_t kGapBytes = 8;
void Poison(void* bytes, size_t size)
{
    ASAN_POISON_MEMORY_REGION(bytes, size);
}
void Unpoison(void* bytes, size_t size)
{
    ASAN_UNPOISON_MEMORY_REGION(bytes, size);
}
#else
constexpr size_t kGapBytes = 0;
void Poison(void*, size_t) {}
void Unpoison(void*, size_t) {}
#endif

} // namespace

NHashedString NHashedString::FromText(const char* text, bool caseSensitive)
{
    if (text == nullptr)
    {
        return gNullNameId;
    }
    const int32_t bucket = static_cast<int32_t>(HashNameNoCase(text)) & kBucketMask;
    const int32_t position = NHashedStringTable::GetInstance()->FindOrAdd(text, bucket, caseSensitive);
    return NHashedString((position << kBucketBits) | bucket);
}

const char* NHashedString::GetText() const
{
    return NHashedStringTable::GetInstance()->GetText(GetPosition(), GetBucket());
}

NHashedString NHashedString::MakeCaseInsensitive() const
{
    const char* text = GetText();
    if (text == nullptr)
    {
        return gNullNameId;
    }
    return FromText(text, false);
}

NHashedStringTable::NHashedStringTable()
{
    FindOrAdd("NULL", gNullNameId.GetBucket(), false);
    FindOrAdd("", gEmptyNameId.GetBucket(), false);
}

NHashedStringTable::~NHashedStringTable()
{
    while (mBlock != nullptr)
    {
        Block* older = mBlock->older;
        Unpoison(mBlock + 1, mBlock->capacity);
        ::operator delete(mBlock);
        mBlock = older;
    }
}

NHashedStringTable* NHashedStringTable::GetInstance()
{
    // Normally reached first by the static initialisers, before any thread.
    return sInstance.GetOrCreate([] { return new NHashedStringTable(); });
}

void NHashedStringTable::DestroyInstance()
{
    sInstance.Destroy();
}

int32_t NHashedStringTable::FindOrAdd(const char* text, int32_t bucket, bool caseSensitive)
{
    mLookups.fetch_add(1, std::memory_order_relaxed);
    NMutexLock lock(mMutex);
    Entry** link = &mChains[bucket];
    int32_t position = 0;
    for (Entry* entry = *link; entry != nullptr; entry = entry->next, ++position)
    {
        const bool equal = caseSensitive ? std::strcmp(entry->text, text) == 0 : EqualsAsciiNoCase(entry->text, text);
        if (equal)
        {
            return position;
        }
        link = &entry->next;
    }
    *link = NewEntry(text);
    return position;
}

const char* NHashedStringTable::GetText(int32_t position, int32_t bucket)
{
    if (position < 0 || bucket < 0 || bucket >= kRowCount)
    {
        return nullptr;
    }
    NMutexLock lock(mMutex);
    Entry* entry = mChains[bucket];
    for (int32_t i = 0; i < position && entry != nullptr; ++i)
    {
        entry = entry->next;
    }
    return entry != nullptr ? entry->text : nullptr;
}

NHashedStringTable::Stats NHashedStringTable::GetStats()
{
    // Locked so that a worker registering a name cannot change a chain mid-walk.
    NMutexLock lock(mMutex);
    int lengths[kRowCount];
    Stats stats{};
    stats.rows = kRowCount;
    for (int row = 0; row < kRowCount; ++row)
    {
        int length = 0;
        for (const Entry* entry = mChains[row]; entry != nullptr; entry = entry->next)
        {
            ++length;
        }
        lengths[row] = length;
        stats.total += length;
    }
    stats.mean = static_cast<float>(stats.total) * (1.0f / kRowCount);
    stats.shortest = 1000000;
    float squares = 0.0f;
    for (int length : lengths)
    {
        if (length > stats.longest)
        {
            stats.longest = length;
        }
        if (length < stats.shortest)
        {
            stats.shortest = length;
        }
        const float difference = static_cast<float>(length) - stats.mean;
        squares += difference * difference;
    }
    stats.variance = squares * (1.0f / kRowCount);
    stats.standardDeviation = std::sqrt(stats.variance);
    return stats;
}

NHashedStringTable::Entry* NHashedStringTable::NewEntry(const char* text)
{
    // The whole text is kept: a copy cut short would never match its own
    // lookups again and would gain a new id at every one.
    const size_t length = std::strlen(text);
    const size_t used = sizeof(Entry) + length + 1;
    const size_t slot = (used + kGapBytes + alignof(Entry) - 1) / alignof(Entry) * alignof(Entry);
    if (mBlock == nullptr || mBlock->capacity - mBlockUsed < slot)
    {
        const size_t capacity = std::max(kBlockBytes, slot);
        mBlock = new (::operator new(sizeof(Block) + capacity)) Block{mBlock, capacity};
        mBlockUsed = 0;
        Poison(mBlock + 1, capacity);
    }
    char* at = reinterpret_cast<char*>(mBlock + 1) + mBlockUsed;
    mBlockUsed += slot;
    Unpoison(at, used);
    char* copy = at + sizeof(Entry);
    std::memcpy(copy, text, length + 1);
    return new (at) Entry{nullptr, copy};
}
