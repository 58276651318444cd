/*
 * Packs small temporary folders into a package file and checks both the list of gathered inputs
 * and the bytes that come back. Gathering walks the source folder and yields backslash names,
 * definitions compiled from .ndd.xml or taken from a compiled folder, and the sizes of plain files
 * whose bytes stay on disk; writing then copies those bytes. The result is read back through the
 * NStreamMgr singleton or by parsing the raw file. That singleton would carry package sources from
 * one test into the next, so the fixture destroys it in TearDown.
 */
#include "tools/PackageFolder.h"

#include "data/NDefNode.h"
#include "data/NStreamMgr.h"
#include "tests/support/TempFolder.h"
#include "tools/NddXml.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace
{
NHashedString Name(const char* text)
{
    return NHashedString::FromText(text);
}

class PackageFolderTest : public testing::Test
{
protected:
    void TearDown() override { NStreamMgr::DestroyInstance(); }

    // Builds the full path of a source file. Tests also splice it into expected messages, which
    // quote paths in this exact form.
    std::string Source(const std::string& relative) const { return mFolder / ("source/" + relative); }

    void WriteSource(const std::string& relative, const std::string& bytes) const
    {
        mFolder.WriteFile("source/" + relative, bytes);
    }

    // Gathers and writes in one call. An empty compiled name is passed on as empty, meaning that
    // definitions are compiled from their sources; joining it to the temporary folder would name a
    // real folder instead.
    bool Pack(std::string& error, const std::string& compiled = "") const
    {
        return PackFolder(mFolder / "source", compiled.empty() ? "" : mFolder / compiled, Package(), error);
    }

    std::string Package() const { return mFolder / "out/Test.npk"; }

    TempFolder mFolder;
};

// Keeps the order of the gathered list, so comparing the result with a literal vector checks
// sorting as well as content.
std::vector<std::string> Names(const std::vector<NPackageInput>& files)
{
    std::vector<std::string> names;
    for (const NPackageInput& file : files)
        names.push_back(file.mName);
    return names;
}
} // namespace

TEST_F(PackageFolderTest, PacksEveryFileUnderItsBackslashNameAndReadsBackThroughTheStreamManager)
{
    WriteSource("Version.ini", "[Version]\nEngineVersion: 5\n");
    WriteSource("Sub/Deep/notes.txt", "deep bytes");
    // The definition is written as XML, but it is packed in compiled form with the .xml ending
    // dropped, so Defs/Thing.ndd.xml becomes Defs\Thing.ndd.
    WriteSource("Defs/Thing.ndd.xml",
                "<Thing>\n  <Data>\n    <Datum Name=\"Count\" Value=\"3\"/>\n  </Data>\n</Thing>\n");
    WriteSource("empty.bin", "");
    WriteSource(".hidden", "not data");
    WriteSource(".git/config", "not data");

    std::vector<NPackageInput> files;
    std::string error;
    ASSERT_TRUE(GatherPackageFiles(mFolder / "source", "", files, error)) << error;
    // The order is by byte value and not by alphabet: capitals sort before small letters, which
    // puts Version.ini ahead of empty.bin. The two dot entries, a file and a folder, are left out.
    EXPECT_EQ(Names(files),
              (std::vector<std::string>{"Defs\\Thing.ndd", "Sub\\Deep\\notes.txt", "Version.ini", "empty.bin"}));

    ASSERT_TRUE(Pack(error)) << error;
    NStreamMgr* streams = NStreamMgr::GetInstance();
    streams->AddPackageSource(Package().c_str());
    ASSERT_EQ(streams->GetSourceCount(), 1u);

    const struct
    {
        const char* name;
        const char* bytes;
    } cases[] = {
        {"sub\\DEEP\\Notes.TXT", "deep bytes"}, // the engine's lookup ignores case
        {"Version.ini", "[Version]\nEngineVersion: 5\n"},
        {"empty.bin", ""},
    };
    for (const auto& c : cases)
    {
        int32_t size = -1;
        std::unique_ptr<char[]> buffer;
        ASSERT_TRUE(streams->ReadFile(c.name, false, size, buffer)) << c.name;
        // The string is built from the reported size, so a wrong size fails here even if the
        // leading bytes match.
        EXPECT_EQ(std::string(buffer.get(), size), c.bytes) << c.name;
    }
    EXPECT_EQ(streams->FindSource("Sub/Deep/notes.txt", false), -1); // '/' is not the engine's separator
    EXPECT_EQ(streams->FindSource(".hidden", false), -1);

    NDefNode thing;
    // No file of this name was written to the source folder, so a successful load shows that the
    // package holds the compiled form and that it can be parsed.
    ASSERT_TRUE(thing.LoadFile("Defs\\Thing.ndd"));
    EXPECT_EQ(thing.GetName(), Name("Thing"));
    const NDefNode& datum = thing.FindChild(0, Name("Data")).FindChild(0, Name("Datum"));
    ASSERT_FALSE(datum.IsNull());
    EXPECT_STREQ(datum.GetAttribute(Name("Value")).GetText(), "3");
}

