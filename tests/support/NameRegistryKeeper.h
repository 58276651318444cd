#pragma once
// Keeps the process name registry's ids meaning the same texts across the
// engine's full teardown, which frees the registry. Names cached in statics by
// the engine and by other tests hold ids (bucket and chain position), so the
// registry is rebuilt with every text at its old position.

#include "core/NHashedString.h"

#include <string>
#include <vector>

class NameRegistryKeeper
{
public:
    NameRegistryKeeper() { Read(mChains); }

    ~NameRegistryKeeper()
    {
        Chains now;
        Read(now);
        bool prefix = true;
        for (int32_t bucket = 0; bucket < NHashedStringTable::kRowCount && prefix; ++bucket)
            prefix = IsPrefix(now[bucket], mChains[bucket]);
        // A name entered since the registry was freed holds an old text's slot: start over.
        if (!prefix)
            NHashedStringTable::DestroyInstance();
        // Exact matching re-enters each chain in its old order, so every text
        // goes back to its position (a chain never holds one spelling twice).
        NHashedStringTable* table = NHashedStringTable::GetInstance();
        for (int32_t bucket = 0; bucket < NHashedStringTable::kRowCount; ++bucket)
        {
            for (const std::string& text : mChains[bucket])
                table->FindOrAdd(text.c_str(), bucket, true);
            if (!prefix)
                for (const std::string& text : now[bucket])
                    table->FindOrAdd(text.c_str(), bucket, true);
        }
    }

    NameRegistryKeeper(const NameRegistryKeeper&) = delete;
    NameRegistryKeeper& operator=(const NameRegistryKeeper&) = delete;

private:
    using Chains = std::vector<std::string>[NHashedStringTable::kRowCount];

    static void Read(Chains& chains)
    {
        NHashedStringTable* table = NHashedStringTable::GetInstance();
        for (int32_t bucket = 0; bucket < NHashedStringTable::kRowCount; ++bucket)
            for (int32_t position = 0;; ++position)
            {
                const char* text = table->GetText(position, bucket);
                if (!text)
                    break;
                chains[bucket].emplace_back(text);
            }
    }

    // Whether the shorter chain starts the longer one: names only appended.
    static bool IsPrefix(const std::vector<std::string>& now, const std::vector<std::string>& old)
    {
        const size_t count = now.size() < old.size() ? now.size() : old.size();
        for (size_t i = 0; i < count; ++i)
            if (now[i] != old[i])
                return false;
        return true;
    }

    Chains mChains;
};
