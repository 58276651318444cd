/*
 * Exercises the file and path helpers against a temporary folder that also serves as the user data
 * home. One group reads, copies, replaces and checksums small files written by each test,
 * including cut and oversized records. The other splits and resolves paths, builds folders from
 * them and lists directories. Paths come back with '\' separators, while the checks on disk go
 * through std::filesystem. The application instance is destroyed around each test, so no test
 * works with one left by another.
 */
#include "core/FileUtil.h"

#include "core/NCoreApp.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace
{
class FileUtil : public testing::Test
{
protected:
    void SetUp() override
    {
        // The old instance goes before the data home changes, so that nothing it holds from an
        // earlier home is used in this test.
        NCoreApp::DestroyInstance(false);
        mTemp.BecomeDataHome();
    }
    void TearDown() override { NCoreApp::DestroyInstance(false); }

    // The temp folder as the engine writes it: '\' separators throughout.
    std::string EngineTemp() const { return NormalizeSlashes(mTemp.Path().c_str()).GetText(); }

    TempFolder mTemp;
};

// Empty parts stay visible as bare separators: "a" followed by an empty part gives "a|". An empty
// list and a single empty part both give an empty string, however.
std::string JoinParts(const NArray<NString>& parts)
{
    std::string joined;
    for (uint32_t i = 0; i < parts.GetCount(); ++i)
        joined += (i ? "|" : "") + std::string(parts[i].GetText());
    return joined;
}

// Lowest byte first, as the readers expect: 1000 is 0x3E8 and becomes E8 03 00 00.
std::string Le32(uint32_t value)
{
    return {char(value), char(value >> 8), char(value >> 16), char(value >> 24)};
}

// Runs body on the file opened for reading; the file is closed afterwards.
template <typename Body>
void WithFile(const std::string& path, Body body)
{
    FILE* file = fopen(path.c_str(), "rb");
    ASSERT_NE(file, nullptr);
    // An ASSERT that fails inside a lambda body leaves just that lambda, so the file is still
    // closed.
    body(file);
    fclose(file);
}
}

