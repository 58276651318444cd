#pragma once
// The ".npk" package format: a header, the entries' bytes and a flat table of
// contents, all integers little-endian.
//
//   long header (first bytes ".npk"): magic, u16 version, u16 second version
//     field, u32 table offset, u32 table size                      (16 bytes)
//   short header (any other first bytes): magic, u32 table offset,
//     u32 table size; version 0                                     (12 bytes)
//   table: table size / 256 entries of { char name[248] NUL-padded,
//     u32 data offset, u32 data size }
//
// Packages are outside input: the parsers below work on byte spans, check
// every offset and count against the bytes present and describe what is wrong
// instead of reading past the end. The writer produces what the parsers accept.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

inline constexpr uint32_t kPackageMagic = 0x6B706E2Eu; // ".npk" read little-endian
inline constexpr uint16_t kPackageWriteVersion = 2;
inline constexpr size_t kPackageLongHeaderSize = 16;
inline constexpr size_t kPackageShortHeaderSize = 12;
inline constexpr size_t kPackageEntrySize = 256;
inline constexpr size_t kPackageNameSize = 248;
inline constexpr size_t kPackageMaxNameLength = kPackageNameSize - 1;
// Offsets and sizes travel as signed 32-bit values through the stream manager.
inline constexpr uint64_t kPackageMaxFileSize = 0x7FFFFFFFu;

// One table entry, in the file's layout.
struct NPackageEntry
{
    char mName[kPackageNameSize] = {}; // NUL-terminated, NUL-padded
    uint32_t mOffset = 0; // file offset of the first byte
    uint32_t mSize = 0; // bytes
};
static_assert(sizeof(NPackageEntry) == kPackageEntrySize);
static_assert(offsetof(NPackageEntry, mOffset) == 248);
static_assert(offsetof(NPackageEntry, mSize) == 252);

struct NPackageHeader
{
    uint32_t mMagic = kPackageMagic;
    uint16_t mVersion = kPackageWriteVersion;
    uint16_t mVersion2 = 0; // read from the file but never kept
    uint32_t mTableOffset = 0;
    uint32_t mTableSize = 0; // bytes; a remainder below one entry is ignored

    uint32_t GetEntryCount() const { return mTableSize / static_cast<uint32_t>(kPackageEntrySize); }
};

// Names compare equal apart from ASCII letter case; '/' and '\\' differ.
bool PackageNamesEqual(const char* a, const char* b);

// Reads the header from the first bytes of a file of fileSize bytes and checks
// that the whole table lies inside the file, and that a header listing no
// entries is all the file holds. On failure error says why.
bool ParsePackageHeader(std::span<const uint8_t> start, uint64_t fileSize, NPackageHeader& header, std::string& error);

// Reads header.GetEntryCount() entries from the table bytes into out (which
// holds that many) and checks each name is terminated and not empty and each
// entry's bytes lie inside a file of fileSize bytes.
bool ParsePackageTable(std::span<const uint8_t> table, uint64_t fileSize, const NPackageHeader& header,
                       std::span<NPackageEntry> out, std::string& error);

// Both of the above over a whole package held in memory.
bool ParsePackage(std::span<const uint8_t> file, NPackageHeader& header, std::vector<NPackageEntry>& entries,
                  std::string& error);

// One file to store in a package: its bytes, or the file they are copied
// from while the package is written (so large inputs are never held whole).
struct NPackageInput
{
    std::string mName; // the lookup name, e.g. "Textures\\table.dds"
    std::vector<uint8_t> mData; // the bytes, when mSourcePath is empty
    std::string mSourcePath;    // else the file holding them...
    uint64_t mSourceSize = 0;   // ...and its size when it was gathered

    uint64_t GetSize() const { return mSourcePath.empty() ? mData.size() : mSourceSize; }
};

// Lays out a package with the long header (version 2): the files' bytes in the
// given order, then the table. Refuses empty names, names over 247 bytes,
// names holding a NUL or 0x7F byte, names equal apart from ASCII case, and
// packages too big for 32-bit signed offsets, before any source is read; a
// source file whose size changed since it was gathered fails the package.
bool BuildPackage(std::span<const NPackageInput> files, std::vector<uint8_t>& out, std::string& error);

// The same streamed into path by replacement (PlatformReplaceFile), so a
// failed write never leaves a half package behind.
bool WritePackageFile(const char* path, std::span<const NPackageInput> files, std::string& error);
