// The main of every test program. It sets up the unattended run itself, so a
// test program started by hand or by ctest alone behaves as under the test
// command: no message box waits for anyone, sound goes to SDL's silent driver
// unless a test chooses another, files of the user go to a fresh folder of the
// run's own unless one is given, and leaks inside system libraries are not
// reported as the engine's. The programs the end-to-end tests start inherit
// all of it. A death test runs in the test program started afresh, never in
// a fork of it: a thread running at a fork (SDL's audio thread, the drawing
// library's) may hold a lock the child then waits on for good.

#include "core/NLog.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

#if defined(__SANITIZE_ADDRESS__)
// This program's sanitizers read their options before main runs.
// AddressSanitizer's own record of dynamic thread-local blocks goes wrong on
// the system GL driver's, and the leak check then falls over reading one: the
// blocks are left to the driver, as the game's programs leave them (the
// engine's own thread-locals are static and still read). The programs it
// starts read the suppressions through LSAN_OPTIONS.
extern "C" const char* __asan_default_options()
{
    return "intercept_tls_get_addr=0";
}

extern "C" const char* __lsan_default_options()
{
    return "suppressions=" VELK_LSAN_SUPPRESSIONS;
}
#endif

namespace
{
// The log keeps the file it opened under the data home and product of the
// test that first logged: each test starts a log of its own, so that a later
// test of the same program reads what it logged itself.
class FreshLogPerTest : public testing::EmptyTestEventListener
{
    void OnTestEnd(const testing::TestInfo&) override { NLog::DestroyInstance(); }
};
} // namespace

int main(int argc, char** argv)
{
    setenv("VELK_UNATTENDED", "1", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    setenv("LSAN_OPTIONS", "suppressions=" VELK_LSAN_SUPPRESSIONS, 0);
    std::filesystem::path home;
    if (!getenv("XDG_DATA_HOME"))
    {
        std::error_code ignored;
        home = std::filesystem::temp_directory_path(ignored) / ("velk-tests-" + std::to_string(getpid()));
        std::filesystem::create_directories(home, ignored);
        setenv("XDG_DATA_HOME", home.c_str(), 1);
    }
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    testing::InitGoogleTest(&argc, argv);
    testing::UnitTest::GetInstance()->listeners().Append(new FreshLogPerTest);
    const int result = RUN_ALL_TESTS();
    if (!home.empty())
    {
        std::error_code ignored;
        std::filesystem::remove_all(home, ignored);
    }
    return result;
}
