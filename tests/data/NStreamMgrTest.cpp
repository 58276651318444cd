/*
 * These tests drive a manager that keeps an ordered list of folder and package sources and serves
 * a file by name from the first source that has it. Tests write loose files and packages into the
 * fixture's temporary folder, add them as sources, then look names up. The index FindSource
 * returns is the position in the order of adding, so that order is part of what is tested, and -1
 * means no source has the name. The same lookup is then checked through whole reads, opened
 * handles, sizes and stream locations. Failures are observed through the out parameters and
 * through the message boxes and log text the fixture collects.
 */
#include "data/NStreamMgr.h"

#include "platform/Platform.h"
#include "tests/data/DataFileFixture.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace
{

class NStreamMgrTest : public DataFileFixture
{
protected:
    // The temporary folder as a folder source, written the engine's way.
    std::string FolderPrefix() const { return mFolder.Path() + "\\"; }

    // Folds the result of ReadFile into one string, so a table of cases can hold an expected miss
    // beside expected data. An empty file gives "" and stays distinct from "<missing>". ReadFile
    // puts up a box for a name it cannot find, so a test that expects no boxes must read only
    // names that exist.
    std::string Read(const char* name)
    {
        int32_t size = 0;
        std::unique_ptr<char[]> buffer;
        if (!mStreams.ReadFile(name, false, size, buffer))
        {
            return "<missing>";
        }
        // No terminator was asked for, so the length has to come from size.
        return std::string(buffer.get(), size);
    }

    // GoogleTest builds a new fixture object for each test, so the source list starts empty every
    // time. As a member of the derived class it is destroyed before the base's temporary folder.
    NStreamMgr mStreams;
};

// Builds the whole expected box, icon word first. The system's text for code 2 is fetched at run
// time because it depends on the platform, while the function, file and line are fixed text that
// does not follow the real source position. It holds for short names only, as long lines are
// broken in the box.
std::string NotFoundBox(const std::string& name)
{
    return "Error|No stream source was found containing file " + name +
           ".\r\n\r\nError code 2: " + PlatformErrorText(2) +
           "\r\nFunction: NStreamMgr::FindSource\r\nFile: .\\src\\NStreamMgr\r\nLine: 145";
}

} // namespace

TEST_F(NStreamMgrTest, FolderPrefixesEndInABackslash)
{
    // A missing backslash is added, one already there is not doubled, and a forward slash inside
    // the prefix is kept. Null is stored like the empty prefix, and both still add a source.
    const struct
    {
        const char* prefix;
        const char* stored;
    } cases[] = {{"", ""}, {"Data", "Data\\"}, {"Data\\", "Data\\"}, {"a/b", "a/b\\"}, {nullptr, ""}};
    for (const auto& c : cases)
    {
        mStreams.AddDirectorySource(c.prefix);
        // The list grows by one each round, so the source just added is the last one.
        const NStreamSource& source = mStreams.GetSource(mStreams.GetSourceCount() - 1);
        EXPECT_EQ(source.mPrefix, c.stored);
        EXPECT_EQ(source.mPackage, nullptr);
    }
}

TEST_F(NStreamMgrTest, FirstSourceHoldingANameServesIt)
{
    // Config.ini is in the folder and in the first package, and shared.txt is in both packages
    // with different case. Each copy has its own content, so the data read shows which source
    // served it.
    mFolder.WriteFile("Config.ini", "loose");
    const std::string engine =
        WritePackage("Engine.npk", {File("Config.ini", "engine"), File("shared.txt", "engine shared")});
    const std::string game =
        WritePackage("Brackwin.npk", {File("SHARED.TXT", "game shared"), File("game.ndd", "game only")});
    mStreams.AddDirectorySource(mFolder.Path().c_str());
    mStreams.AddPackageSource(engine.c_str());
    mStreams.AddPackageSource(game.c_str());
    ASSERT_EQ(mStreams.GetSourceCount(), 3u);

    const struct
    {
        const char* name;
        int32_t source;
        const char* data;
    } cases[] = {
        {"Config.ini", 0, "loose"}, // loose file beats the package entry
        {"shared.txt", 1, "engine shared"}, // the package added first wins
        {"Game.NDD", 2, "game only"}, // package names ignore case
        {"missing.txt", -1, "<missing>"},
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ(mStreams.FindSource(c.name, false), c.source) << c.name;
        EXPECT_EQ(Read(c.name), c.data) << c.name;
    }
}