TEST_F(PackageFolderTest, TakesDefinitionsFromTheCompiledFolderWhenGiven)
{
    WriteSource("A.ndd.xml", "<Source/>");
    std::vector<uint8_t> compiled;
    std::string error;
    // The length 11 counts the characters of <Compiled/> without the terminating zero. The root
    // name differs from <Source/> so that the two possible origins of A.ndd give different bytes.
    ASSERT_TRUE(CompileNddXml(std::span(reinterpret_cast<const uint8_t*>("<Compiled/>"), 11), "A", compiled, error));
    mFolder.WriteFile("built/A.ndd", std::string(compiled.begin(), compiled.end()));

    std::vector<NPackageInput> files;
    ASSERT_TRUE(GatherPackageFiles(mFolder / "source", mFolder / "built", files, error)) << error;
    ASSERT_EQ(files.size(), 1u);
    EXPECT_EQ(files[0].mName, "A.ndd");
    // A definition's bytes are already in mData after gathering, unlike those of a plain file,
    // which are read when the package is written.
    EXPECT_EQ(files[0].mData, compiled);

    // With a compiled folder given, a definition missing from it is an error. Gathering does not
    // fall back to compiling the XML, and the message names the source that lacks its compiled
    // form.
    std::filesystem::remove(mFolder / "built/A.ndd");
    EXPECT_FALSE(GatherPackageFiles(mFolder / "source", mFolder / "built", files, error));
    EXPECT_NE(error.find("(the compiled form of " + Source("A.ndd.xml") + ")"), std::string::npos) << error;
}

TEST_F(PackageFolderTest, LongestNameThatFitsIsPacked)
{
    // 200 + '\' + 46 bytes: the longest name a table entry holds.
    const std::string folder(200, 'f');
    WriteSource(folder + "/" + std::string(46, 'n'), "fits");
    std::string error;
    ASSERT_TRUE(Pack(error)) << error;

    NStreamMgr* streams = NStreamMgr::GetInstance();
    streams->AddPackageSource(Package().c_str());
    const std::string name = folder + "\\" + std::string(46, 'n');
    // 200 + 1 + 46 = 247, so this name sits exactly on the limit. The refusal test below uses one
    // byte more.
    ASSERT_EQ(name.size(), kPackageMaxNameLength);
    EXPECT_EQ(streams->GetFileSize(name.c_str()), 4);
}

