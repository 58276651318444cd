// Starts the real program as a player would and ends it again: it runs as
// the game, finds every sound cue in the game's packages, keeps the game's
// defaults out of "Config.ini" and saves the "Gameplay" controls with their
// default bindings ahead of the engine's.

#include "tests/app/e2e/E2ESupport.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <string>

namespace
{
using namespace e2e;

TEST(BrackwinStart, TheGameStartsWithItsDataDefaultsAndControls)
{
    if (!getenv("DISPLAY"))
        GTEST_SKIP() << "needs a display (run under xvfb-run)";
    TempFolder home;
    const std::filesystem::path product = std::filesystem::path(home.Path()) / "My Games" / "Quendle";
    WriteTestConfig(product);
    const pid_t pid = Spawn(MARROWBY_TOSK_PATH, home.Path());
    ASSERT_GT(pid, 0);
    const std::filesystem::path log = product / "Logs" / "Log.txt";
    const bool running = WaitForText(pid, log, "#### Startup throttling threshold reached.", kStartLimit);
    ASSERT_NO_FATAL_FAILURE(EndAndExpectCleanExit(pid));
    ASSERT_TRUE(running) << "no frames:\n" << ReadWhole(log);

    const std::string text = ReadWhole(log);
    EXPECT_NE(text.find("Quendle (0.00.0001)"), std::string::npos) << text;
    EXPECT_EQ(text.find("cannot be played"), std::string::npos) << text;

    const std::string config = ReadWhole(product / "Config" / "Config.ini");
    for (const char* key : {"FOV", "Volume", "MouseScalar", "BackgroundColor"})
        EXPECT_EQ(config.find(key), std::string::npos) << key << "\n" << config;

    const std::string bindings = ReadWhole(product / "Config" / "ControlBindings.bnd");
    const size_t gameplay = bindings.find("Gameplay");
    ASSERT_NE(gameplay, std::string::npos);
    EXPECT_LT(gameplay, bindings.find("General"));
    size_t at = gameplay;
    for (const char* control : {"MoveForward", "MoveBackward", "MoveLeft", "MoveRight", "PitchUp", "PitchDown",
                                "YawLeft", "YawRight", "Jump"})
    {
        at = bindings.find(control, at);
        EXPECT_NE(at, std::string::npos) << control;
    }
}
} // namespace
