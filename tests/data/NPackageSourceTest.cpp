/*
 * Checks how NPackageSource opens a package file, finds entries by name and hands out their bytes,
 * a file handle or their location. Sound packages come from the fixture's writer; damaged or
 * unusual ones are put together byte by byte by LongHeader, Entry and U32 as header, data and
 * table. Each test opens its own source, and the failure cases check what the source and the
 * output arguments hold afterwards.
 */
#include "data/NPackageSource.h"

#include "tests/data/DataFileFixture.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>

namespace
{

class NPackageSourceTest : public DataFileFixture
{
protected:
    // Entry order and sizes matter to the tests: the 9 bytes of "DDS table" lie directly behind
    // the 16-byte header, so "alpha" starts at 25, and the indices 0 to 2 follow this list.
    std::string WriteStandard()
    {
        return WritePackage("Engine.npk",
                            {File("Textures\\Table.dds", "DDS table"), File("a.txt", "alpha"), File("empty.txt", "")});
    }
};

std::string Bytes(std::initializer_list<uint8_t> bytes)
{
    return std::string(bytes.begin(), bytes.end());
}

// Lowest byte first, independent of the byte order of the machine: 512 becomes 00 02 00 00.
std::string U32(uint32_t value)
{
    return Bytes({static_cast<uint8_t>(value), static_cast<uint8_t>(value >> 8), static_cast<uint8_t>(value >> 16),
                  static_cast<uint8_t>(value >> 24)});
}

// One table record is 256 bytes: the name padded with NULs to 248, then offset and size at 4 bytes
// each. Table sizes in the tests are multiples of this.
std::string Entry(const std::string& name, uint32_t offset, uint32_t size)
{
    std::string entry = name;
    entry.resize(248, '\0');
    return entry + U32(offset) + U32(size);
}

// The fields add up to 16 bytes: 4 of magic, two 2-byte versions and two 4-byte table fields. Data
// placed right behind the header therefore starts at offset 16.
std::string LongHeader(uint16_t version, uint16_t version2, uint32_t tableOffset, uint32_t tableSize)
{
    return ".npk" +
           Bytes({static_cast<uint8_t>(version), static_cast<uint8_t>(version >> 8), static_cast<uint8_t>(version2),
                  static_cast<uint8_t>(version2 >> 8)}) +
           U32(tableOffset) + U32(tableSize);
}

} // namespace

TEST_F(NPackageSourceTest, StartsClosedWithTheDefaultHeader)
{
    NPackageSource package;
    EXPECT_FALSE(package.IsOpen());
    EXPECT_EQ(package.GetHeader().mMagic, kPackageMagic);
    EXPECT_EQ(package.GetHeader().mVersion, 2);
    EXPECT_EQ(package.GetEntryCount(), 0u);
    EXPECT_EQ(package.FindEntry("a.txt"), -1);
}

TEST_F(NPackageSourceTest, FindsEntriesIgnoringCaseButNotSeparators)
{
    NPackageSource package;
    ASSERT_TRUE(package.Open(WriteStandard().c_str()));
    EXPECT_TRUE(package.IsOpen());
    EXPECT_EQ(package.GetEntryCount(), 3u);

    // The backslash and slash spellings of one path are different names here, while case makes no
    // difference. Empty and null names are answered with -1.
    const struct
    {
        const char* name;
        int32_t index;
    } cases[] = {
        {"Textures\\Table.dds", 0},
        {"TEXTURES\\table.DDS", 0},
        {"Textures/Table.dds", -1},
        {"a.txt", 1},
        {"A.TXT", 1},
        {"b.txt", -1},
        {"", -1},
        {nullptr, -1},
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ(package.FindEntry(c.name), c.index) << (c.name ? c.name : "(null)");
    }
}

TEST_F(NPackageSourceTest, FirstOfTwoEntriesDifferingInCaseWins)
{
    // The writer refuses such names, so the package is laid out by hand.
    const std::string data = "firstsecond";
    // The 11 data bytes put the table at 27, and its size of 512 covers two records. "first"
    // occupies 16 to 20 and "second" starts at 21.
    const std::string bytes = LongHeader(7, 9, 16 + static_cast<uint32_t>(data.size()), 512) + data +
                              Entry("Same.txt", 16, 5) + Entry("SAME.TXT", 21, 6);
    mFolder.WriteFile("Old.npk", bytes);
    NPackageSource package;
    ASSERT_TRUE(package.Open((mFolder / "Old.npk").c_str()));
    EXPECT_EQ(package.GetHeader().mVersion, 7);
    // The file holds 9 in this field, yet the opened header reports 0, unlike mVersion, which
    // comes through as 7.
    EXPECT_EQ(package.GetHeader().mVersion2, 0);

    int32_t size = 0;
    std::unique_ptr<char[]> buffer;
    ASSERT_TRUE(package.ReadEntry("same.txt", size, buffer));
    EXPECT_EQ(std::string(buffer.get(), size), "first");
}

