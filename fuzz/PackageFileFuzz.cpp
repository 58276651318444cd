// Package tables come from files next to the program: any bytes must parse or
// be refused, and what parses must stay inside the bytes given, name every
// entry, and list at least one entry unless the header is all there is.

#include "fuzz/FuzzInput.h"

#include "data/PackageFile.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <string>
#include <vector>

int FuzzOneInput(const uint8_t* data, size_t size)
{
    NPackageHeader header;
    std::vector<NPackageEntry> entries;
    std::string error;
    if (ParsePackage(std::span<const uint8_t>(data, size), header, entries, error))
    {
        const size_t headerSize = header.mMagic == kPackageMagic ? kPackageLongHeaderSize : kPackageShortHeaderSize;
        if (entries.empty() && size > headerSize)
        {
            std::abort();
        }
        for (const NPackageEntry& entry : entries)
        {
            if (uint64_t{entry.mOffset} + entry.mSize > size || entry.mName[0] == '\0' ||
                !PackageNamesEqual(entry.mName, entry.mName))
            {
                std::abort();
            }
        }
    }
    return 0;
}