TEST_F(PackageFolderTest, RefusesFoldersItCannotPackAndWritesNothing)
{
    // Each message is only a fragment of the full error, because the rest contains temporary
    // paths. The pair a.txt and A.TXT needs a file system that tells case apart; elsewhere the
    // second write would replace the first file.
    const struct
    {
        const char* what;
        std::vector<std::pair<std::string, std::string>> files;
        std::string message;
    } cases[] = {
        {"name of 248 bytes",
         {{std::string(200, 'f') + "/" + std::string(47, 'n'), "x"}},
         ": its package name is 248 bytes long; a package holds names of at most 247"},
        {"names equal ignoring case", {{"a.txt", "1"}, {"A.TXT", "2"}}, "two files share the name"},
        {"bad definition", {{"Bad.ndd.xml", "<A>text</A>"}}, "Bad.ndd.xml:1: <A>: text content"},
        {"definition beside its compiled name", {{"X.ndd", "x"}, {"X.ndd.xml", "<X/>"}}, "X.ndd is both authored and generated"},
    };
    for (const auto& c : cases)
    {
        // The source folder is emptied before each case, otherwise files left from the previous
        // one could cause the refusal that this case expects.
        std::filesystem::remove_all(mFolder / "source");
        std::filesystem::create_directories(mFolder / "source");
        for (const auto& [name, bytes] : c.files)
            WriteSource(name, bytes);
        std::string error;
        EXPECT_FALSE(Pack(error)) << c.what;
        EXPECT_NE(error.find(c.message), std::string::npos) << c.what << ": " << error;
        // All cases share one package path, so a package written by mistake in one case would also
        // fail the ones after it.
        EXPECT_FALSE(std::filesystem::exists(Package())) << c.what;
    }
}

TEST_F(PackageFolderTest, MissingFolderIsRefused)
{
    std::vector<NPackageInput> files;
    std::string error;
    EXPECT_FALSE(GatherPackageFiles(mFolder / "absent", "", files, error));
    EXPECT_EQ(error, (mFolder / "absent") + " is not a folder");
}

TEST_F(PackageFolderTest, RepackingReplacesTheOldPackage)
{
    WriteSource("a.txt", "old");
    std::string error;
    ASSERT_TRUE(Pack(error)) << error;
    WriteSource("a.txt", "new");
    WriteSource("b.txt", "added");
    ASSERT_TRUE(Pack(error)) << error;

    NPackageHeader header;
    std::vector<NPackageEntry> entries;
    // The raw file is parsed here instead of going through the stream manager, which gives access
    // to the header and the table entries themselves.
    const std::string bytes = TempFolder::ReadFile(Package());
    ASSERT_TRUE(ParsePackage(std::span(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()), header,
                             entries, error))
        << error;
    EXPECT_EQ(header.mMagic, kPackageMagic);
    EXPECT_EQ(header.mVersion, 2);
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_STREQ(entries[0].mName, "a.txt");
    // Entry offsets count from the start of the package file, so they index the whole byte string
    // directly. Reading "new" shows that the second run replaced the content and did not keep the
    // old entry.
    EXPECT_EQ(bytes.substr(entries[0].mOffset, entries[0].mSize), "new");
    EXPECT_FALSE(std::filesystem::exists(Package() + ".tmp"));
}