TEST_F(NStreamMgrTest, ProgramFolderServesLooseFilesBeforeThePackages)
{
    // As start-up sets it up: the program's folder is the current folder and
    // its source has the empty prefix, added before the packages.
    struct CurrentFolder
    {
        // Read when the object is made, which is before the folder is changed below.
        std::string previous = PlatformGetCurrentDirectory();
        // The current folder belongs to the whole process. Restoring it in a destructor also
        // covers an ASSERT that leaves the test early, so later tests don't start in this one's
        // folder.
        ~CurrentFolder() { PlatformSetCurrentDirectory(previous.c_str()); }
    } restore;
    ASSERT_TRUE(PlatformSetCurrentDirectory(mFolder.Path().c_str()));
    mFolder.WriteFile("BrackwinPlayer.ndd", "loose player");
    mFolder.WriteFile("Textures/Table.dds", "loose table");
    mStreams.AddDirectorySource("");
    mStreams.AddPackageSource(WritePackage("Engine.npk", {File("brackwinplayer.ndd", "packed player"),
                                                          File("Textures\\table.dds", "packed table"),
                                                          File("Only.txt", "packed only")})
                                  .c_str());

    const struct
    {
        const char* name;
        int32_t source;
        const char* data;
    } cases[] = {
        {"BrackwinPlayer.ndd", 0, "loose player"},
        {"BRACKWINPLAYER.NDD", 0, "loose player"},
        {"textures\\TABLE.dds", 0, "loose table"},
        {"Textures/Table.dds", 0, "loose table"}, // a folder takes either separator
        {"only.TXT", 1, "packed only"},
    };
    // Loose names match whatever their case, just as packed ones do. Only.txt has no loose copy,
    // so its lookup falls through to index 1.
    for (const auto& c : cases)
    {
        EXPECT_EQ(mStreams.FindSource(c.name, false), c.source) << c.name;
        EXPECT_EQ(Read(c.name), c.data) << c.name;
    }
    EXPECT_TRUE(Boxes().empty());
}

TEST_F(NStreamMgrTest, PackageNamesKeepTheirSeparator)
{
    mStreams.AddPackageSource(WritePackage("Engine.npk", {File("Textures\\table.dds", "DDS")}).c_str());
    // Case is ignored inside a package but the separator is not, unlike in a folder source.
    EXPECT_EQ(mStreams.FindSource("TEXTURES\\TABLE.DDS", false), 0);
    EXPECT_EQ(mStreams.FindSource("Textures/table.dds", false), -1);
}

