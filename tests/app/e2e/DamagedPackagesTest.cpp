// A program whose package is damaged says so once, on stderr and in its log,
// naming the package and what is wrong with it, and ends with exit code 1
// before it shows a window, writing nothing over the player's files.

#include "tests/app/e2e/E2ESupport.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <sys/wait.h>

namespace
{
using namespace e2e;

struct Damage
{
    const char* mName;
    const char* mPackage;
    std::function<void(std::string&)> mApply; // to the package's bytes
    const char* mSaid;                          // what is wrong, as the message says it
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

// The program in a folder of its own beside its packages, the damaged one a
// copy; answers the program's path there.
std::filesystem::path MakeDamagedFolder(const std::filesystem::path& home, const DamageRun& run)
{
    const std::filesystem::path copy =
        MakeRunFolder(home, run.mPath, [&](const std::filesystem::path& file) {
            return (file.extension() == ".npk" || file.filename() == "splash.bmp") &&
                   file.filename() != run.mDamage.mPackage;
        });
    const std::filesystem::path package = std::filesystem::path(run.mPath).parent_path() / run.mDamage.mPackage;
    std::string bytes = ReadWhole(package);
    run.mDamage.mApply(bytes);
    std::ofstream(copy.parent_path() / run.mDamage.mPackage, std::ios::binary)
        .write(bytes.data(), std::streamsize(bytes.size()));
    return copy;
}

TEST_P(DamagedPackages, OneMessageNamesThePackageAndTheProgramEndsWithExitCode1)
{
    if (!getenv("DISPLAY"))
        GTEST_SKIP() << "needs a display (run under xvfb-run)";
    TempFolder home;
    const std::filesystem::path product = std::filesystem::path(home.Path()) / "My Games" / "Quendle";
    WriteTestConfig(product);
    const std::string settings = ReadWhole(product / "Config" / "Config.ini");
    const std::filesystem::path program = MakeDamagedFolder(home.Path(), GetParam());
    const std::string errors = home / "stderr.txt";
    const pid_t pid = Spawn(program.string(), ChildEnvironment(home.Path()), errors);
    ASSERT_GT(pid, 0);
    int status = 0;
    if (!EndsWithin(pid, std::chrono::seconds(60), status))
        FAIL() << "the program ran on with a damaged package:\n" << ReadWhole(errors);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 1);

    const std::string message = "The package " + (program.parent_path() / GetParam().mDamage.mPackage).string() +
                                " is damaged: " + GetParam().mDamage.mSaid;
    const std::string said = ReadWhole(errors);
    const std::string log = ReadWhole(product / "Logs" / "Log.txt");
    EXPECT_NE(said.find("Error: " + message), std::string::npos) << said;
    EXPECT_NE(log.find(message), std::string::npos) << log;
    // Said once, and nothing else goes wrong after it.
    EXPECT_EQ(said.find("is damaged", said.find(message) + message.size()), std::string::npos) << said;
    EXPECT_EQ(said.find("No stream source"), std::string::npos) << said;
    EXPECT_EQ(ReadWhole(product / "Config" / "Config.ini"), settings);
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

// The table lies at the package's end: each of these leaves it past the end.
const Damage kHalvedGame{"HalvedGamePackage", "Brackwin.npk", &Halve, "table at offset "};
const Damage kCutEngine{"EnginePackageCutByOneByte", "Engine.npk", &CutLastByte, "table at offset "};
const Damage kFlippedEngine{"EngineTableOffsetFlipped", "Engine.npk", &FlipTableOffset, "table at offset "};

INSTANTIATE_TEST_SUITE_P(Programs, DamagedPackages,
                         ::testing::Values(DamageRun{"Marrowby_TOSK", MARROWBY_TOSK_PATH, kHalvedGame},
                                           DamageRun{"Marrowby_TOSK", MARROWBY_TOSK_PATH, kCutEngine},
                                           DamageRun{"Marrowby_TOSK", MARROWBY_TOSK_PATH, kFlippedEngine},
                                           DamageRun{"Marrowby", MARROWBY_PATH, kHalvedGame}),
                         [](const ::testing::TestParamInfo<DamageRun>& info) {
                             return std::string(info.param.mProgram) + "_" + info.param.mDamage.mName;
                         });
} // namespace