TEST_F(NPackageSourceTest, ReadEntryGivesTheBytesAndATerminatingNul)
{
    NPackageSource package;
    ASSERT_TRUE(package.Open(WriteStandard().c_str()));
    const struct
    {
        const char* name;
        bool found;
        std::string data;
    } cases[] = {
        {"a.txt", true, "alpha"},
        {"textures\\table.dds", true, "DDS table"},
        {"empty.txt", true, ""},
        {"missing.txt", false, ""},
    };
    for (const auto& c : cases)
    {
        // Size and buffer start with leftover values, so the missing entry shows that a failed
        // read overwrites both, with -1 and null.
        int32_t size = 123;
        std::unique_ptr<char[]> buffer(new char[1]);
        ASSERT_EQ(package.ReadEntry(c.name, size, buffer), c.found) << c.name;
        if (!c.found)
        {
            EXPECT_EQ(size, -1);
            EXPECT_EQ(buffer, nullptr);
            continue;
        }
        ASSERT_EQ(size, static_cast<int32_t>(c.data.size())) << c.name;
        EXPECT_EQ(std::string(buffer.get(), size), c.data);
        // The NUL lies one past the reported size and is not counted in it; even the empty entry
        // has a buffer with this one byte.
        EXPECT_EQ(buffer[size], '\0');
    }
}

TEST_F(NPackageSourceTest, OpenEntryAndLocateEntryPointAtTheData)
{
    const std::string path = WriteStandard();
    NPackageSource package;
    ASSERT_TRUE(package.Open(path.c_str()));

    FILE* handle = nullptr;
    // A result of 0 means success. The handle is already positioned at the entry's first byte, and
    // the caller has to close it.
    ASSERT_EQ(package.OpenEntry("A.txt", handle), 0);
    ASSERT_NE(handle, nullptr);
    char read[5];
    ASSERT_EQ(std::fread(read, 1, sizeof(read), handle), sizeof(read));
    std::fclose(handle);
    EXPECT_EQ(std::string(read, sizeof(read)), "alpha");

    int32_t offset = 0;
    int32_t size = 0;
    const char* where = nullptr;
    ASSERT_TRUE(package.LocateEntry("a.txt", offset, size, where));
    EXPECT_EQ(offset, 16 + 9); // behind the header and "DDS table"
    EXPECT_EQ(size, 5);
    // The location names the package file itself, so offset and size apply to that file.
    EXPECT_STREQ(where, path.c_str());

    EXPECT_FALSE(package.LocateEntry("missing.txt", offset, size, where));
    EXPECT_EQ(offset, -1);
    EXPECT_EQ(size, -1);
    EXPECT_EQ(where, nullptr);

    // This pointer is only a marker to compare and is never used as a stream. In contrast to
    // LocateEntry, a failed OpenEntry for an unknown name leaves its output argument as it was.
    FILE* untouched = reinterpret_cast<FILE*>(&offset);
    EXPECT_EQ(package.OpenEntry("missing.txt", untouched), 2);
    EXPECT_EQ(untouched, reinterpret_cast<FILE*>(&offset));
}

TEST_F(NPackageSourceTest, OpenEntryReportsAPackageThatCannotBeReopened)
{
    const std::string path = WriteStandard();
    NPackageSource package;
    ASSERT_TRUE(package.Open(path.c_str()));
    // On Linux, removing the name leaves the file's contents reachable through descriptors already
    // open. OpenEntry needs the path again and fails, while ReadEntry goes on working.
    std::filesystem::remove(path);

    FILE* handle = nullptr;
    EXPECT_NE(package.OpenEntry("a.txt", handle), 0);
    EXPECT_EQ(handle, nullptr);

    // The package's own handle still serves reads.
    int32_t size = 0;
    std::unique_ptr<char[]> buffer;
    EXPECT_TRUE(package.ReadEntry("a.txt", size, buffer));
}

