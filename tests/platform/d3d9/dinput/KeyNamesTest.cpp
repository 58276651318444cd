// The Direct3D build's key and pad-button names have texts in the engine's
// packaged "Input" string table: every key our DirectInput layer reports and
// every XInput button bit, so the controls screens show a name, never a
// "not found" marker.

#include "platform/d3d9/dinput/DInput8.h"
#include "platform/d3d9/dinput/XInput.h"
#include "tests/platform/d3d9/dinput/DInputTestSupport.h"
#include "tests/support/PackagedStringFiles.h"

#include <set>
#include <string>

namespace
{
class DirectInputKeyNames : public PackagedStringFiles
{
protected:
    void SetUp() override { Load("Engine.npk", {"Input.txt"}); }

    // The table's text for the binding's name; empty when it has none.
    std::string Shown(const NControlBinding& binding)
    {
        NHashedString section;
        NHashedString key;
        mHandler.NameBinding(binding, section, key);
        const std::string text =
            Loc().GetString(NHashedString::FromText("Input"), section, key).GetText();
        return text.find("not found") == std::string::npos ? text : std::string();
    }

    TestDirectInputHandler mHandler;
};

TEST_F(DirectInputKeyNames, EveryKeyOfTheLayerHasAName)
{
    std::set<int> codes;
    for (int scancode = 0; scancode < 512; ++scancode)
    {
        if (const BYTE code = DIKFromScancode(scancode))
            codes.insert(code);
    }
    ASSERT_GT(codes.size(), 100u);
    for (int code : codes)
        EXPECT_NE(Shown(NControlBinding::MakeButton(NControlBinding::kKey, code)), "") << "key code " << code;
    // The keys of the game's default bindings read as their keys.
    EXPECT_EQ(Shown(NControlBinding::MakeButton(NControlBinding::kKey, DIK_W)), "W");
    EXPECT_EQ(Shown(NControlBinding::MakeButton(NControlBinding::kKey, DIK_SPACE)), "Space");
    EXPECT_EQ(Shown(NControlBinding::MakeButton(NControlBinding::kKey, DIK_ESCAPE)), "Escape");
}

TEST_F(DirectInputKeyNames, EveryPadButtonBitShowsItsButtonPicture)
{
    const struct
    {
        WORD bit;
        const char* picture;
    } kButtons[] = {
        {XINPUT_GAMEPAD_DPAD_UP, "dp_up"},   {XINPUT_GAMEPAD_DPAD_DOWN, "dp_down"},
        {XINPUT_GAMEPAD_DPAD_LEFT, "dp_left"}, {XINPUT_GAMEPAD_DPAD_RIGHT, "dp_right"},
        {XINPUT_GAMEPAD_START, "start"},     {XINPUT_GAMEPAD_BACK, "back"},
        {XINPUT_GAMEPAD_LEFT_THUMB, "lsb"},  {XINPUT_GAMEPAD_RIGHT_THUMB, "rsb"},
        {XINPUT_GAMEPAD_LEFT_SHOULDER, "lb"}, {XINPUT_GAMEPAD_RIGHT_SHOULDER, "rb"},
        {XINPUT_GAMEPAD_A, "a"},             {XINPUT_GAMEPAD_B, "b"},
        {XINPUT_GAMEPAD_X, "x"},             {XINPUT_GAMEPAD_Y, "y"},
    };
    for (const auto& button : kButtons)
        EXPECT_EQ(Shown(NControlBinding::MakeButton(NControlBinding::kControllerButton, button.bit)),
                  std::string("<img src=\"xbox:") + button.picture + "\"/>")
            << "button bit " << button.bit;
}
} // namespace
