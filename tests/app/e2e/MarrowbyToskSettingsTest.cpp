// Changes settings through the real program's menus with a real X keyboard
// (xdotool): Options -> Video, vertical sync off and Yes; Options -> Controls
// -> Bindings, Gameplay, "Roll Forward" gets the J key too. The window is closed;
// "Config.ini" and "ControlBindings.bnd" hold both changes, and a second start
// shows them in the same menus.

#include "tests/app/e2e/E2ESupport.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdint>
#include <fstream>
#include <string>

namespace
{
using namespace e2e;

// The last logged item line that starts with prefix, or empty.
std::string LastItem(const std::filesystem::path& log, const std::string& prefix)
{
    const std::string text = ReadWhole(log);
    const std::string head = "Menu test: item " + prefix;
    const size_t at = text.rfind(head);
    if (at == std::string::npos)
        return std::string();
    const size_t start = at + std::string("Menu test: item ").size();
    return text.substr(start, text.find("\r\n", start) - start);
}

// A running program of the test, killed when the test leaves early.
class ProgramRun
{
public:
    // The previous run's log goes first: its lines must not count for this one.
    ProgramRun(const std::string& home, const std::filesystem::path& product) : mLog(product / "Logs" / "Log.txt")
    {
        std::error_code ignored;
        std::filesystem::remove(mLog, ignored);
        mPid = Spawn(MARROWBY_TOSK_MENU_TEST_PATH, home);
    }
    ~ProgramRun()
    {
        if (mPid > 0)
        {
            kill(mPid, SIGKILL);
            int status = 0;
            waitpid(mPid, &status, 0);
        }
    }
    ProgramRun(const ProgramRun&) = delete;
    ProgramRun& operator=(const ProgramRun&) = delete;

    // Up to the title menu, the window focused.
    void ReachTitle()
    {
        ASSERT_GT(mPid, 0);
        ASSERT_TRUE(WaitForText(mPid, mLog, "Menu test: logo began", std::chrono::seconds(90)))
            << ReadWhole(mLog);
        const Window window = WaitForWindowOf(mPid, "Quendle", std::chrono::seconds(30));
        ASSERT_NE(window, 0u) << "no window titled Quendle";
        ASSERT_TRUE(RunXdotool({"windowfocus", std::to_string(window)}));
        ASSERT_TRUE(Tap("Escape"));
        ASSERT_TRUE(WaitForTop(mPid, mLog, "TitleMenu", 1)) << ReadWhole(mLog);
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
    }

    // Taps keys in order, then waits for menu to be the top for the count-th time.
    void Keys(std::initializer_list<const char*> keys, const char* menu, size_t count)
    {
        for (const char* key : keys)
            ASSERT_TRUE(Tap(key));
        ASSERT_TRUE(WaitForTop(mPid, mLog, menu, count)) << "no " << menu << ":\n" << ReadWhole(mLog);
        // Input waits while the new menu fades in.
        std::this_thread::sleep_for(std::chrono::milliseconds(800));
    }

    // Closes the window as its close button does and waits for a clean end.
    void Close()
    {
        ASSERT_TRUE(CloseWindowOf(mPid, "Quendle"));
        int status = 0;
        ASSERT_EQ(WaitForExit(mPid, std::chrono::seconds(60), status), 0) << ReadWhole(mLog);
        mPid = -1;
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), 0);
    }

    std::filesystem::path mLog;
    pid_t mPid = -1;
};

// The binding of key J ("ControlBindings.bnd" stores kind, device, index as
// little-endian words).
bool HoldsKeyJ(const std::string& bytes)
{
    const uint8_t word[12] = {1, 0, 0, 0, 1, 0, 0, 0, 13, 0, 0, 0};
    return bytes.find(std::string(reinterpret_cast<const char*>(word), sizeof word)) != std::string::npos;
}

