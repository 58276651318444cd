/*
 * Checks a package writer, reader and name comparison against each other and against packages laid
 * out byte by byte. Round trips pass BuildPackage's output to ParsePackage; damage tests take a
 * sound package, patch fields or cut bytes off, and expect a refusal with an error text. Craft
 * puts the table right behind the header while BuildPackage puts it last, so the reader has to
 * follow the table offset in the header. The tests share no state, and those that touch the disk
 * work in their own TempFolder.
 */
#include "data/PackageFile.h"

#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace
{

NPackageInput File(const std::string& name, const std::string& data)
{
    NPackageInput file;
    file.mName = name;
    file.mData.assign(data.begin(), data.end());
    return file;
}

// Writes the low byte first on any host: 0x10000000 becomes 00 00 00 10. It overwrites in place
// and never grows the vector, so at + 4 must not exceed bytes.size().
void PutU32(std::vector<uint8_t>& bytes, size_t at, uint32_t value)
{
    for (int i = 0; i < 4; ++i)
    {
        bytes[at + i] = static_cast<uint8_t>(value >> (8 * i));
    }
}

// A package laid out by hand: header, then table right behind it, then data.
struct CraftedEntry
{
    std::string name;
    // Counted from the start of the package, so offset 0 with size 16 covers the long header
    // itself and still counts as in bounds.
    uint32_t offset;
    uint32_t size;
};

// tableSize goes into the header as given and is not derived from entries, so a test can claim 600
// bytes of table over three entries (768 bytes), or 255 over none. The version arguments reach the
// file only with the .npk magic, as the short form has no room for them.
std::vector<uint8_t> Craft(const char magic[4], uint16_t version, uint16_t version2, uint32_t tableSize,
                           const std::vector<CraftedEntry>& entries, size_t padTo = 0)
{
    // The magic alone picks the form. The long one has two 16-bit versions after the magic, so its
    // table offset sits at byte 8 and its table size at byte 12; in the short one they sit at 4
    // and 8.
    bool isLong = std::memcmp(magic, ".npk", 4) == 0;
    size_t headerSize = isLong ? 16 : 12;
    std::vector<uint8_t> bytes(headerSize + entries.size() * 256, 0);
    std::memcpy(bytes.data(), magic, 4);
    size_t at = 4;
    if (isLong)
    {
        bytes[4] = static_cast<uint8_t>(version);
        bytes[5] = static_cast<uint8_t>(version >> 8);
        bytes[6] = static_cast<uint8_t>(version2);
        bytes[7] = static_cast<uint8_t>(version2 >> 8);
        at = 8;
    }
    PutU32(bytes, at, static_cast<uint32_t>(headerSize));
    PutU32(bytes, at + 4, tableSize);
    for (size_t i = 0; i < entries.size(); ++i)
    {
        size_t entry = headerSize + i * 256;
        // The NUL after the name comes from the buffer's zero fill, so a terminated name has at
        // most 247 of the 248 bytes before the offset field.
        std::memcpy(bytes.data() + entry, entries[i].name.data(), entries[i].name.size());
        PutU32(bytes, entry + 248, entries[i].offset);
        PutU32(bytes, entry + 252, entries[i].size);
    }
    if (bytes.size() < padTo)
    {
        bytes.resize(padTo, 0xAB);
    }
    return bytes;
}

} // namespace

TEST(PackageFile, WrittenPackageReadsBackWithDataFirstThenTable)
{
    std::vector<NPackageInput> files = {File("Engine.ini", "[General]\r\n"), File("Textures\\table.dds", "DDS "),
                                        File("empty.txt", "")};
    std::vector<uint8_t> bytes;
    std::string error;
    ASSERT_TRUE(BuildPackage(files, bytes, error)) << error;

    // The first text is 9 characters plus CR LF. The whole package is 16 + 15 + 768 = 799 bytes,
    // with the table at 31.
    const uint32_t dataBytes = 11 + 4 + 0;
    ASSERT_EQ(bytes.size(), 16 + dataBytes + 3 * 256);
    EXPECT_EQ(0, std::memcmp(bytes.data(), ".npk\x02\x00\x00\x00", 8));

    NPackageHeader header;
    std::vector<NPackageEntry> entries;
    ASSERT_TRUE(ParsePackage(bytes, header, entries, error)) << error;
    EXPECT_EQ(header.mMagic, kPackageMagic);
    EXPECT_EQ(header.mVersion, 2);
    EXPECT_EQ(header.mTableOffset, 16 + dataBytes);
    EXPECT_EQ(header.mTableSize, 3u * 256);
    ASSERT_EQ(entries.size(), files.size());
    // Data is packed in input order without padding, so the offsets run 16, 27, 31. The empty
    // third file still gets an entry, at the table's own offset.
    uint32_t expectedOffset = 16;
    for (size_t i = 0; i < files.size(); ++i)
    {
        EXPECT_STREQ(entries[i].mName, files[i].mName.c_str());
        EXPECT_EQ(entries[i].mOffset, expectedOffset);
        EXPECT_EQ(entries[i].mSize, files[i].mData.size());
        EXPECT_TRUE(std::equal(files[i].mData.begin(), files[i].mData.end(), bytes.begin() + entries[i].mOffset));
        expectedOffset += entries[i].mSize;
    }
}

