// A program whose package serves nothing (it is missing, damaged, or a
// folder or FIFO stands in its place) says so once, on stderr and in its log,
// naming the package and what is wrong with it. Without a package it cannot
// run without, it ends with exit code 1 before it shows a window, writing
// nothing over the player's files; the box that says it fits the screen.
// Without another package the game runs on, as it does when that one is missing.

#include "tests/app/e2e/E2ESupport.h"
#include "tests/support/TempFolder.h"

#include <X11/Xutil.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <vector>

namespace
{
using namespace e2e;

// What stands in a package's place other than its bytes.
enum class Stand
{
    kBytes,  // the package's bytes, changed by mApply; nothing when it is null
    kFolder,
    kFifo,   // which no one writes: opening it would wait for ever
};

struct Damage
{
    const char* mName;
    const char* mPackage;
    std::function<void(std::string&)> mApply; // to the package's bytes; null: the package is missing
    std::string mSaid;                          // what follows the package's path in the message
    std::string mThen;                          // and what follows later in it
    Stand mStand = Stand::kBytes;
};

struct DamageRun
{
    const char* mProgram;
    const char* mPath;
    Damage mDamage;
};

void PrintTo(const DamageRun& run, std::ostream* out)
{
    *out << run.mProgram << ", " << run.mDamage.mName;
}

class DamagedPackages : public ::testing::TestWithParam<DamageRun>
{
};

// The program in folder/"run" beside its packages, the damaged one a copy (or
// left out); answers the program's path there.
std::filesystem::path MakeDamagedFolder(const std::filesystem::path& folder, const DamageRun& run)
{
    const std::filesystem::path copy =
        MakeRunFolder(folder, run.mPath, [&](const std::filesystem::path& file) {
            return (file.extension() == ".npk" || file.filename() == "splash.bmp") &&
                   file.filename() != run.mDamage.mPackage;
        });
    const std::filesystem::path placed = copy.parent_path() / run.mDamage.mPackage;
    if (run.mDamage.mStand == Stand::kFolder)
        std::filesystem::create_directory(placed);
    if (run.mDamage.mStand == Stand::kFifo)
    {
        EXPECT_EQ(mkfifo(placed.c_str(), 0600), 0);
    }
    if (!run.mDamage.mApply)
        return copy;
    const std::filesystem::path package = std::filesystem::path(run.mPath).parent_path() / run.mDamage.mPackage;
    std::string bytes = ReadWhole(package);
    run.mDamage.mApply(bytes);
    std::ofstream(copy.parent_path() / run.mDamage.mPackage, std::ios::binary)
        .write(bytes.data(), std::streamsize(bytes.size()));
    return copy;
}

// The files under folder, by their paths relative to it.
std::set<std::string> FilesUnder(const std::filesystem::path& folder)
{
    std::set<std::string> files;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder))
    {
        if (entry.is_regular_file())
            files.insert(std::filesystem::relative(entry.path(), folder).string());
    }
    return files;
}

size_t Occurrences(const std::string& text, const std::string& part)
{
    size_t count = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++count;
    return count;
}