TEST_F(NStreamMgrTest, PackagesThatServeNothingAreNamedWithWhatTheyAre)
{
    // An empty or null path is skipped silently: it adds neither a source nor a problem.
    mStreams.AddPackageSource("");
    mStreams.AddPackageSource(nullptr);
    EXPECT_EQ(mStreams.GetSourceCount(), 0u);
    EXPECT_TRUE(mStreams.GetPackageProblems().empty());

    // A table size far beyond the 16 bytes present.
    mFolder.WriteFile("Damaged.npk", std::string(".npk\x02\x00\x00\x00\x10\x00\x00\x00\x00\xff\xff\xff", 16));
    std::filesystem::create_directory(mFolder / "Folder.npk");
    ASSERT_EQ(mkfifo((mFolder / "Pipe.npk").c_str(), 0600), 0);
    const struct
    {
        std::string path;
        bool source; // kept as a source that holds nothing
        const char* what;
    } cases[] = {
        {mFolder / "Missing.npk", false, "was not found"},
        {mFolder / "Damaged.npk", true,
         "is damaged: table at offset 16 of 4294967040 bytes lies past the end of the file (16 bytes)"},
        {mFolder / "Folder.npk", false, "is a folder, not a package file"},
        // Opening it would wait for a writer: it is never opened.
        {mFolder / "Pipe.npk", false, "is a FIFO (named pipe), not a package file"},
        {"/dev/null", false, "is a device, not a package file"},
    };
    mStreams.AddPackageSource(WritePackage("Engine.npk", {File("a.txt", "alpha")}).c_str());
    for (const auto& c : cases)
        mStreams.AddPackageSource(c.path.c_str());
    // A sound package after them still serves.
    mStreams.AddPackageSource(WritePackage("Game.npk", {File("b.txt", "beta")}).c_str());

    ASSERT_EQ(mStreams.GetPackageProblems().size(), std::size(cases));
    // Starts at 2 for Engine.npk and Game.npk. Only the damaged package adds one more, which makes
    // 3.
    uint32_t sources = 2;
    for (size_t i = 0; i < std::size(cases); ++i)
    {
        SCOPED_TRACE(cases[i].path);
        // Problems are kept in the order the packages were added, so index i matches case i.
        EXPECT_EQ(mStreams.GetPackageProblems()[i].mPath, cases[i].path);
        EXPECT_EQ(mStreams.GetPackageProblems()[i].mWhat, cases[i].what);
        sources += cases[i].source ? 1 : 0;
    }
    EXPECT_EQ(mStreams.GetSourceCount(), sources);
    EXPECT_EQ(Read("a.txt"), "alpha");
    EXPECT_EQ(Read("b.txt"), "beta");
    EXPECT_EQ(mStreams.FindSource("c.txt", false), -1);
    EXPECT_TRUE(Boxes().empty());
}

TEST_F(NStreamMgrTest, MissingNamesShowTheBoxOnlyWhenReporting)
{
    mStreams.AddDirectorySource(FolderPrefix().c_str());
    EXPECT_EQ(mStreams.FindSource("missing.txt", false), -1);
    // The size and buffer start with values a failure must replace, so the checks prove that -1
    // and null were really written.
    int32_t quietSize = 7;
    std::unique_ptr<char[]> quietBuffer(new char[1]);
    EXPECT_FALSE(mStreams.ReadFileIfPresent("missing.txt", true, quietSize, quietBuffer));
    EXPECT_EQ(quietSize, -1);
    EXPECT_EQ(quietBuffer, nullptr);
    EXPECT_TRUE(Boxes().empty());

    int32_t size = 7;
    std::unique_ptr<char[]> buffer(new char[1]);
    EXPECT_FALSE(mStreams.ReadFile("missing.txt", true, size, buffer));
    EXPECT_EQ(size, -1);
    EXPECT_EQ(buffer, nullptr);
    ASSERT_EQ(Boxes().size(), 1u);
    EXPECT_EQ(Boxes()[0], NotFoundBox("missing.txt"));
    EXPECT_EQ(BoxIcons()[0], PlatformBoxIcon::kError);

    // A marker address that is only compared, never used as a file. It shows that OpenFile leaves
    // the handle alone when the name is not found.
    FILE* handle = reinterpret_cast<FILE*>(&size);
    EXPECT_EQ(mStreams.OpenFile("missing.txt", handle), kStreamNotFound);
    EXPECT_EQ(handle, reinterpret_cast<FILE*>(&size));
    EXPECT_EQ(mStreams.GetFileSize("missing.txt"), -1);

    NStreamLocation location;
    mStreams.GetStreamLocation("missing.txt", location);
    EXPECT_TRUE(location.mPath.IsEmpty());
    EXPECT_EQ(location.mOffset, -1);
    EXPECT_EQ(location.mSize, -1);
    // One box each from ReadFile, OpenFile, GetFileSize and GetStreamLocation.
    EXPECT_EQ(Boxes().size(), 4u);
}

