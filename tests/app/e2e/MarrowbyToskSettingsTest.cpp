// Changes settings through the real program's menus with a real X keyboard
// (xdotool): Options -> Video, vertical sync off and Yes; Options -> Controls
// -> Bindings, Gameplay, "Roll Forward" gets the J key too. The window is closed;
// "Config.ini" and "ControlBindings.bnd" hold both changes, and a second start
// shows them in the same menus.

#include "tests/app/e2e/MenuRun.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <cstdint>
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

// The binding of key J ("ControlBindings.bnd" stores kind, device, index as
// little-endian words).
bool HoldsKeyJ(const std::string& bytes)
{
    const uint8_t word[12] = {1, 0, 0, 0, 1, 0, 0, 0, 13, 0, 0, 0};
    return bytes.find(std::string(reinterpret_cast<const char*>(word), sizeof word)) != std::string::npos;
}

// From the start to the video settings.
void ToVideo(MenuRun& run)
{
    const std::string failure = run.ReachTitle();
    ASSERT_TRUE(failure.empty()) << failure;
    ASSERT_TRUE(run.OpensVideoSettings()) << ReadWhole(run.GetLog());
}

// From the options, on their first row, to the capture of the first control
// of the first group: Controls (the third row), Bindings, then down from Back
// to the first group (the game's Gameplay), its first control and Return.
void ToFirstControlsCapture(MenuRun& run)
{
    const std::filesystem::path& log = run.GetLog();
    ASSERT_TRUE(run.Selects("Down", "OptionsMenu")) << ReadWhole(log);
    ASSERT_TRUE(run.Selects("Down", "OptionsMenu")) << ReadWhole(log);
    ASSERT_TRUE(run.Opens("Return", "ControlsMenu")) << ReadWhole(log);
    ASSERT_TRUE(run.Opens("Return", "ControlGroupsMenu")) << ReadWhole(log);
    ASSERT_TRUE(run.Selects("Down", "ControlGroupsMenu")) << ReadWhole(log);
    ASSERT_TRUE(run.Acts("Return", "Menu test: pressed Return\r\n")) << ReadWhole(log);
    ASSERT_TRUE(run.Selects("Right", "ControlGroupsMenu")) << ReadWhole(log);
    ASSERT_TRUE(run.Opens("Return", "BindingsMenu")) << ReadWhole(log);
}

TEST(MarrowbyToskSettings, VSyncOffAndARebindAreSavedAndShownAgain)
{
    const PrivateDisplay display;
    if (!display.IsOpen())
        GTEST_SKIP() << "needs Xvfb";
    TempFolder home;
    const std::filesystem::path product = std::filesystem::path(home.Path()) / "My Games" / "Quendle";
    WriteMenuConfig(product, "VSync: true\r\n");
    const std::filesystem::path config = product / "Config" / "Config.ini";
    const std::filesystem::path bindings = product / "Config" / "ControlBindings.bnd";
    std::string rollForward;
    {
        MenuRun run(MARROWBY_TOSK_MENU_TEST_PATH, home.Path());
        const std::filesystem::path& log = run.GetLog();
        ASSERT_NO_FATAL_FAILURE(ToVideo(run));
        EXPECT_EQ(LastItem(log, "< Vertical Sync"), "< Vertical Sync: On >");
        // Back is selected; up twice reaches vertical sync. Escape asks, with
        // Cancel selected: left twice is Yes.
        ASSERT_TRUE(run.Selects("Up", "VideoMenu")) << ReadWhole(log);
        ASSERT_TRUE(run.Selects("Up", "VideoMenu")) << ReadWhole(log);
        ASSERT_TRUE(run.Acts("Return", "Menu test: item < Vertical Sync: Off >\r\n")) << ReadWhole(log);
        ASSERT_TRUE(run.Opens("Escape", "ConfirmationMenu")) << ReadWhole(log);
        ASSERT_TRUE(run.Selects("Left", "ConfirmationMenu")) << ReadWhole(log);
        ASSERT_TRUE(run.Selects("Left", "ConfirmationMenu")) << ReadWhole(log);
        ASSERT_TRUE(run.Opens("Return", "OptionsMenu")) << ReadWhole(log);
        ASSERT_NO_FATAL_FAILURE(ToFirstControlsCapture(run));
        ASSERT_TRUE(run.Opens("j", "ControlGroupsMenu")) << ReadWhole(log);
        rollForward = LastItem(log, "Roll Forward: ");
        ASSERT_FALSE(rollForward.empty()) << ReadWhole(log);
        EXPECT_EQ(rollForward.substr(rollForward.size() - 3), ", J") << rollForward;
        ASSERT_NO_FATAL_FAILURE(run.Close());
    }
    const std::string configText = ReadWhole(config);
    const size_t video = configText.find("[Video]");
    ASSERT_NE(video, std::string::npos) << configText;
    EXPECT_NE(configText.find("VSync: false", video), std::string::npos) << configText;
    EXPECT_TRUE(HoldsKeyJ(ReadWhole(bindings)));

    {
        MenuRun run(MARROWBY_TOSK_MENU_TEST_PATH, home.Path());
        const std::filesystem::path& log = run.GetLog();
        ASSERT_NO_FATAL_FAILURE(ToVideo(run));
        EXPECT_EQ(LastItem(log, "< Vertical Sync"), "< Vertical Sync: Off >");
        ASSERT_TRUE(run.Opens("Escape", "OptionsMenu")) << ReadWhole(log);
        // Escape in the capture changes nothing; the list is shown again.
        ASSERT_NO_FATAL_FAILURE(ToFirstControlsCapture(run));
        ASSERT_TRUE(run.Opens("Escape", "ControlGroupsMenu")) << ReadWhole(log);
        EXPECT_EQ(LastItem(log, "Roll Forward: "), rollForward);
        ASSERT_NO_FATAL_FAILURE(run.Close());
    }
}
} // namespace