TEST_P(DamagedPackages, OneMessageNamesThePackageAndTheProgramEndsWithExitCode1)
{
    if (!getenv("DISPLAY"))
        GTEST_SKIP() << "needs a display (run under xvfb-run)";
    TempFolder home;
    const std::filesystem::path product = std::filesystem::path(home.Path()) / "My Games" / "Quendle";
    WriteTestConfig(product);
    std::ofstream(product / "Config" / "ConsoleMemory.txt", std::ios::binary) << "quit\r\n";
    const std::string settings = ReadWhole(product / "Config" / "Config.ini");
    const std::filesystem::path program = MakeDamagedFolder(home.Path(), GetParam());
    const std::string errors = home / "stderr.txt";
    const pid_t pid = Spawn(program.string(), ChildEnvironment(home.Path()), errors);
    ASSERT_GT(pid, 0);
    int status = 0;
    if (!EndsWithin(pid, kRunLimit, status))
        FAIL() << "the program ran on with a damaged package:\n" << ReadWhole(errors);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 1);

    const std::string message =
        "The package " + (program.parent_path() / GetParam().mDamage.mPackage).string() + GetParam().mDamage.mSaid;
    const std::string said = ReadWhole(errors);
    const std::string log = ReadWhole(product / "Logs" / "Log.txt");
    EXPECT_NE(said.find("Error: " + message), std::string::npos) << said;
    EXPECT_NE(said.find(GetParam().mDamage.mThen, said.find(message)), std::string::npos) << said;
    EXPECT_NE(log.find(message), std::string::npos) << log;
    // Said once, and nothing else goes wrong after it.
    EXPECT_EQ(Occurrences(said, "The package "), 1u) << said;
    EXPECT_EQ(said.find("No stream source"), std::string::npos) << said;
    EXPECT_EQ(ReadWhole(product / "Config" / "Config.ini"), settings);
    EXPECT_EQ(ReadWhole(product / "Config" / "ConsoleMemory.txt"), "quit\r\n");
    EXPECT_EQ(FilesUnder(product),
              (std::set<std::string>{"Config/Config.ini", "Config/ConsoleMemory.txt", "Logs/Log.txt"}));
}

void Halve(std::string& bytes)
{
    bytes.resize(bytes.size() / 2);
}

void CutLastByte(std::string& bytes)
{
    bytes.pop_back();
}

// The table offset of the long header (bytes 8 to 11) far past the end.
void FlipTableOffset(std::string& bytes)
{
    bytes[11] = static_cast<char>(bytes[11] ^ 0x40);
}

uint32_t Le32At(const std::string& bytes, size_t at)
{
    uint32_t value = 0;
    for (size_t i = 0; i < 4; ++i)
        value |= uint32_t(uint8_t(bytes[at + i])) << (8 * i);
    return value;
}

void ZeroHeader(std::string& bytes)
{
    std::fill(bytes.begin(), bytes.begin() + 16, '\0');
}

void ZeroWhole(std::string& bytes)
{
    std::fill(bytes.begin(), bytes.end(), '\0');
}

// From the table offset to the end.
void ZeroTable(std::string& bytes)
{
    std::fill(bytes.begin() + Le32At(bytes, 8), bytes.end(), '\0');
}

// The second entry's name (248 bytes).
void ZeroSecondName(std::string& bytes)
{
    const size_t entry = Le32At(bytes, 8) + 256;
    std::fill(bytes.begin() + long(entry), bytes.begin() + long(entry) + 248, '\0');
}

// The table size of the long header (bytes 12 to 15).
void ZeroTableSize(std::string& bytes)
{
    std::fill(bytes.begin() + 12, bytes.begin() + 16, '\0');
}

const std::string kReinstall = ". The program cannot run without it: install the game again.";

// The table lies at the package's end: the first three leave it past the end.
const Damage kHalvedGame{"HalvedGamePackage", "Brackwin.npk", &Halve, " is damaged: table at offset ", kReinstall};
const Damage kCutEngine{"EnginePackageCutByOneByte", "Engine.npk", &CutLastByte, " is damaged: table at offset ",
                        kReinstall};
const Damage kFlippedEngine{"EngineTableOffsetFlipped", "Engine.npk", &FlipTableOffset,
                            " is damaged: table at offset ", kReinstall};
// Zeroed bytes read as a short header (12 bytes) that lists no entries, or as
// entries without names.
const Damage kZeroedGameHeader{"GameHeaderZeroed", "Brackwin.npk", &ZeroHeader,
                               " is damaged: header of 12 bytes lists no entries, yet the file holds ", kReinstall};
const Damage kZeroedEngine{"EnginePackageZeroed", "Engine.npk", &ZeroWhole,
                           " is damaged: header of 12 bytes lists no entries, yet the file holds ", kReinstall};
const Damage kZeroedEngineTable{"EngineTableZeroed", "Engine.npk", &ZeroTable, " is damaged: entry 0 at offset ",
                                " has an empty name" + kReinstall};