TEST_F(NStreamMgrTest, BoxTextIsCutToItsBuffer)
{
    const std::string name(400, 'n');
    testing::internal::CaptureStderr();
    ShowSystemErrorBox(2, ("No stream source was found containing file " + name + ".").c_str());
    const std::string printed = testing::internal::GetCapturedStderr();
    // The message is cut to 255 characters. The prefix before it and one character after it are
    // not counted in that limit.
    EXPECT_EQ(printed.size(), std::string("Error: ").size() + 255 + 1);
    EXPECT_EQ(printed.rfind("Error: No stream source was found containing file nnn", 0), 0u);
    // The box shows the same text with its long lines broken.
    ASSERT_EQ(Boxes().size(), 1u);
    // The words up to "file" take 42 characters and the space after them one, leaving 255 - 43 =
    // 212 for the name. Broken at 72, that gives lines of 72, 72 and 68.
    EXPECT_EQ(Boxes()[0], "Error|" + printed.substr(7, 42) + "\n" + name.substr(0, 72) + "\n" + name.substr(0, 72) +
                              "\n" + name.substr(0, 68));
}

TEST_F(NStreamMgrTest, EmptyLooseFileWithAndWithoutTerminator)
{
    mFolder.WriteFile("empty.txt", "");
    mStreams.AddDirectorySource(FolderPrefix().c_str());
    for (bool terminate : {true, false})
    {
        int32_t size = -5;
        std::unique_ptr<char[]> buffer;
        ASSERT_TRUE(mStreams.ReadFile("empty.txt", terminate, size, buffer)) << terminate;
        EXPECT_EQ(size, 0);
        if (terminate)
        {
            // Only the terminated read promises a byte to look at when the size is 0.
            EXPECT_EQ(buffer[0], '\0');
        }
    }
}

TEST_F(NStreamMgrTest, OpenFileIsPositionedAtTheData)
{
    mFolder.WriteFile("loose.txt", "loose bytes");
    mStreams.AddDirectorySource(FolderPrefix().c_str());
    // packed.txt comes second, so a handle left at the start of the package or of its data would
    // read the wrong bytes.
    mStreams.AddPackageSource(
        WritePackage("Engine.npk", {File("first.txt", "first"), File("packed.txt", "packed")}).c_str());
    const struct
    {
        const char* name;
        std::string data;
    } cases[] = {{"loose.txt", "loose bytes"}, {"packed.txt", "packed"}};
    for (const auto& c : cases)
    {
        FILE* handle = nullptr;
        ASSERT_EQ(mStreams.OpenFile(c.name, handle), 0) << c.name;
        ASSERT_NE(handle, nullptr);
        // The handle is open on the whole package, so its end of file does not mark the end of the
        // entry; the length has to come from GetFileSize.
        const int32_t size = mStreams.GetFileSize(c.name);
        ASSERT_EQ(size, static_cast<int32_t>(c.data.size()));
        std::string read(size, '\0');
        EXPECT_EQ(std::fread(read.data(), 1, read.size(), handle), read.size());
        // The caller owns the handle OpenFile gives out and must close it.
        std::fclose(handle);
        EXPECT_EQ(read, c.data);
    }
}

TEST_F(NStreamMgrTest, OpenFileOfAPackageThatCannotBeReopenedIsAnError)
{
    const std::string path = WritePackage("Engine.npk", {File("packed.txt", "packed")});
    mStreams.AddPackageSource(path.c_str());
    // On POSIX systems a removed file stays readable through handles already open, but its path
    // can't be opened again. OpenFile needs the path, while ReadFile does not.
    std::filesystem::remove(path);

    FILE* handle = nullptr;
    EXPECT_NE(mStreams.OpenFile("packed.txt", handle), 0);
    EXPECT_EQ(handle, nullptr);
    EXPECT_EQ(Read("packed.txt"), "packed"); // the package's own handle is still open
}

