// Package tables come from files next to the program: any bytes must parse or
// be refused, and what parses must stay inside the bytes given.

#include "data/PackageFile.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    NPackageHeader header;
    std::vector<NPackageEntry> entries;
    std::string error;
    if (ParsePackage(std::span<const uint8_t>(data, size), header, entries, error))
    {
        for (const NPackageEntry& entry : entries)
        {
            if (uint64_t{entry.mOffset} + entry.mSize > size || !PackageNamesEqual(entry.mName, entry.mName))
            {
                std::abort();
            }
        }
    }
    return 0;
}