namespace
{
TEST_F(PackageFolderTest, EntriesThatAreNoFilesAreSkippedAndNamed)
{
    WriteSource("kept.txt", "kept");
    WriteSource("Sub/inner.txt", "inner");
    std::filesystem::create_symlink(Source("nowhere.txt"), Source("dangling.txt"));
    // The two links point at each other. Creating the first one before its target exists works
    // because a symbolic link stores only a path.
    std::filesystem::create_symlink(Source("loop-b"), Source("loop-a"));
    std::filesystem::create_symlink(Source("loop-a"), Source("loop-b"));
    std::filesystem::create_directory_symlink(Source("Sub"), Source("SubLink"));
    std::filesystem::create_symlink(Source("kept.txt"), Source("alias.txt")); // a link to a file is packed

    std::vector<NPackageInput> files;
    std::vector<std::string> skipped;
    std::string error;
    // Entries that cannot be packed do not fail the call. They are reported in the list passed as
    // the last argument, with the path followed by the reason.
    ASSERT_TRUE(GatherPackageFiles(mFolder / "source", "", files, error, {}, &skipped)) << error;
    EXPECT_EQ(Names(files), (std::vector<std::string>{"Sub\\inner.txt", "alias.txt", "kept.txt"}));
    // Sorting makes the comparison independent of the order in which the entries were met while
    // walking the folder.
    std::sort(skipped.begin(), skipped.end());
    EXPECT_EQ(skipped, (std::vector<std::string>{Source("SubLink") + ": a symbolic link to a folder (folders are not "
                                                                     "followed through links)",
                                                 Source("dangling.txt") + ": a dangling symbolic link",
                                                 Source("loop-a") + ": a symbolic link loop",
                                                 Source("loop-b") + ": a symbolic link loop"}));
}

TEST_F(PackageFolderTest, ThePackageLimitIsCheckedBeforeAnyInputIsRead)
{
    WriteSource("small.txt", "small");
    // 2.3 GB without the disk space: a sparse file.
    {
        std::ofstream(Source("huge.bin"), std::ios::binary);
    }
    // The size is 2,300,000,000 bytes, above the 2 GiB limit of 2,147,483,648. The ull suffix
    // matters, since the product does not fit a 32-bit int. The stream above sits in its own scope
    // so that the file is closed before it is resized.
    std::filesystem::resize_file(Source("huge.bin"), 2300ull * 1000 * 1000);

    std::vector<NPackageInput> files;
    std::string error;
    // Gathering accepts the oversized input; the limit is applied when the package is packed.
    ASSERT_TRUE(GatherPackageFiles(mFolder / "source", "", files, error)) << error;
    ASSERT_EQ(files.size(), 2u);
    for (const NPackageInput& file : files)
        EXPECT_TRUE(file.mData.empty()) << file.mName << " was read while gathering";
    // huge.bin sorts before small.txt, hence index 0. GetSize has to report the size on disk,
    // because mData is still empty.
    EXPECT_EQ(files[0].GetSize(), 2300ull * 1000 * 1000);

    EXPECT_FALSE(Pack(error));
    EXPECT_NE(error.find("package would exceed 2 GiB"), std::string::npos) << error;
    EXPECT_FALSE(std::filesystem::exists(Package()));
}

TEST_F(PackageFolderTest, InputsAreCopiedWhileThePackageIsWritten)
{
    // Larger than one piece of the copy.
    std::string big(200 * 1000, '\0');
    // The pattern repeats after 251 bytes, a prime, so it does not line up with pieces whose size
    // is a power of two. A piece that was dropped, repeated or swapped would therefore change the
    // result.
    for (size_t i = 0; i < big.size(); ++i)
        big[i] = static_cast<char>(i * 31 % 251);
    WriteSource("big.bin", big);
    std::string error;
    ASSERT_TRUE(Pack(error)) << error;
    NStreamMgr* streams = NStreamMgr::GetInstance();
    streams->AddPackageSource(Package().c_str());
    int32_t size = -1;
    std::unique_ptr<char[]> buffer;
    ASSERT_TRUE(streams->ReadFile("big.bin", false, size, buffer));
    EXPECT_EQ(std::string(buffer.get(), static_cast<size_t>(size)), big);

    // A source that changed size since it was gathered fails the package.
    std::vector<NPackageInput> files;
    ASSERT_TRUE(GatherPackageFiles(mFolder / "source", "", files, error)) << error;
    // The gathered list still records 200,000 bytes while the file now holds 7. The writer has to
    // notice this during the copy, since sizes and offsets were settled from the gathered values.
    WriteSource("big.bin", "shorter");
    EXPECT_FALSE(WritePackageFile(Package().c_str(), files, error));
    EXPECT_NE(error.find("became shorter while it was packed"), std::string::npos) << error;
}
} // namespace
