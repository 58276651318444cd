// A player whose user folder lies on a read-only file system: the program
// runs, and each file it cannot write is named with the folder that could not
// be made and why, without claiming to keep a previous file it never had.

#include "tests/app/e2e/E2ESupport.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/wait.h>

namespace
{
using namespace e2e;

class ReadOnlyUserFolder : public ::testing::TestWithParam<NamedProgram>
{
};

// Whether this machine lets a process mount in a namespace of its own.
bool CanMountPrivately()
{
    return std::system("unshare -rm true >/dev/null 2>&1") == 0;
}

TEST_P(ReadOnlyUserFolder, EachFileNotWrittenNamesTheFolderThatCouldNotBeMade)
{
    if (!CanMountPrivately())
        GTEST_SKIP() << "needs unshare with user and mount namespaces";
    // A small screen keeps the default fullscreen frames quick.
    const PrivateDisplay display("800x600x24");
    if (!display.IsOpen())
        GTEST_SKIP() << "needs Xvfb";
    TempFolder home;
    const std::filesystem::path userFolder = std::filesystem::path(home.Path()) / "documents";
    std::filesystem::create_directories(userFolder);
    // The program in a namespace of its own, where its user folder is mounted
    // read-only.
    const std::filesystem::path script = std::filesystem::path(home.Path()) / "run.sh";
    std::ofstream(script) << "#!/bin/sh\n"
                             "exec unshare -rm sh -c 'mount --bind \"$1\" \"$1\" && "
                             "mount -o remount,bind,ro \"$1\" && exec \"$2\"' sh \""
                          << userFolder.string() << "\" \"" << GetParam().mPath << "\"\n";
    std::filesystem::permissions(script, std::filesystem::perms::owner_all);
    const std::string errors = home / "stderr.txt";
    const pid_t pid = Spawn(script.string(), ChildEnvironment(userFolder.string()), errors);
    ASSERT_GT(pid, 0);
    if (WaitForWindowOf(pid, "Quendle", kStartLimit) == 0)
    {
        Kill(pid);
        FAIL() << "no window:\n" << ReadWhole(errors);
    }
    ASSERT_TRUE(CloseWindowOf(pid, "Quendle"));
    int status = 0;
    ASSERT_TRUE(EndsWithin(pid, kEndLimit, status)) << ReadWhole(errors);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);

    const std::string said = ReadWhole(errors);
    const std::string config = (userFolder / "My Games" / "Quendle" / "Config").string();
    const std::string folder = (userFolder / "My Games").string() + " could not be made (Read-only file system)";
    for (const char* file : {"Config.ini", "ConsoleMemory.txt"})
        EXPECT_NE(said.find(config + "/" + file + " not written: the folder " + folder + "\n"), std::string::npos)
            << file << "\n" << said;
    EXPECT_EQ(said.find("the previous file is kept"), std::string::npos) << said;
    EXPECT_TRUE(std::filesystem::is_empty(userFolder));
}

INSTANTIATE_TEST_SUITE_P(Programs, ReadOnlyUserFolder,
                         ::testing::Values(NamedProgram{"Marrowby_TOSK", MARROWBY_TOSK_PATH},
                                           NamedProgram{"Marrowby", MARROWBY_PATH}),
                         [](const ::testing::TestParamInfo<NamedProgram>& info) { return info.param.mName; });
} // namespace