const Damage kNamelessGameEntry{"GameEntryWithoutAName", "Brackwin.npk", &ZeroSecondName,
                                " is damaged: entry 1 at offset ", " has an empty name" + kReinstall};
const Damage kNoEntriesInTheGame{"GameHeaderListsNoEntries", "Brackwin.npk", &ZeroTableSize,
                                 " is damaged: header of 16 bytes lists no entries, yet the file holds ", kReinstall};
const Damage kNoEngine{"EnginePackageMissing", "Engine.npk", nullptr, " was not found" + kReinstall, ""};
const Damage kNoGame{"GamePackageMissing", "Brackwin.npk", nullptr, " was not found" + kReinstall, ""};
const Damage kEngineFolder{"EnginePackageIsAFolder", "Engine.npk", nullptr,
                           " is a folder, not a package file" + kReinstall, "", Stand::kFolder};
const Damage kGameFifo{"GamePackageIsAFifo", "Brackwin.npk", nullptr,
                       " is a FIFO (named pipe), not a package file" + kReinstall, "", Stand::kFifo};

std::vector<DamageRun> BothPrograms(const std::vector<Damage>& damages)
{
    std::vector<DamageRun> runs;
    for (const Damage& damage : damages)
    {
        runs.push_back(DamageRun{"Marrowby_TOSK", MARROWBY_TOSK_PATH, damage});
        runs.push_back(DamageRun{"Marrowby", MARROWBY_PATH, damage});
    }
    return runs;
}

INSTANTIATE_TEST_SUITE_P(Programs, DamagedPackages,
                         ::testing::ValuesIn(BothPrograms({kHalvedGame, kCutEngine, kFlippedEngine, kZeroedGameHeader,
                                                           kZeroedEngine, kZeroedEngineTable, kNamelessGameEntry,
                                                           kNoEntriesInTheGame, kNoEngine, kNoGame, kEngineFolder,
                                                           kGameFifo})),
                         [](const ::testing::TestParamInfo<DamageRun>& info) {
                             return std::string(info.param.mProgram) + "_" + info.param.mDamage.mName;
                         });

class DamagedOptionalPackages : public ::testing::TestWithParam<DamageRun>
{
};

TEST_P(DamagedOptionalPackages, OneMessageNamesThePackageAndTheGameRunsOn)
{
    if (!getenv("DISPLAY"))
        GTEST_SKIP() << "needs a display (run under xvfb-run)";
    TempFolder home;
    const std::filesystem::path product = std::filesystem::path(home.Path()) / "My Games" / "Quendle";
    WriteTestConfig(product);
    const std::filesystem::path program = MakeDamagedFolder(home.Path(), GetParam());
    const std::string errors = home / "stderr.txt";
    const pid_t pid = Spawn(program.string(), ChildEnvironment(home.Path()), errors);
    ASSERT_GT(pid, 0);
    const std::filesystem::path log = product / "Logs" / "Log.txt";
    if (!WaitForText(pid, log, "#### Startup throttling threshold reached.", kStepLimit))
    {
        Kill(pid);
        FAIL() << "the game did not run on:\n" << ReadWhole(errors);
    }
    ASSERT_NO_FATAL_FAILURE(EndAndExpectCleanExit(pid));

    const std::string message = "The package " + (program.parent_path() / GetParam().mDamage.mPackage).string() +
                                GetParam().mDamage.mSaid;
    const std::string said = ReadWhole(errors);
    EXPECT_NE(said.find(message), std::string::npos) << said;
    EXPECT_NE(said.find(GetParam().mDamage.mThen, said.find(message)), std::string::npos) << said;
    EXPECT_NE(ReadWhole(log).find(message), std::string::npos);
    EXPECT_EQ(Occurrences(said, "The package "), 1u) << said;
    EXPECT_EQ(said.find("cannot run without"), std::string::npos) << said;
}

const std::string kRunsOn = ". The game runs without it: the files it holds are missing unless they lie beside the program";