TEST_F(FileUtil, FileExistsOnlyForReadableFiles)
{
    mTemp.WriteFile("Data/File.txt", "x");
    const struct
    {
        std::string path;
        bool expected;
    } cases[] = {
        {mTemp / "Data/File.txt", true},
        {mTemp / "data\\file.TXT", true}, // engine spelling
        {mTemp / "Data", false},          // a folder is no file
        {mTemp / "Data/missing.txt", false},
        {"", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FileExists(c.path.c_str()), c.expected) << c.path;
    // A null path is answered with false, like the empty one.
    EXPECT_FALSE(FileExists(nullptr));
}

TEST_F(FileUtil, ReadRestOfFileReadsFromTheStart)
{
    mTemp.WriteFile("text.ini", "hello");
    mTemp.WriteFile("empty.ini", "");
    WithFile(mTemp / "text.ini", [](FILE* file) {
        // One byte is consumed first, yet the full five are returned below, so the reader goes
        // back to the start by itself.
        fgetc(file);
        char* buffer = nullptr;
        // The length leaves out the terminator that is added to the buffer. The caller owns the
        // buffer and frees it with delete[].
        EXPECT_EQ(ReadRestOfFile(file, &buffer), 5);
        ASSERT_NE(buffer, nullptr);
        EXPECT_STREQ(buffer, "hello");
        delete[] buffer;
        // A cap below the size refuses the file before reading it.
        EXPECT_EQ(ReadRestOfFile(file, &buffer, 4), -1);
        // The pointer still held the freed buffer; the refusal overwrites it with null, so it
        // cannot be freed twice.
        EXPECT_EQ(buffer, nullptr);
        // A cap equal to the size is accepted.
        EXPECT_EQ(ReadRestOfFile(file, &buffer, 5), 5);
        delete[] buffer;
    });
    WithFile(mTemp / "empty.ini", [](FILE* file) {
        char* buffer = nullptr;
        // An empty file is a success with length 0, and it still hands over a buffer that must be
        // freed.
        EXPECT_EQ(ReadRestOfFile(file, &buffer), 0);
        ASSERT_NE(buffer, nullptr);
        EXPECT_STREQ(buffer, "");
        delete[] buffer;
    });
}

TEST_F(FileUtil, CopyFileContentsCopiesOrLeavesNothing)
{
    std::string bytes(20000, '\0');
    // The pattern contains zero bytes, beginning with the first, so a copy that stopped at a
    // terminator would be noticed.
    for (size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = char(i * 31);
    mTemp.WriteFile("source.bin", bytes);
    EXPECT_TRUE(CopyFileContents((mTemp / "source.bin").c_str(), (mTemp / "target.bin").c_str()));
    EXPECT_EQ(TempFolder::ReadFile(mTemp / "target.bin"), bytes);

    EXPECT_FALSE(CopyFileContents((mTemp / "missing.bin").c_str(), (mTemp / "other.bin").c_str()));
    // A failed copy must not leave an empty target behind.
    EXPECT_FALSE(std::filesystem::exists(mTemp / "other.bin"));
    EXPECT_FALSE(CopyFileContents("", (mTemp / "other.bin").c_str()));
    EXPECT_FALSE(CopyFileContents((mTemp / "source.bin").c_str(), nullptr));
}

TEST_F(FileUtil, ReplaceFileWithMovesTheSourceOverTheTarget)
{
    mTemp.WriteFile("Download.dat", "old");
    mTemp.WriteFile("Download.dat.part", "new");
    EXPECT_TRUE(ReplaceFileWith((mTemp / "Download.dat").c_str(), (mTemp / "Download.dat.part").c_str()));
    EXPECT_EQ(TempFolder::ReadFile(mTemp / "Download.dat"), "new");
    EXPECT_FALSE(std::filesystem::exists(mTemp / "Download.dat.part"));

    // A missing source leaves the target untouched.
    EXPECT_FALSE(ReplaceFileWith((mTemp / "Download.dat").c_str(), (mTemp / "Download.dat.part").c_str()));
    EXPECT_EQ(TempFolder::ReadFile(mTemp / "Download.dat"), "new");
}

TEST_F(FileUtil, FileXorChecksumFoldsLittleEndianWords)
{
    const struct
    {
        std::string bytes;
        uint32_t expected;
    } cases[] = {
        {"", 0},
        {std::string("\x01\x02\x03\x04", 4), 0x04030201},
        // A short last word counts with zero high bytes: 0x04030201 ^ 0x00000605.
        {std::string("\x01\x02\x03\x04\x05\x06", 6), 0x04030404},
        {std::string("\xFF\x00\x00\x80\xFF\x00\x00\x80", 8), 0},
    };
    for (const auto& c : cases)
    {
        mTemp.WriteFile("sum.bin", c.bytes);
        // The start value shows that the checksum is set and not folded into what was there. On
        // failure it is set to 0 as well, as the last check expects.
        uint32_t checksum = 0xDEADBEEF;
        EXPECT_TRUE(FileXorChecksum((mTemp / "sum.bin").c_str(), checksum));
        EXPECT_EQ(checksum, c.expected) << c.bytes.size() << " bytes";
    }
    uint32_t checksum = 0xDEADBEEF;
    EXPECT_FALSE(FileXorChecksum((mTemp / "missing.bin").c_str(), checksum));
    EXPECT_EQ(checksum, 0u);
}

TEST_F(FileUtil, FileReadSizedStringAllocatesOrCutsAndStaysAligned)
{
    mTemp.WriteFile("records.bin", Le32(5) + "slot1" + Le32(3) + "abc" + Le32(77));
    WithFile(mTemp / "records.bin", [](FILE* file) {
        // A null buffer with capacity 0 asks the function to allocate. It then reports the length
        // without the terminator, 5, and the caller frees the buffer.
        char* owned = nullptr;
        uint32_t capacity = 0;
        ASSERT_TRUE(FileReadSizedString(file, owned, capacity));
        EXPECT_STREQ(owned, "slot1");
        EXPECT_EQ(capacity, 5u);
        delete[] owned;

        char small[3];
        char* buffer = small;
        // Capacity does not count the terminator, so an array of 3 is passed as 2: "abc" is cut to
        // "ab" and the third byte ends the string.
        capacity = 2;
        ASSERT_TRUE(FileReadSizedString(file, buffer, capacity));
        EXPECT_STREQ(small, "ab");
        EXPECT_EQ(capacity, 2u);

        // The cut string's rest was skipped: the next field reads whole.
        unsigned char next[4];
        // The position is now 4 + 5 + 4 + 3 = 16, where the last length begins, whose low byte is
        // 77.
        ASSERT_EQ(fread(next, 1, 4, file), 4u);
        EXPECT_EQ(next[0], 77);
    });
}

TEST_F(FileUtil, FileReadSizedStringRefusesLengthsBeyondTheFile)
{
    const std::string files[] = {
        Le32(0xFFFFFFFF) + "abc", // would wrap n + 1
        Le32(10) + "short",
        std::string("\x05\x00", 2), // the length itself is cut
    };
    for (const std::string& bytes : files)
    {
        mTemp.WriteFile("bad.bin", bytes);
        WithFile(mTemp / "bad.bin", [](FILE* file) {
            char* buffer = nullptr;
            uint32_t capacity = 0;
            EXPECT_FALSE(FileReadSizedString(file, buffer, capacity));
            // A refused length allocates nothing, so there is nothing to free.
            EXPECT_EQ(buffer, nullptr);
        });
    }
}

TEST_F(FileUtil, FileReadHashedNameKeepsTheFirst1023BytesIgnoringCase)
{
    const std::string longName(2000, 'Q');
    mTemp.WriteFile("names.bin", Le32(5) + "SLOT1" + Le32(2000) + longName + Le32(1000));
    WithFile(mTemp / "names.bin", [&](FILE* file) {
        EXPECT_EQ(FileReadHashedName(file), NHashedString::FromText("slot1"));
        // Of the 2000 bytes just the first 1023 enter the hash, so two names that differ after
        // that point would get the same id.
        EXPECT_EQ(FileReadHashedName(file), NHashedString::FromText(longName.substr(0, 1023).c_str()));
        EXPECT_EQ(FileReadHashedName(file), gNullNameId); // length beyond the file
    });
}

TEST_F(FileUtil, GetUserDataPathBuildsAndCreatesTheFolders)
{
    char path[kMaxPathBytes];
    // With the flag set the folders are made on disk, and the separator at the end of the last
    // part is kept in the path.
    ASSERT_TRUE(GetUserDataPath(path, true, "Quendle", "Logs\\"));
    EXPECT_EQ(std::string(path), mTemp.Path() + "\\My Games\\Quendle\\Logs\\");
    EXPECT_TRUE(std::filesystem::is_directory(mTemp / "My Games/Quendle/Logs"));

    // Without the flag only the text is built. A null part adds no separator, and empty parts
    // behave the same way below.
    ASSERT_TRUE(GetUserDataPath(path, false, "Other", nullptr));
    EXPECT_EQ(std::string(path), mTemp.Path() + "\\My Games\\Other");
    EXPECT_FALSE(std::filesystem::exists(mTemp / "My Games/Other"));

    ASSERT_TRUE(GetUserDataPath(path, false, "", ""));
    EXPECT_EQ(std::string(path), mTemp.Path() + "\\My Games");
}

TEST_F(FileUtil, GetUserDataPathRefusesWhatDoesNotFit)
{
    // The part alone is as long as the whole buffer, so the path cannot fit whatever the home
    // folder is.
    const std::string longPart(kMaxPathBytes, 'p');
    char path[kMaxPathBytes] = "stale";
    EXPECT_FALSE(GetUserDataPath(path, true, "Quendle", longPart.c_str()));
    // The buffer is emptied on failure, so the old text cannot be mistaken for a result.
    EXPECT_STREQ(path, "");
}

TEST_F(FileUtil, SplitPathMarksTheRootAndTreatsSlashesAsSeparators)
{
    const struct
    {
        const char* path;
        const char* parts;
    } cases[] = {
        {"\\a\\b", "$ROOT$|a|b"},
        {"a/b\\c", "a|b|c"},
        {"", "$ROOT$"},
        {"a\\", "a|"},
        {"/home/user", "$ROOT$|home|user"},
    };
    // A leading separator becomes the marker $ROOT$, and so does the empty path. A trailing
    // separator leaves an empty last part.
    for (const auto& c : cases)
        EXPECT_EQ(JoinParts(SplitPath(c.path)), c.parts) << c.path;
}

TEST_F(FileUtil, ResolvePathPartsAppliesRootsDotsAndParents)
{
    const struct
    {
        const char* path;
        const char* resolved;
    } cases[] = {
        {"a\\..\\b", "b"},
        {"..\\a", "..|a"},
        {"a\\..\\..\\b", "..|b"},           // a run of ".." keeps the extra one
        {"a\\b\\..\\..\\..\\c", "..|c"},
        {"a/./b//c", "a|b|c"},
        {"base\\C:\\x", "C:|x"},            // a drive discards what comes before
        {"base\\~\\x", "~|x"},
        {"\\x\\y", "|x|y"},                 // joins to a path beginning with '\'
        {"\\..\\x", "|x"},                  // nothing lies above the root
        {"", ""},
    };
    for (const auto& c : cases)
    {
        NArray<NString> parts = SplitPath(c.path);
        // The list is changed in place. For a\b\..\..\..\c the first two ".." remove b and a; the
        // third finds nothing to remove and stays, which gives "..|c". The root marker turns into
        // an empty part, so joining yields a leading separator.
        ResolvePathParts(parts);
        EXPECT_EQ(JoinParts(parts), c.resolved) << c.path;
    }
}

TEST_F(FileUtil, MakeFolderPathJoinsResolvesAndCreates)
{
    const std::string base = EngineTemp();
    EXPECT_EQ(std::string(MakeFolderPath(base.c_str(), "one/two").GetText()), base + "\\one\\two\\");
    EXPECT_TRUE(std::filesystem::is_directory(mTemp / "one/two"));

    // The ".." is resolved before anything is created, and the result ends with a separator.
    EXPECT_EQ(std::string(MakeFolderPath(base.c_str(), "one\\..\\three").GetText()), base + "\\three\\");
    EXPECT_TRUE(std::filesystem::is_directory(mTemp / "three"));

    // A relative path beginning with '\' discards the base.
    const std::string rooted = base + "\\four";
    EXPECT_EQ(std::string(MakeFolderPath("not\\made", rooted.c_str()).GetText()), base + "\\four\\");
    // Had the discarded base been used, this folder would have appeared in the working directory.
    EXPECT_FALSE(std::filesystem::exists("not"));

    // The empty relative path is a root of its own.
    EXPECT_STREQ(MakeFolderPath(base.c_str(), "").GetText(), "\\");
}

TEST_F(FileUtil, BuildUserDataPathSitsInTheProductFolder)
{
    // The folders are created without a flag to ask for it, and the path ends with a separator.
    const NString path = BuildUserDataPath("Saves\\slot1");
    EXPECT_EQ(std::string(path.GetText()), EngineTemp() + "\\My Games\\VELK Core\\Saves\\slot1\\");
    EXPECT_TRUE(std::filesystem::is_directory(mTemp / "My Games/VELK Core/Saves/slot1"));
}

TEST_F(FileUtil, ListDirectoryListsVisibleFoldersDepthFirst)
{
    // Writing the files creates the folders around them. The names beginning with a dot and the
    // plain file must not show up in the lists.
    for (const char* file : {"Saves/Slot2/a/state.nsd", "Saves/etc/x", "Saves/Slot1/.hidden/x", "Saves/.cache/x",
                             "Saves/file.txt"})
        mTemp.WriteFile(file, "");
    // The base ends with a separator because the prefix is appended to it directly.
    const std::string base = mTemp.Path() + "\\Saves\\";
    const struct
    {
        const char* mask;
        bool recursive;
        const char* prefix;
        const char* expected;
    } cases[] = {
        {"*", false, "", "Slot1|Slot2|etc"},
        {"*", true, "", "Slot1|Slot2|Slot2\\a|etc"},
        {"slot?", false, "", "Slot1|Slot2"},
        {"*", false, "Slot2\\", "Slot2\\a"},
        {"*.txt", false, "", ""},
    };
    for (const auto& c : cases)
    {
        NArray<NString> folders;
        // Upper-case names sort before lower-case ones, so etc comes last, although the mask
        // itself ignores case. A prefix selects the folder below the base to list and is repeated
        // in front of each result.
        ListDirectory(base.c_str(), c.mask, folders, c.recursive, c.prefix);
        EXPECT_EQ(JoinParts(folders), c.expected) << c.mask << (c.recursive ? " recursive" : "");
    }
    NArray<NString> none;
    ListDirectory((mTemp.Path() + "\\missing\\").c_str(), "*", none, true, "");
    // A missing folder gives an empty list, not an error.
    EXPECT_EQ(none.GetCount(), 0u);
}
