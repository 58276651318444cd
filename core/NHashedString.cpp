#include "core/NHashedString.h"

#include "core/NSingletonSlot.h"

#include <cmath>
#include <cstring>

namespace
{

// Static initialisers create the registry, so it is constant-initialised.
constinit NSingletonSlot<NHashedStringTable> sInstance;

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
    for (Entry* head : mChains)
    {
        FreeChain(head);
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
    Entry* entry = new Entry;
    InitEntry(entry, text);
    *link = entry;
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

void NHashedStringTable::InitEntry(Entry* entry, const char* text)
{
    // The whole text is kept: a copy cut short would never match its own
    // lookups again and would gain a new id at every one.
    const size_t length = std::strlen(text);
    entry->next = nullptr;
    entry->text = new char[length + 1];
    std::memcpy(entry->text, text, length + 1);
}

void NHashedStringTable::FreeChain(Entry* entry)
{
    while (entry != nullptr)
    {
        Entry* next = entry->next;
        delete[] entry->text;
        delete entry;
        entry = next;
    }
}
