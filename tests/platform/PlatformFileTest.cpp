/*
 * Exercises the platform layer's file functions on real files in a temporary folder made for each
 * test that needs one. Most tests spell a name in another case or with backslashes than the one on
 * disk, since the functions are expected to find the existing entry through the same lookup that
 * PlatformResolvePath shows directly. The rest cover replacing a file as a whole, clearing
 * leftovers of such writes, and telling regular files from folders, pipes and devices. Results are
 * read back through the standard library, so a fault in the tested functions can't hide itself.
 */
#include "platform/Platform.h"
#include "platform/PlatformFileKind.h"

#include "tests/support/ScopedEnv.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

// Lookup goes component by component and takes the spelling found on disk. From the first
// component that is missing, the rest is kept as typed, with backslashes turned into slashes.
TEST(PlatformResolvePath, MatchesMissingComponentsIgnoringCase)
{
    TempFolder temp;
    temp.WriteFile("Data/Sub/File.TXT", "x");
    const std::string base = temp.Path();
    const struct
    {
        std::string engineName;
        std::string expected;
    } cases[] = {
        {base + "\\Data\\Sub\\File.TXT", base + "/Data/Sub/File.TXT"},  // separators only
        {base + "/data/sub/file.txt", base + "/Data/Sub/File.TXT"},     // every component folded
        {base + "\\DATA\\sub\\NewFile.txt", base + "/Data/Sub/NewFile.txt"}, // a new file keeps its name
        {base + "/data/missing/x.bin", base + "/Data/missing/x.bin"},   // rest kept from the first miss
        {base + "\\data\\SUB\\", base + "/Data/Sub/"},                  // trailing separator kept
        {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(PlatformResolvePath(c.engineName.c_str()), c.expected) << c.engineName;
    // A null name gives an empty string, just as an empty name does.
    EXPECT_EQ(PlatformResolvePath(nullptr), "");
}

// Needs a file system that tells case apart, since both spellings must exist side by side.
// "NAME.TXT" gives "Name.txt" because 'N' (0x4E) comes before 'n' (0x6E).
TEST(PlatformResolvePath, PrefersTheExactSpelling)
{
    TempFolder temp;
    temp.WriteFile("Name.txt", "upper");
    temp.WriteFile("name.txt", "lower");
    EXPECT_EQ(PlatformResolvePath((temp / "name.txt").c_str()), temp / "name.txt");
    EXPECT_EQ(PlatformResolvePath((temp / "Name.txt").c_str()), temp / "Name.txt");
    // Neither matches exactly: the first in byte order wins, every time.
    EXPECT_EQ(PlatformResolvePath((temp / "NAME.TXT").c_str()), temp / "Name.txt");
}

TEST(PlatformResolvePath, RelativeNamesStartAtTheCurrentFolder)
{
    TempFolder temp;
    temp.WriteFile("Defs/CapsuleToy.ndd", "toy");
    // The current folder belongs to the whole process, so it is kept here and set back below.
    const std::string previous = PlatformGetCurrentDirectory();
    ASSERT_TRUE(PlatformSetCurrentDirectory(temp.Path().c_str()));
    // The system reports the folder with symbolic links resolved, so the expected path has to be
    // made canonical too.
    EXPECT_EQ(PlatformGetCurrentDirectory(), std::filesystem::canonical(temp.Path()).string());
    // A relative name stays relative; the current folder is not put in front.
    EXPECT_EQ(PlatformResolvePath("defs\\capsuletoy.ndd"), "Defs/CapsuleToy.ndd");
    FILE* file = PlatformFileOpen("DEFS\\capsuletoy.NDD", "rb");
    // Set back before the file is checked: a failed ASSERT returns at once and would leave later
    // tests in the temporary folder.
    ASSERT_TRUE(PlatformSetCurrentDirectory(previous.c_str()));
    ASSERT_NE(file, nullptr);
    // One byte more than is read, and zeroed, so the text is terminated for the comparison below.
    char bytes[4] = {};
    EXPECT_EQ(fread(bytes, 1, 3, file), 3u);
    fclose(file);
    EXPECT_STREQ(bytes, "toy");
}

TEST(PlatformFile, ExistsAndIsDirectoryTellFilesFromFolders)
{
    TempFolder temp;
    temp.WriteFile("Folder/file.bin", "1");
    // Mixes both separators and folds the file name, so the test for existence must resolve the
    // name first.
    EXPECT_TRUE(PlatformFileExists((temp / "folder\\FILE.bin").c_str()));
    EXPECT_TRUE(PlatformFileExists((temp / "Folder").c_str()));
    EXPECT_FALSE(PlatformFileExists((temp / "Folder/other.bin").c_str()));
    EXPECT_FALSE(PlatformFileExists(""));
    EXPECT_FALSE(PlatformFileExists(nullptr));
    EXPECT_TRUE(PlatformIsDirectory((temp / "FOLDER").c_str()));
    EXPECT_FALSE(PlatformIsDirectory((temp / "Folder/file.bin").c_str()));
}

TEST(PlatformFile, MakeDirectoryAcceptsAnExistingFolderButNotAFile)
{
    TempFolder temp;
    temp.WriteFile("plain", "x");
    EXPECT_TRUE(PlatformMakeDirectory((temp / "Made").c_str()));
    EXPECT_TRUE(PlatformIsDirectory((temp / "Made").c_str()));
    EXPECT_TRUE(PlatformMakeDirectory((temp / "made").c_str())); // same folder, other case
    // A plain lookup that heeds case: "made" must have been matched to "Made" rather than created
    // beside it.
    EXPECT_FALSE(std::filesystem::exists(temp / "made"));
    EXPECT_FALSE(PlatformMakeDirectory((temp / "plain").c_str()));
    // Only a folder of that name counts as success; a file in the way is reported as EEXIST.
    EXPECT_EQ(PlatformLastError(), EEXIST);
    // Just the last component is created, so a missing parent makes the call fail.
    EXPECT_FALSE(PlatformMakeDirectory((temp / "no/parent").c_str()));
}

TEST(PlatformFile, MoveReplacesTheTargetAndFailsWithoutSource)
{
    TempFolder temp;
    temp.WriteFile("new.tmp", "fresh");
    temp.WriteFile("Target.ini", "old");
    // The target is typed in lower case but must replace "Target.ini", not appear as a second file
    // next to it.
    EXPECT_TRUE(PlatformMoveFile((temp / "new.tmp").c_str(), (temp / "target.ini").c_str()));
    EXPECT_EQ(TempFolder::ReadFile(temp / "Target.ini"), "fresh");
    EXPECT_FALSE(std::filesystem::exists(temp / "new.tmp"));

    // A move without a source must leave the existing target's content alone.
    EXPECT_FALSE(PlatformMoveFile((temp / "gone.tmp").c_str(), (temp / "Target.ini").c_str()));
    EXPECT_EQ(TempFolder::ReadFile(temp / "Target.ini"), "fresh");
}

TEST(PlatformFile, CopyWritesEveryByteAndDeleteRemoves)
{
    TempFolder temp;
    std::string bytes;
    for (int i = 0; i < 20000; ++i) // more than one copy chunk
        bytes += char(i * 7);
    temp.WriteFile("source.bin", bytes);
    EXPECT_TRUE(PlatformCopyFile((temp / "SOURCE.bin").c_str(), (temp / "copy.bin").c_str()));
    EXPECT_EQ(TempFolder::ReadFile(temp / "copy.bin"), bytes);

    // The copy must not leave an empty target behind when its source can't be opened.
    EXPECT_FALSE(PlatformCopyFile((temp / "missing.bin").c_str(), (temp / "other.bin").c_str()));
    EXPECT_FALSE(std::filesystem::exists(temp / "other.bin"));

    EXPECT_TRUE(PlatformDeleteFile((temp / "Copy.bin").c_str()));
    EXPECT_FALSE(std::filesystem::exists(temp / "copy.bin"));
    // The file is already gone, so a second delete reports failure.
    EXPECT_FALSE(PlatformDeleteFile((temp / "copy.bin").c_str()));
}

// Names come in byte order, '.' (0x2E) before 'A' (0x41) before 'b' (0x62). The count of three
// also shows that "." and ".." are left out and that the contents of subfolders are not listed.
TEST(PlatformFile, ListDirectorySortsAndMarksFoldersAndHiddenEntries)
{
    TempFolder temp;
    temp.WriteFile("b.txt", "");
    temp.WriteFile("A/inner.txt", "");
    temp.WriteFile(".hidden/x", "");
    std::vector<PlatformDirEntry> entries;
    ASSERT_TRUE(PlatformListDirectory(temp.Path().c_str(), entries));
    // Has to stop the test on a mismatch, because the loop below indexes the expected table by the
    // number of entries.
    ASSERT_EQ(entries.size(), 3u);
    const struct
    {
        const char* name;
        bool isDirectory;
        bool isHidden;
    } expected[] = {{".hidden", true, true}, {"A", true, false}, {"b.txt", false, false}};
    for (size_t i = 0; i < entries.size(); ++i)
    {
        EXPECT_EQ(entries[i].name, expected[i].name);
        EXPECT_EQ(entries[i].isDirectory, expected[i].isDirectory) << expected[i].name;
        EXPECT_EQ(entries[i].isHidden, expected[i].isHidden) << expected[i].name;
    }
    EXPECT_FALSE(PlatformListDirectory((temp / "none").c_str(), entries));
    // A listing that fails leaves the caller's vector as it was.
    EXPECT_EQ(entries.size(), 3u);
}

TEST(PlatformFile, ModulePathNamesThisProgram)
{
    const std::string path = PlatformModulePath();
    // Tied to the name of the built test program; renaming that target means changing this string.
    EXPECT_EQ(std::filesystem::path(path).filename(), "velk_platform_tests");
    EXPECT_TRUE(PlatformFileExists(path.c_str()));
}

TEST(PlatformUserDocumentsPath, FollowsXdgDataHomeThenHome)
{
    TempFolder temp;
    const std::string xdg = temp / "xdg";
    const std::string home = temp / "home";
    // A named string, because the table keeps only a pointer to its characters.
    const std::string xdgWithSlashes = xdg + "//";
    const struct
    {
        const char* dataHome;
        std::string homeValue;
        std::string expected;
    } cases[] = {
        {xdg.c_str(), home, xdg},                            // XDG_DATA_HOME wins
        {xdgWithSlashes.c_str(), home, xdg},                 // trailing separators dropped
        {nullptr, home, home + "/.local/share"},             // unset: under HOME
        {"", home, home + "/.local/share"},                  // empty counts as unset
        {"relative/share", home, home + "/.local/share"},    // relative is not valid
    };
    for (const auto& c : cases)
    {
        ScopedEnv dataHome("XDG_DATA_HOME", c.dataHome);
        ScopedEnv homeVariable("HOME", c.homeValue.c_str());
        EXPECT_EQ(PlatformUserDocumentsPath(), c.expected) << (c.dataHome ? c.dataHome : "(unset)");
        EXPECT_TRUE(std::filesystem::is_directory(c.expected)); // created when missing
    }
}

namespace
{
// A directory iterator gives entries in no fixed order, so they are sorted before comparing. It
// does return names that begin with a dot, so leftover temporary files are seen.
std::vector<std::string> Names(const std::string& folder)
{
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}
} // namespace

TEST(PlatformReplaceFile, ReplacesWholeKeepsPermissionsAndLeavesNothingBehind)
{
    TempFolder temp;
    const std::string path = temp / "Config.ini";
    temp.WriteFile("Config.ini", "old");
    // Owner-only access differs from the 0644 that an ordinary new file gets under a umask of 022,
    // so permissions that were not carried over would show.
    std::filesystem::permissions(path, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
    ASSERT_TRUE(PlatformReplaceFile(path.c_str(), "new bytes", 9));
    EXPECT_EQ(TempFolder::ReadFile(path), "new bytes");
    EXPECT_EQ(std::filesystem::status(path).permissions(),
              std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
    EXPECT_EQ(Names(temp.Path()), std::vector<std::string>{"Config.ini"});

    // Streamed, then abandoned: the old file stays and the temporary goes.
    PlatformFileReplacement* replacement = PlatformBeginReplaceFile(path.c_str());
    ASSERT_NE(replacement, nullptr);
    EXPECT_TRUE(PlatformWriteReplacement(replacement, "half", 4));
    // The second name is the temporary file, written in the target's own folder while the target
    // keeps its old bytes.
    EXPECT_EQ(Names(temp.Path()).size(), 2u);
    PlatformAbandonReplaceFile(replacement);
    EXPECT_EQ(TempFolder::ReadFile(path), "new bytes");
    EXPECT_EQ(Names(temp.Path()), std::vector<std::string>{"Config.ini"});

    // Into a folder that is not there: refused, nothing made.
    EXPECT_FALSE(PlatformReplaceFile((temp / "missing/Config.ini").c_str(), "x", 1));
    EXPECT_EQ(PlatformLastError(), ENOENT);
    EXPECT_EQ(Names(temp.Path()), std::vector<std::string>{"Config.ini"});
}

// Only files that match the whole temporary name pattern and whose process has ended may go. Every
// other entry here differs from that in one respect and must survive.
TEST(PlatformReplaceFile, StaleTemporaryFilesOfEndedProcessesAreRemovedAndNothingElse)
{
    TempFolder temp;
    // A write of this process left under way, as a kill would leave it.
    PlatformFileReplacement* running = PlatformBeginReplaceFile((temp / "Config.ini").c_str());
    ASSERT_NE(running, nullptr);
    // The temporary name is taken from the listing, so the test does not depend on how this
    // process spells it.
    const std::vector<std::string> ownNames = Names(temp.Path());
    ASSERT_EQ(ownNames.size(), 1u);
    // No process has a number this high.
    temp.WriteFile(".Config.ini.99999999.0.3f.tmp", "cut short");
    std::filesystem::create_directories(temp / "Saves/slot1");
    temp.WriteFile("Saves/slot1/.packages.nsd.99999999.7.abc.tmp", "cut short");
    // Three folders down, one more than the depth of 2 passed below; "Saves/slot1" lies exactly at
    // the limit.
    std::filesystem::create_directories(temp / "a/b/c");
    temp.WriteFile("a/b/c/.deep.ini.99999999.0.0.tmp", "below the depth looked at");
    // The pipe and the link below carry matching names, but neither is a regular file, so both
    // must stay.
    ASSERT_EQ(mkfifo((temp / ".fifo.99999999.0.0.tmp").c_str(), 0600), 0);
    std::filesystem::create_symlink(temp / "Config.ini", temp / ".link.99999999.0.0.tmp");
    // Near misses of the pattern: no number fields, no leading dot, a last field that is not
    // hexadecimal, a negative process number, and no file name before the numbers.
    for (const char* other : {".Config.ini.tmp", "Config.ini.99999999.0.3f.tmp", ".Config.ini.99999999.0.xyz.tmp",
                              ".Config.ini.-5.0.3f.tmp", ".1.0.3f.tmp"})
        temp.WriteFile(other, "not ours to remove");

    // The second argument is the depth and the result the number of files removed: one at the top
    // and one in "Saves/slot1".
    EXPECT_EQ(PlatformRemoveStaleReplacements(temp.Path().c_str(), 2), 2);
    EXPECT_FALSE(std::filesystem::exists(temp / ".Config.ini.99999999.0.3f.tmp"));
    EXPECT_FALSE(std::filesystem::exists(temp / "Saves/slot1/.packages.nsd.99999999.7.abc.tmp"));
    EXPECT_TRUE(std::filesystem::exists(temp / "a/b/c/.deep.ini.99999999.0.0.tmp"));
    EXPECT_TRUE(std::filesystem::is_fifo(temp / ".fifo.99999999.0.0.tmp"));
    EXPECT_TRUE(std::filesystem::is_symlink(temp / ".link.99999999.0.0.tmp"));
    EXPECT_TRUE(std::filesystem::exists(temp / ownNames[0])) << "the write under way keeps its file";
    for (const char* other : {".Config.ini.tmp", "Config.ini.99999999.0.3f.tmp", ".Config.ini.99999999.0.xyz.tmp",
                              ".Config.ini.-5.0.3f.tmp", ".1.0.3f.tmp"})
        EXPECT_TRUE(std::filesystem::exists(temp / other)) << other;
    // Abandoned only now, since doing so removes the temporary file that was checked above.
    PlatformAbandonReplaceFile(running);
}

TEST(PlatformReplaceFile, MoveNoReplaceKeepsAnExistingName)
{
    TempFolder temp;
    temp.WriteFile("a", "a");
    temp.WriteFile("b", "b");
    // Refused because "b" exists, and "a" must survive the refusal, as the next move needs it.
    EXPECT_FALSE(PlatformMoveFileNoReplace((temp / "a").c_str(), (temp / "b").c_str()));
    EXPECT_EQ(PlatformLastError(), EEXIST);
    EXPECT_TRUE(PlatformMoveFileNoReplace((temp / "a").c_str(), (temp / "c").c_str()));
    EXPECT_EQ(TempFolder::ReadFile(temp / "b"), "b");
    EXPECT_EQ(TempFolder::ReadFile(temp / "c"), "a");
}

TEST(PlatformFile, OpensOnlyRegularFilesAndNeverWaitsForAPeer)
{
    TempFolder temp;
    temp.WriteFile("plain.txt", "plain");
    const std::string fifo = temp / "fifo";
    // Opening a pipe normally waits until the other end is opened too. None ever is here, so an
    // open that waited would hang the test.
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    std::filesystem::create_directory(temp / "folder");
    for (const char* mode : {"rb", "wb", "ab"})
    {
        SCOPED_TRACE(mode);
        EXPECT_EQ(PlatformFileOpen(fifo.c_str(), mode), nullptr);
        // Reading needs its own check: on Linux, fopen with "rb" succeeds on a folder and only the
        // reads fail.
        EXPECT_EQ(PlatformFileOpen((temp / "folder").c_str(), mode), nullptr);
    }
    FILE* file = PlatformFileOpen((temp / "PLAIN.txt").c_str(), "rb");
    ASSERT_NE(file, nullptr);
    char bytes[6] = {};
    EXPECT_EQ(fread(bytes, 1, 5, file), 5u); // reads block again once open
    fclose(file);
    EXPECT_FALSE(PlatformCanReadFile(fifo.c_str()));
    EXPECT_TRUE(PlatformCanReadFile((temp / "plain.TXT").c_str()));

    std::vector<uint8_t> out;
    int error = 0;
    EXPECT_EQ(PlatformReadWholeFile(fifo.c_str(), 100, out, &error), PlatformReadStatus::kNotRegular);
    EXPECT_EQ(PlatformReadWholeFile((temp / "none").c_str(), 100, out, &error), PlatformReadStatus::kMissing);
    // The file holds 5 bytes, so a limit of 4 is too small and a limit of 5 still reads it: the
    // limit itself is allowed.
    EXPECT_EQ(PlatformReadWholeFile((temp / "plain.txt").c_str(), 4, out, &error), PlatformReadStatus::kTooLarge);
    EXPECT_EQ(PlatformReadWholeFile((temp / "plain.txt").c_str(), 5, out, &error), PlatformReadStatus::kRead);
    EXPECT_EQ(std::string(out.begin(), out.end()), "plain");
}

TEST(PlatformFile, GetFileKindTellsWhatANameIsWithoutOpeningIt)
{
    TempFolder temp;
    temp.WriteFile("Plain.txt", "plain");
    std::filesystem::create_directory(temp / "folder");
    ASSERT_EQ(mkfifo((temp / "fifo").c_str(), 0600), 0);
    // The link's target does not exist. The kind is that of what a link leads to, so this one
    // counts as missing.
    std::filesystem::create_symlink(temp / "gone", temp / "dangling");
    const struct
    {
        std::string name;
        PlatformFileKind kind;
    } cases[] = {
        {temp / "plain.TXT", PlatformFileKind::kRegular}, // found ignoring case
        {temp / "folder", PlatformFileKind::kFolder},
        {temp / "fifo", PlatformFileKind::kFifo}, // no writer: an open would wait
        {"/dev/null", PlatformFileKind::kDevice},
        {temp / "none", PlatformFileKind::kMissing},
        {temp / "Plain.txt/below", PlatformFileKind::kMissing},
        {temp / "dangling", PlatformFileKind::kMissing},
        {"", PlatformFileKind::kMissing},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(PlatformGetFileKind(c.name.c_str()), c.kind);
    }
}

TEST(PlatformResolvePath, CachedListingsFollowTheFolder)
{
    TempFolder temp;
    temp.WriteFile("Data/Old.txt", "x");
    const std::string folder = temp / "Data";
    // Lists the folder for the first time, so the lookups after it could be answered from a
    // remembered listing.
    EXPECT_EQ(PlatformResolvePath((folder + "/OLD.TXT").c_str()), folder + "/Old.txt");
    // No such file yet, so the name comes back as typed. This miss must not be remembered once the
    // file appears.
    EXPECT_EQ(PlatformResolvePath((folder + "/NEW.TXT").c_str()), folder + "/NEW.TXT");

    // Each change of the folder is seen at the next lookup, also one made
    // within the same tick of the file system's clock as the listing.
    temp.WriteFile("Data/New.txt", "y");
    EXPECT_EQ(PlatformResolvePath((folder + "/new.txt").c_str()), folder + "/New.txt");
    std::filesystem::remove(folder + "/Old.txt");
    // The same name in another case, so a stale listing would give the removed spelling "Old.txt".
    temp.WriteFile("Data/OLD.txt", "z");
    EXPECT_EQ(PlatformResolvePath((folder + "/old.TXT").c_str()), folder + "/OLD.txt");
    // Setting the modification time back does not hide a change.
    const auto before = std::filesystem::last_write_time(folder);
    std::filesystem::rename(folder + "/New.txt", folder + "/Newer.txt");
    // The folder's modification time now equals the one before the rename, so comparing that time
    // alone would miss the change.
    std::filesystem::last_write_time(folder, before);
    EXPECT_EQ(PlatformResolvePath((folder + "/NEWER.txt").c_str()), folder + "/Newer.txt");
    // The old name must no longer match anything and comes back as typed, not as the former
    // "New.txt".
    EXPECT_EQ(PlatformResolvePath((folder + "/new.txt").c_str()), folder + "/new.txt");
}