const Damage kZeroedAudioHeader{"AudioHeaderZeroed", "BrackwinAudio.npk", &ZeroHeader,
                                " is damaged: header of 12 bytes lists no entries, yet the file holds ", kRunsOn};
const Damage kHalvedHeavy{"HeavyPackageHalved", "BrackwinHeavy.npk", &Halve, " is damaged: table at offset ",
                          kRunsOn};
const Damage kNamelessVersionEntry{"VersionTableZeroed", "BrackwinVersion.npk", &ZeroTable,
                                   " is damaged: entry 0 at offset ", " has an empty name" + kRunsOn};
const Damage kNoAudio{"AudioPackageMissing", "BrackwinAudio.npk", nullptr, " was not found", kRunsOn};
const Damage kAudioFifo{"AudioPackageIsAFifo", "BrackwinAudio.npk", nullptr,
                        " is a FIFO (named pipe), not a package file", kRunsOn, Stand::kFifo};
const Damage kHeavyFolder{"HeavyPackageIsAFolder", "BrackwinHeavy.npk", nullptr, " is a folder, not a package file",
                          kRunsOn, Stand::kFolder};

INSTANTIATE_TEST_SUITE_P(Programs, DamagedOptionalPackages,
                         ::testing::ValuesIn(BothPrograms({kZeroedAudioHeader, kHalvedHeavy, kNamelessVersionEntry,
                                                           kNoAudio, kAudioFifo, kHeavyFolder})),
                         [](const ::testing::TestParamInfo<DamageRun>& info) {
                             return std::string(info.param.mProgram) + "_" + info.param.mDamage.mName;
                         });

class DamagedPackageBox : public ::testing::TestWithParam<NamedProgram>
{
};

// A player's run (no unattended switch): the message naming the package's
// long path stands in a box that lies wholly on a 1280-pixel screen.
TEST_P(DamagedPackageBox, TheMessageBoxFitsTheScreen)
{
    const PrivateDisplay display("1280x1024x24");
    if (!display.IsOpen())
        GTEST_SKIP() << "needs Xvfb";
    TempFolder home;
    WriteTestConfig(std::filesystem::path(home.Path()) / "My Games" / "Quendle");
    const std::filesystem::path folder =
        std::filesystem::path(home.Path()) / "Games" / "Brackwin installed from the disc of the collector's edition";
    const std::filesystem::path program =
        MakeDamagedFolder(folder, DamageRun{GetParam().mName, GetParam().mPath, kZeroedGameHeader});
    const std::string errors = home / "stderr.txt";
    const pid_t pid = Spawn(program.string(), ChildEnvironment(home.Path(), {"VELK_UNATTENDED=", "CI="}), errors);
    ASSERT_GT(pid, 0);

    Display* server = OpenTestDisplay();
    ASSERT_NE(server, nullptr);
    XWindowAttributes place = {};
    const Window box = WaitForTopLevel(server, "Error", place, kStepLimit);
    if (box == 0)
    {
        XCloseDisplay(server);
        Kill(pid);
        FAIL() << "no box appeared:\n" << ReadWhole(errors);
    }
    EXPECT_GE(place.x, 0);
    EXPECT_LE(place.x + place.width, 1280);
    EXPECT_GE(place.y, 0);
    EXPECT_LE(place.y + place.height, 1024);

    // Closing the box, as a window manager's close button does, ends the program.
    RequestClose(server, box);
    XCloseDisplay(server);
    int status = 0;
    ASSERT_TRUE(EndsWithin(pid, kRunLimit, status)) << ReadWhole(errors);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 1);
}

INSTANTIATE_TEST_SUITE_P(Programs, DamagedPackageBox,
                         ::testing::Values(NamedProgram{"Marrowby_TOSK", MARROWBY_TOSK_PATH},
                                           NamedProgram{"Marrowby", MARROWBY_PATH}),
                         [](const ::testing::TestParamInfo<NamedProgram>& info) { return info.param.mName; });
} // namespace