TEST_F(NPackageSourceTest, SecondOpenFailsButKeepsTheNewPath)
{
    const std::string path = WriteStandard();
    NPackageSource package;
    ASSERT_TRUE(package.Open(path.c_str()));
    // The path is replaced even though the call fails, so after this GetPath no longer names the
    // package that is actually open.
    EXPECT_FALSE(package.Open("Other.npk"));
    EXPECT_EQ(package.GetPath(), "Other.npk");
    EXPECT_TRUE(package.IsOpen());
}

TEST_F(NPackageSourceTest, MissingFileStaysClosedSilently)
{
    NPackageSource package;
    EXPECT_FALSE(package.Open((mFolder / "Nothing.npk").c_str()));
    EXPECT_FALSE(package.IsOpen());
    EXPECT_EQ(LogText(), "");
}

TEST_F(NPackageSourceTest, DamagedPackagesStayClosedAndSayWhy)
{
    const std::string data = "0123456789";
    // The truncated table leaves 16 + 200 = 216 bytes where 272 are needed. In the last case 20 +
    // 0xFFFFFFFF would wrap to 19 in 32 bits and seem to fit the 282-byte file, so the range check
    // must not overflow. The offset 26 in that message is the place of the table record, not of
    // the data.
    const struct
    {
        const char* what;
        std::string bytes;
        const char* error;
    } cases[] = {
        {"truncated header", LongHeader(2, 0, 16, 256).substr(0, 10), "file of 10 bytes ends inside the 16-byte header"},
        {"truncated table", LongHeader(2, 0, 16, 256) + Entry("a.txt", 0, 4).substr(0, 200),
         "table at offset 16 of 256 bytes lies past the end of the file (216 bytes)"},
        {"huge table size", LongHeader(2, 0, 16, 0xFFFFFF00u) + Entry("a.txt", 0, 4), "table at offset 16 of"},
        {"entry past end", LongHeader(2, 0, 26, 256) + data + Entry("a.txt", 20, 0xFFFFFFFFu),
         "entry 0 at offset 26 points past the end of the file"},
    };
    for (const auto& c : cases)
    {
        mFolder.WriteFile("Bad.npk", c.bytes);
        NPackageSource package;
        EXPECT_FALSE(package.Open((mFolder / "Bad.npk").c_str())) << c.what;
        EXPECT_FALSE(package.IsOpen()) << c.what;
        EXPECT_EQ(package.GetEntryCount(), 0u) << c.what;
        EXPECT_NE(package.GetError().find(c.error), std::string::npos) << c.what << ": " << package.GetError();
        int32_t size = 0;
        std::unique_ptr<char[]> buffer;
        EXPECT_FALSE(package.ReadEntry("a.txt", size, buffer)) << c.what;

        // A sound package opened afterwards has nothing to say.
        const std::string good = WriteStandard();
        // The object that just failed is used again: a failed Open must leave it ready for another
        // one and must not let the old error linger.
        EXPECT_TRUE(package.Open(good.c_str())) << c.what;
        EXPECT_EQ(package.GetError(), "") << c.what;
    }
    // The program reports it, once, where it can name what it cannot run without.
    EXPECT_EQ(LogText(), "");
}

namespace
{
// The descriptor this process holds open on path; -1 when none.
int DescriptorOf(const std::string& path)
{
    // The links in /proc/self/fd name resolved paths, so the wanted path is resolved too before
    // comparing.
    const std::string wanted = std::filesystem::canonical(path).string();
    for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd"))
    {
        std::error_code code;
        // With an error code argument a link that cannot be read yields an empty path instead of
        // an exception, and the search moves on.
        if (std::filesystem::read_symlink(entry.path(), code).string() == wanted)
            return std::stoi(entry.path().filename().string());
    }
    return -1;
}

TEST_F(NPackageSourceTest, AFailedCloseStillClosesTheStreamOnce)
{
    const std::string path = WriteStandard();
    {
        NPackageSource source;
        ASSERT_TRUE(source.Open(path.c_str()));
        // Its descriptor closed behind its back: fclose reports the failure.
        const int descriptor = DescriptorOf(path);
        ASSERT_GE(descriptor, 0);
        ASSERT_EQ(close(descriptor), 0);
        // fclose gives up the stream even when it reports an error, and closing it a second time
        // is undefined. The source must therefore forget its handle on failure too, which IsOpen
        // and the next Close confirm.
        EXPECT_FALSE(source.Close());
        EXPECT_FALSE(source.IsOpen());
        EXPECT_TRUE(source.Close()); // nothing left to close
    } // the destructor closes nothing again
    NPackageSource again;
    EXPECT_TRUE(again.Open(path.c_str()));
    EXPECT_TRUE(again.Close());
}
} // namespace