TEST(PackageFile, HeaderFormsAndEntryCounts)
{
    struct Case
    {
        const char* what;
        const char* magic;
        uint16_t version;
        uint16_t version2;
        uint32_t tableSize;
        size_t entriesInFile;
        uint16_t expectedVersion;
        uint32_t expectedCount;
    };
    // 600 / 256 gives 2 whole entries, and the 88 bytes left over are ignored. In the 255 row the
    // file is just its 16-byte header: a table size below one entry is accepted there even though
    // the bytes it claims are absent.
    const Case cases[] = {
        {"long header keeps the version and drops the second field", ".npk", 7, 9, 256, 1, 7, 1},
        {"short header for npk.", "npk.", 7, 9, 512, 2, 0, 2},
        {"any other magic is a short header", "ABCD", 0, 0, 256, 1, 0, 1},
        {"600 bytes of table hold 2 entries", ".npk", 2, 0, 600, 3, 2, 2},
        {"255 bytes of table hold none", ".npk", 2, 0, 255, 0, 2, 0},
    };
    for (const Case& c : cases)
    {
        std::vector<CraftedEntry> crafted;
        for (size_t i = 0; i < c.entriesInFile; ++i)
        {
            crafted.push_back({"file" + std::to_string(i), 0, 4});
        }
        std::vector<uint8_t> bytes = Craft(c.magic, c.version, c.version2, c.tableSize, crafted);
        NPackageHeader header;
        std::vector<NPackageEntry> entries;
        std::string error;
        ASSERT_TRUE(ParsePackage(bytes, header, entries, error)) << c.what << ": " << error;
        EXPECT_EQ(header.mVersion, c.expectedVersion) << c.what;
        EXPECT_EQ(header.mVersion2, 0) << c.what;
        EXPECT_EQ(header.mTableOffset, std::memcmp(c.magic, ".npk", 4) == 0 ? 16u : 12u) << c.what;
        EXPECT_EQ(header.mTableSize, c.tableSize) << c.what;
        EXPECT_EQ(entries.size(), c.expectedCount) << c.what;
    }
}

TEST(PackageFile, DamagedPackagesAreRefusedWithAReason)
{
    // 272 bytes: the long header and one entry. Each patched copy below changes one field of it,
    // so a refusal points to that field.
    std::vector<uint8_t> good = Craft(".npk", 2, 0, 256, {{"a.txt", 0, 16}});
    std::vector<uint8_t> hugeTable = good;
    PutU32(hugeTable, 12, 0xFFFFFF00u);
    std::vector<uint8_t> tableOffsetPastEnd = good;
    PutU32(tableOffsetPastEnd, 8, 0x10000000u);
    std::vector<uint8_t> unterminated = good;
    std::memset(unterminated.data() + 16, 'x', 248);

    struct Case
    {
        const char* what;
        std::vector<uint8_t> bytes;
    };
    // Against 272 bytes, 200 + 100 = 300 is past the end, and offset 0xFFFFFFF0 is refused even
    // with size 0. 16 + 0xFFFFFFFF wraps to 15 in 32 bits and would look in bounds, so the
    // reader's check has to withstand that wrap. The short-header row holds 11 of its 12 bytes.
    const Case cases[] = {
        {"empty file", {}},
        {"ends inside the magic", {'.', 'n', 'p'}},
        {"ends inside the long header", std::vector<uint8_t>(good.begin(), good.begin() + 15)},
        {"ends inside the short header", {'n', 'p', 'k', '.', 12, 0, 0, 0, 0, 1, 0}},
        {"table cut short", std::vector<uint8_t>(good.begin(), good.end() - 1)},
        {"huge table size", hugeTable},
        {"table offset past the end", tableOffsetPastEnd},
        {"entry past the end", Craft(".npk", 2, 0, 256, {{"a.txt", 200, 100}})},
        {"entry offset past the end", Craft(".npk", 2, 0, 256, {{"a.txt", 0xFFFFFFF0u, 0}})},
        {"entry size that wraps", Craft(".npk", 2, 0, 256, {{"a.txt", 16, 0xFFFFFFFFu}})},
        {"name without NUL", unterminated},
    };
    for (const Case& c : cases)
    {
        NPackageHeader header;
        std::vector<NPackageEntry> entries;
        std::string error;
        EXPECT_FALSE(ParsePackage(c.bytes, header, entries, error)) << c.what;
        EXPECT_FALSE(error.empty()) << c.what;
        EXPECT_TRUE(entries.empty()) << c.what;
    }
}