TEST(MarrowbyToskSettings, VSyncOffAndARebindAreSavedAndShownAgain)
{
    const PrivateDisplay display;
    if (!display.IsOpen())
        GTEST_SKIP() << "needs Xvfb";
    TempFolder home;
    const std::filesystem::path product = std::filesystem::path(home.Path()) / "My Games" / "Quendle";
    {
        std::filesystem::create_directories(product / "Config");
        std::ofstream config(product / "Config" / "Config.ini", std::ios::binary);
        config << "DoLogging: true\r\n[Video]\r\nFullscreen: false\r\nWidthWindowed: 640\r\nHeightWindowed: 360\r\n"
                  "VSync: true\r\n";
    }
    const std::filesystem::path config = product / "Config" / "Config.ini";
    const std::filesystem::path bindings = product / "Config" / "ControlBindings.bnd";
    std::string rollForward;
    {
        ProgramRun run(home.Path(), product);
        ASSERT_NO_FATAL_FAILURE(run.ReachTitle());
        ASSERT_NO_FATAL_FAILURE(run.Keys({"Down", "Return"}, "OptionsMenu", 1));
        ASSERT_NO_FATAL_FAILURE(run.Keys({"Return"}, "VideoMenu", 1));
        EXPECT_EQ(LastItem(run.mLog, "< Vertical Sync"), "< Vertical Sync: On >");
        // Back is selected; up twice reaches vertical sync. Escape asks, with
        // Cancel selected: left twice is Yes.
        ASSERT_NO_FATAL_FAILURE(run.Keys({"Up", "Up", "Return", "Escape"}, "ConfirmationMenu", 1));
        ASSERT_NO_FATAL_FAILURE(run.Keys({"Left", "Left", "Return"}, "OptionsMenu", 2));

        // Controls (the third row), Bindings, then down from Back to the
        // first group (the game's Gameplay), its first control and the capture.
        ASSERT_NO_FATAL_FAILURE(run.Keys({"Down", "Down", "Return"}, "ControlsMenu", 1));
        ASSERT_NO_FATAL_FAILURE(run.Keys({"Return"}, "ControlGroupsMenu", 1));
        ASSERT_NO_FATAL_FAILURE(run.Keys({"Down", "Return", "Right", "Return"}, "BindingsMenu", 1));
        ASSERT_NO_FATAL_FAILURE(run.Keys({"j"}, "ControlGroupsMenu", 2));
        rollForward = LastItem(run.mLog, "Roll Forward: ");
        ASSERT_FALSE(rollForward.empty()) << ReadWhole(run.mLog);
        EXPECT_EQ(rollForward.substr(rollForward.size() - 3), ", J") << rollForward;
        ASSERT_NO_FATAL_FAILURE(run.Close());
    }
    const std::string configText = ReadWhole(config);
    const size_t video = configText.find("[Video]");
    ASSERT_NE(video, std::string::npos) << configText;
    EXPECT_NE(configText.find("VSync: false", video), std::string::npos) << configText;
    EXPECT_TRUE(HoldsKeyJ(ReadWhole(bindings)));

    {
        ProgramRun run(home.Path(), product);
        ASSERT_NO_FATAL_FAILURE(run.ReachTitle());
        ASSERT_NO_FATAL_FAILURE(run.Keys({"Down", "Return"}, "OptionsMenu", 1));
        ASSERT_NO_FATAL_FAILURE(run.Keys({"Return"}, "VideoMenu", 1));
        EXPECT_EQ(LastItem(run.mLog, "< Vertical Sync"), "< Vertical Sync: Off >");
        ASSERT_NO_FATAL_FAILURE(run.Keys({"Escape"}, "OptionsMenu", 2));
        ASSERT_NO_FATAL_FAILURE(run.Keys({"Down", "Down", "Return"}, "ControlsMenu", 1));
        ASSERT_NO_FATAL_FAILURE(run.Keys({"Return"}, "ControlGroupsMenu", 1));
        // Escape in the capture changes nothing; the list is shown again.
        ASSERT_NO_FATAL_FAILURE(run.Keys({"Down", "Return", "Right", "Return"}, "BindingsMenu", 1));
        ASSERT_NO_FATAL_FAILURE(run.Keys({"Escape"}, "ControlGroupsMenu", 2));
        EXPECT_EQ(LastItem(run.mLog, "Roll Forward: "), rollForward);
        ASSERT_NO_FATAL_FAILURE(run.Close());
    }
}
} // namespace