TEST_F(NStreamMgrTest, StreamLocationsOfPackedAndLooseFiles)
{
    mFolder.WriteFile("Music.ogg", "OggS loose");
    const std::string engine = WritePackage("Engine.npk", {File("intro.txt", "1234"), File("Theme.ogg", "OggS")});
    mStreams.AddDirectorySource(FolderPrefix().c_str());
    mStreams.AddPackageSource(engine.c_str());

    const struct
    {
        const char* name;
        std::string path;
        int32_t offset;
        int32_t size;
    } cases[] = {
        {"theme.ogg", engine, 16 + 4, 4},
        {"Music.ogg", FolderPrefix() + "Music.ogg", 0, 10},
    };
    // Packed data starts at byte 16 and intro.txt fills 4 bytes, so theme.ogg lies at 20. A loose
    // file is given whole, from offset 0 with all its 10 bytes.
    for (const auto& c : cases)
    {
        NStreamLocation location;
        mStreams.GetStreamLocation(c.name, location);
        EXPECT_EQ(location.mFile, nullptr);
        EXPECT_STREQ(location.mPath.GetText(), c.path.c_str()) << c.name;
        EXPECT_EQ(location.mOffset, c.offset) << c.name;
        EXPECT_EQ(location.mSize, c.size) << c.name;
    }
    EXPECT_TRUE(Boxes().empty());
}

TEST_F(NStreamMgrTest, LooseFileTooBigForItsSizeIsUnreadableNotAnEmptySuccess)
{
    // Sparse, so it costs no disk: 3 GiB does not fit the manager's 32-bit sizes.
    mFolder.WriteFile("Huge.bin", "");
    // 3 GiB is 3221225472, above the signed 32-bit limit of 2147483647. The ull suffix keeps the
    // shift itself from overflowing an int.
    std::filesystem::resize_file(mFolder / "Huge.bin", 3ull << 30);
    mStreams.AddDirectorySource(FolderPrefix().c_str());
    // Lookup still succeeds, since the file exists; it is the size that fails later.
    ASSERT_EQ(mStreams.FindSource("Huge.bin", false), 0);

    int32_t size = 0;
    std::unique_ptr<char[]> buffer;
    EXPECT_FALSE(mStreams.ReadFile("Huge.bin", false, size, buffer));
    EXPECT_EQ(size, -1);
    EXPECT_EQ(buffer, nullptr);
    EXPECT_EQ(mStreams.GetFileSize("Huge.bin"), -1);
    NStreamLocation location;
    mStreams.GetStreamLocation("Huge.bin", location);
    EXPECT_EQ(location.mSize, -1);
    EXPECT_NE(LogText().find("cannot read loose file"), std::string::npos);
}

TEST_F(NStreamMgrTest, JoinedPathsAreNotLimitedTo255Bytes)
{
    // The two parts alone make 200 + 1 + 120 = 321 bytes, while each stays below the 255 that
    // common file systems allow for a single name.
    const std::string folder(200, 'f');
    const std::string name(120, 'n');
    mFolder.WriteFile(folder + "/" + name, "far away");
    mStreams.AddDirectorySource((FolderPrefix() + folder).c_str());
    EXPECT_EQ(mStreams.FindSource(name.c_str(), false), 0);
    EXPECT_EQ(Read(name.c_str()), "far away");
    EXPECT_EQ(mStreams.GetFileSize(name.c_str()), 8);
}

TEST_F(NStreamMgrTest, CloseSourcesEmptiesTheList)
{
    mFolder.WriteFile("a.txt", "a");
    mStreams.AddDirectorySource(FolderPrefix().c_str());
    mStreams.AddPackageSource(WritePackage("Engine.npk", {File("b.txt", "b")}).c_str());
    ASSERT_EQ(mStreams.FindSource("b.txt", false), 1);
    mStreams.CloseSources();
    EXPECT_EQ(mStreams.GetSourceCount(), 0u);
    // a.txt is still on disk, so the miss comes from the emptied list.
    EXPECT_EQ(mStreams.FindSource("a.txt", false), -1);
}

TEST_F(NStreamMgrTest, OneManagerUntilTheTeardown)
{
    NStreamMgr* first = NStreamMgr::GetInstance();
    EXPECT_EQ(NStreamMgr::GetInstance(), first);
    first->AddDirectorySource("");
    NStreamMgr::DestroyInstance();
    // A new manager could land at the old address, so the empty source list is checked instead of
    // the pointer. The pointer in first is no longer valid here.
    EXPECT_EQ(NStreamMgr::GetInstance()->GetSourceCount(), 0u);
    // The call above made another instance, which must not outlive this test.
    NStreamMgr::DestroyInstance();
}