// Zeroed bytes read as a short header or as entries without names: a package
// without entries is its header alone, and no entry is written without a name.
TEST(PackageFile, ZeroedHeadersAndNamelessEntriesAreDamage)
{
    const std::vector<uint8_t> good = Craft(".npk", 2, 0, 512, {{"a.txt", 0, 16}, {"b.txt", 0, 16}});
    std::vector<uint8_t> zeroHeader = good;
    // Without its magic the header reads as the short form, hence the 12 in the expected message.
    // The table size read from it is 0 too.
    std::fill(zeroHeader.begin(), zeroHeader.begin() + 16, 0);
    std::vector<uint8_t> zeroTable = good;
    std::fill(zeroTable.begin() + 16, zeroTable.end(), 0);
    std::vector<uint8_t> secondNameless = good;
    // Clears just the name of entry 1, which starts at 16 + 256 = 272. Its offset and size stay
    // valid, so the name alone causes the refusal.
    std::fill(secondNameless.begin() + 16 + 256, secondNameless.begin() + 16 + 256 + 248, 0);
    std::vector<uint8_t> noTable = good;
    PutU32(noTable, 12, 0);

    // Messages are compared in full, so rewording one in the parser means changing it here. The
    // last row has the table size of 255 that HeaderFormsAndEntryCounts accepts; there the file
    // ended with the header, here 256 bytes follow it.
    const struct
    {
        const char* what;
        std::vector<uint8_t> bytes;
        const char* error;
    } cases[] = {
        {"zeroed header", zeroHeader, "header of 12 bytes lists no entries, yet the file holds 528 bytes"},
        {"zeroed file", std::vector<uint8_t>(528, 0),
         "header of 12 bytes lists no entries, yet the file holds 528 bytes"},
        {"zeroed table", zeroTable, "entry 0 at offset 16 has an empty name"},
        {"an entry without a name", secondNameless, "entry 1 at offset 272 has an empty name"},
        {"table size 0 in a longer file", noTable, "header of 16 bytes lists no entries, yet the file holds 528 bytes"},
        {"less than one entry in a longer file", Craft(".npk", 2, 0, 255, {{"a.txt", 0, 16}}),
         "header of 16 bytes lists no entries, yet the file holds 272 bytes"},
    };
    for (const auto& c : cases)
    {
        NPackageHeader header;
        std::vector<NPackageEntry> entries;
        std::string error;
        EXPECT_FALSE(ParsePackage(c.bytes, header, entries, error)) << c.what;
        EXPECT_EQ(error, c.error) << c.what;
    }

    // A package without files is its header alone, in either form.
    for (const char* magic : {".npk", "npk."})
    {
        NPackageHeader header;
        std::vector<NPackageEntry> entries;
        std::string error;
        EXPECT_TRUE(ParsePackage(Craft(magic, 2, 0, 0, {}), header, entries, error)) << magic << ": " << error;
        EXPECT_TRUE(entries.empty()) << magic;
    }
    std::vector<uint8_t> empty;
    std::string error;
    ASSERT_TRUE(BuildPackage({}, empty, error)) << error;
    NPackageHeader header;
    std::vector<NPackageEntry> entries;
    EXPECT_TRUE(ParsePackage(empty, header, entries, error)) << error;
}

TEST(PackageFile, EveryTruncationIsRefusedAndCorruptionStaysInBounds)
{
    std::vector<NPackageInput> files = {File("a.txt", "alpha"), File("b.bin", std::string(300, 'b'))};
    std::vector<uint8_t> bytes;
    std::string error;
    ASSERT_TRUE(BuildPackage(files, bytes, error));

    // This relies on BuildPackage putting the table last: cutting even one byte off the 833 (16 +
    // 305 + 512) leaves the table incomplete.
    for (size_t length = 0; length < bytes.size(); ++length)
    {
        std::vector<uint8_t> cut(bytes.begin(), bytes.begin() + length);
        NPackageHeader header;
        std::vector<NPackageEntry> entries;
        EXPECT_FALSE(ParsePackage(cut, header, entries, error)) << "length " << length;
    }
    for (size_t at = 0; at < bytes.size(); ++at)
    {
        std::vector<uint8_t> damaged = bytes;
        // Flips all eight bits of one byte. Parsing may still succeed, for instance when the byte
        // is file data, so only the bounds of the returned entries are checked.
        damaged[at] ^= 0xFF;
        NPackageHeader header;
        std::vector<NPackageEntry> entries;
        if (ParsePackage(damaged, header, entries, error))
        {
            for (const NPackageEntry& entry : entries)
            {
                // Widened before adding, since a 32-bit sum could wrap to a small number and hide
                // an overrun.
                EXPECT_LE(uint64_t{entry.mOffset} + entry.mSize, damaged.size()) << "byte " << at;
            }
        }
    }
}

