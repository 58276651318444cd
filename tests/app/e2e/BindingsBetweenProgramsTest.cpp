// Both programs, one after the other, on one user folder: each keeps its own
// control bindings, so a binding changed for Marrowby is still there after
// Marrowby_TOSK has run. A bindings file of the other program found under a
// program's own name (as the programs once shared one) is not written over:
// it is kept under another name, and the program says so on stderr and in
// its log.

#include "tests/app/e2e/E2ESupport.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

namespace
{
using namespace e2e;

// Runs program on the user folder until it has run frames, then asks it to
// end; its standard error goes to errors.
void RunOnce(const char* program, const std::filesystem::path& home, const std::filesystem::path& product,
             const std::filesystem::path& errors)
{
    const std::filesystem::path log = product / "Logs" / "Log.txt";
    std::filesystem::remove(log);
    const pid_t pid = Spawn(program, ChildEnvironment(home.string()), errors.string());
    ASSERT_GT(pid, 0);
    const bool running = WaitForText(pid, log, "#### Startup throttling threshold reached.", kStartLimit);
    ASSERT_NO_FATAL_FAILURE(EndAndExpectCleanExit(pid));
    ASSERT_TRUE(running) << program << " ran no frames:\n" << ReadWhole(log) << ReadWhole(errors);
}

// Offset of the index word of the first binding of control (a name stored
// with its length and zero) in a bindings file.
size_t FirstBindingIndex(const std::string& file, const char* control)
{
    const uint32_t length = uint32_t(strlen(control) + 1);
    const std::string stored = std::string(reinterpret_cast<const char*>(&length), 4) + control + '\0';
    const size_t name = file.find(stored);
    if (name == std::string::npos || name + stored.size() + 16 > file.size())
        return std::string::npos;
    const size_t count = name + stored.size();
    uint32_t bindings = 0;
    std::memcpy(&bindings, file.data() + count, 4);
    return bindings > 0 ? count + 4 + 8 : std::string::npos; // past the count, the kind and the code
}

void WriteWhole(const std::filesystem::path& path, const std::string& bytes)
{
    std::ofstream(path, std::ios::binary).write(bytes.data(), std::streamsize(bytes.size()));
}

TEST(BindingsBetweenPrograms, EachProgramKeepsItsOwnBindingsAndNeverOverwritesTheOthers)
{
    if (!getenv("DISPLAY"))
        GTEST_SKIP() << "needs a display (run under xvfb-run)";
    TempFolder temp;
    const std::filesystem::path home = temp.Path();
    const std::filesystem::path product = home / "My Games" / "Quendle";
    const std::filesystem::path config = product / "Config";
    const std::filesystem::path errors = home / "errors.txt";
    WriteTestConfig(product);

    // Marrowby writes its defaults; the player then changes the pause key.
    ASSERT_NO_FATAL_FAILURE(RunOnce(MARROWBY_PATH, home, product, errors));
    const std::filesystem::path marrowbyFile = config / "ControlBindings_VELK.bnd";
    std::string changed = ReadWhole(marrowbyFile);
    ASSERT_EQ(changed.substr(8, 4), "velk");
    const size_t index = FirstBindingIndex(changed, "Pause");
    ASSERT_NE(index, std::string::npos);
    ASSERT_NE(changed[index], 0x3F);
    changed[index] = 0x3F; // F5 in DirectInput's key codes
    WriteWhole(marrowbyFile, changed);

    // Marrowby_TOSK finds a file of Marrowby's under its own name, as the
    // two programs once shared one.
    const std::filesystem::path toskFile = config / "ControlBindings.bnd";
    WriteWhole(toskFile, changed);
    ASSERT_NO_FATAL_FAILURE(RunOnce(MARROWBY_TOSK_PATH, home, product, errors));
    const std::string toskSaid = ReadWhole(errors);
    const std::string toskLog = ReadWhole(product / "Logs" / "Log.txt");
    for (const std::string& text : {toskSaid, toskLog})
    {
        EXPECT_NE(text.find(toskFile.string() + " is not used (it holds the bindings of another program (build tag "
                                                "\"velk\")"),
                  std::string::npos)
            << text;
        EXPECT_NE(text.find(toskFile.string() + " was not used: it is kept as " + toskFile.string() + ".unread;"),
                  std::string::npos)
            << text;
    }
    EXPECT_EQ(ReadWhole(config / "ControlBindings.bnd.unread"), changed);
    EXPECT_EQ(ReadWhole(toskFile).substr(8, 4), "tosk");

    // Marrowby again: its change is still there, and it wrote it back.
    ASSERT_NO_FATAL_FAILURE(RunOnce(MARROWBY_PATH, home, product, errors));
    EXPECT_EQ(ReadWhole(marrowbyFile), changed);
    EXPECT_EQ(ReadWhole(errors).find("is not used"), std::string::npos) << ReadWhole(errors);
    EXPECT_EQ(ReadWhole(toskFile).substr(8, 4), "tosk");
}
} // namespace
