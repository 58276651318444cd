#pragma once
// Hashed names. Every name the engine handles (classes, definition files and
// their nodes, configuration keys, events, controls, passes, buses) becomes a
// 32-bit id through one process-wide registry, NHashedStringTable. Ids compare
// as integers and turn back into the text they were made from.
//
// An id is (position in its bucket's chain << 10) | bucket, where the bucket is
// the low 10 bits of HashNameNoCase. Lookups ignore ASCII case unless asked
// otherwise; the first spelling registered is the one GetText returns.
//
// Ownership and lifetime: the registry copies each text once and keeps it until
// the engine teardown calls NHashedStringTable::DestroyInstance, so a text
// pointer from GetText stays valid until then. Ids depend on the order names
// were met, so they never leave the process (files store names as text).
// Entries and their texts are carved from large blocks that the registry
// frees together: a new name costs no heap allocation of its own.
//
// Threads: any thread may look names up and read texts; the registry locks
// itself. It is created on first use, before any second thread starts.

#include "core/AsciiCase.h"
#include "platform/PlatformMutex.h"

#include <atomic>
#include <compare>
#include <cstddef>
#include <cstdint>

// djb2-style hash folding only the 26 ASCII capitals. Each byte enters as a
// signed 8-bit value, so bytes 0x80..0xFF count negatively.
constexpr uint32_t HashNameNoCase(const char* text)
{
    uint32_t h = 5381;
    for (; *text != '\0'; ++text)
    {
        const int c = static_cast<signed char>(FoldAsciiLower(*text));
        h = h * 33 + static_cast<uint32_t>(c);
    }
    return h;
}

class NHashedString
{
public:
    static constexpr int32_t kBucketBits = 10;
    static constexpr int32_t kBucketMask = (1 << kBucketBits) - 1;

    // The registry enters "NULL" and then "" before anything else, so both sit
    // at position 0 of their buckets whatever the order of static initialisers.
    static constexpr int32_t kNullId = static_cast<int32_t>(HashNameNoCase("NULL")) & kBucketMask;
    static constexpr int32_t kEmptyId = static_cast<int32_t>(HashNameNoCase("")) & kBucketMask;

    constexpr NHashedString() = default; // the null name
    constexpr explicit NHashedString(int32_t id) : mId(id) {}

    // The id of a text, registering it when new. A null text gives the null name.
    static NHashedString FromText(const char* text, bool caseSensitive = false);

    // The registered text, or null when no entry exists at this id.
    const char* GetText() const;

    // The id a case-insensitive lookup of this id's text yields (the earliest
    // registered spelling); the null name when the id has no text.
    NHashedString MakeCaseInsensitive() const;

    constexpr int32_t GetId() const { return mId; }
    constexpr int32_t GetBucket() const { return mId & kBucketMask; }
    constexpr int32_t GetPosition() const { return mId >> kBucketBits; }

    // Maps keyed by names order them as signed 32-bit ids, not by text.
    friend constexpr auto operator<=>(NHashedString, NHashedString) = default;

private:
    int32_t mId = kNullId;
};

// A text spelt in code, as a template argument (FixedName<"Height">, a class's
// name in NRTTIClass).
template <size_t N>
struct NFixedText
{
    constexpr NFixedText(const char (&text)[N])
    {
        for (size_t i = 0; i < N; ++i)
        {
            value[i] = text[i];
        }
    }
    char value[N];
};

// The id of a name spelt in code: looked up at the first call and kept in a
// function-local static, one for each text wherever it is written, so later
// calls take no lock and hash nothing. Names that vary (text read from a file
// or typed at the console) are looked up with NHashedString::FromText.
template <NFixedText Text>
NHashedString FixedName()
{
    static const NHashedString id = NHashedString::FromText(Text.value);
    return id;
}

// FixedName<"Text"> itself, for a value that carries a fixed name to where
// its id is needed.
using NFixedNameGetter = NHashedString (*)();

// A fixed name in a table in code, beside its text: its id is looked up at
// the first request and kept in the entry. Main thread only.
class NKeptName
{
public:
    constexpr NKeptName(const char* text) : mText(text) {}

    const char* GetText() const { return mText; }
    NHashedString Id() const
    {
        if (!mKnown)
        {
            mId = NHashedString::FromText(mText);
            mKnown = true;
        }
        return mId;
    }

private:
    const char* mText;
    mutable NHashedString mId;
    mutable bool mKnown = false;
};

// The id of "NULL": the default of every name field, key and name value.
inline constexpr NHashedString gNullNameId{NHashedString::kNullId};
// The id of the empty text: compared against to detect that no name was given.
inline constexpr NHashedString gEmptyNameId{NHashedString::kEmptyId};

class NHashedStringTable
{
public:
    static constexpr int kRowCount = 1 << NHashedString::kBucketBits;

    struct Stats
    {
        int rows;          // always kRowCount
        int total;         // entries over all chains
        int shortest;      // 0 while any bucket is empty
        int longest;
        float mean;        // total / rows
        float variance;    // population variance of the chain lengths
        float standardDeviation;
    };

    // A table already holding "NULL" and "" at position 0 of their buckets.
    NHashedStringTable();
    ~NHashedStringTable();
    NHashedStringTable(const NHashedStringTable&) = delete;
    NHashedStringTable& operator=(const NHashedStringTable&) = delete;

    // The process registry, created on first use.
    static NHashedStringTable* GetInstance();
    // Engine teardown: frees every entry. A later use starts a new registry in
    // which earlier ids, other than the null and empty names, mean nothing.
    static void DestroyInstance();

    // Position of the text in the bucket's chain, appended at the end when no
    // entry matches (ASCII case ignored unless caseSensitive).
    int32_t FindOrAdd(const char* text, int32_t bucket, bool caseSensitive);

    // Text of the entry at a chain position, or null.
    const char* GetText(int32_t position, int32_t bucket);

    // Chain-length figures for the "stringcount" console command.
    Stats GetStats();

    // FindOrAdd calls since the registry was made: what a piece of work
    // still looks up by text.
    uint64_t GetLookupCount() const { return mLookups.load(std::memory_order_relaxed); }

private:
    struct Entry
    {
        Entry* next;
        const char* text; // own copy, zero-terminated, right after the entry
    };

    // A block of entries; its bytes follow it.
    struct Block
    {
        Block* older;
        size_t capacity;
    };

    // A new entry with its own copy of text and a null next pointer, carved
    // from the newest block (a new block when it has no room).
    Entry* NewEntry(const char* text);

    NMutex mMutex;
    Entry* mChains[kRowCount] = {};
    Block* mBlock = nullptr; // the newest block; the older ones hang off it
    size_t mBlockUsed = 0;   // bytes of the newest block given out
    std::atomic<uint64_t> mLookups{0};
};