TEST(PackageFile, WriterRefusesNamesTheReaderWouldMisread)
{
    struct Case
    {
        const char* what;
        std::vector<NPackageInput> files;
        bool accepted;
    };
    // 247 bytes plus the NUL fill the name field exactly. The explicit length 3 keeps the NUL
    // inside the string, which would otherwise end after the a. Names differing only in case clash
    // as duplicates.
    const Case cases[] = {
        {"247-byte name fits", {File(std::string(247, 'n'), "x")}, true},
        {"248-byte name leaves no room for NUL", {File(std::string(248, 'n'), "x")}, false},
        {"empty name", {File("", "x")}, false},
        {"NUL inside a name", {File(std::string("a\0b", 3), "x")}, false},
        {"0x7F inside a name", {File("a\x7F", "x")}, false},
        {"names equal apart from case", {File("Data\\A.txt", "1"), File("data\\a.TXT", "2")}, false},
        {"slash and backslash are different names", {File("a/b", "1"), File("a\\b", "2")}, true},
        {"no files at all", {}, true},
    };
    for (const Case& c : cases)
    {
        std::vector<uint8_t> bytes;
        std::string error;
        EXPECT_EQ(BuildPackage(c.files, bytes, error), c.accepted) << c.what << ": " << error;
        EXPECT_EQ(error.empty(), c.accepted) << c.what;
    }
}

TEST(PackageFile, NamesCompareIgnoringAsciiCaseOnly)
{
    struct Case
    {
        const char* a;
        const char* b;
        bool equal;
    };
    // The bracket pair (0x5B, 0x7B) and the last bytes of the UTF-8 pair (0x89, 0xA9) differ by
    // 0x20, just as A and a do. Folding that bit without checking for A to Z would make them
    // equal.
    const Case cases[] = {
        {"Table.DDS", "table.dds", true},
        {"a/b", "a\\b", false},
        {"ab", "abc", false},
        {"", "", true},
        {"\xC3\x89", "\xC3\xA9", false},
        {"[x]", "{x}", false},
        {"BrackwinPlayer.ndd", "BRACKWINPLAYER.NDD", true},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(PackageNamesEqual(c.a, c.b), c.equal) << c.a << " vs " << c.b;
    }
}

TEST(PackageFile, WriteFileReplacesTheTargetAndLeavesNoTemporary)
{
    TempFolder folder;
    const std::string path = folder / "Out.npk";
    folder.WriteFile("Out.npk", "old contents");
    std::vector<NPackageInput> files = {File("one.txt", "1")};
    std::string error;
    ASSERT_TRUE(WritePackageFile(path.c_str(), files, error)) << error;

    std::string written = TempFolder::ReadFile(path);
    std::vector<uint8_t> bytes(written.begin(), written.end());
    NPackageHeader header;
    std::vector<NPackageEntry> entries;
    ASSERT_TRUE(ParsePackage(bytes, header, entries, error)) << error;
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_STREQ(entries[0].mName, "one.txt");
    EXPECT_FALSE(std::filesystem::exists(path + ".tmp"));
}

TEST(PackageFile, WriteFileFailsCleanly)
{
    TempFolder folder;
    std::string error;
    const std::string intoMissingFolder = folder / "missing/Out.npk";
    std::vector<NPackageInput> files = {File("one.txt", "1")};
    EXPECT_FALSE(WritePackageFile(intoMissingFolder.c_str(), files, error));
    EXPECT_FALSE(error.empty());

    // Cleared so that the second check cannot pass on the first failure's text.
    error.clear();
    const std::string refused = folder / "Bad.npk";
    std::vector<NPackageInput> bad = {File("", "1")};
    EXPECT_FALSE(WritePackageFile(refused.c_str(), bad, error));
    EXPECT_FALSE(error.empty());
    // Looked at after both attempts, so neither may leave a target, a temporary or a newly made
    // folder behind.
    EXPECT_TRUE(std::filesystem::is_empty(folder.Path()));
}
