/*
 * Runs a table of input states through CaptureNewInput under two rule sets and checks which
 * binding, if any, each one captures. Every case changes a few fields of a fresh Frames, which
 * holds the current poll, the previous one and the resting state. The same change is judged by
 * both rule sets, since they differ in mouse axes, pad button numbering and joystick axis codes.
 * Many cases set two inputs at once to pin down which one wins.
 */
#include "input/BindingCapture.h"

#include <gtest/gtest.h>

#include <array>

namespace
{
using B = NControlBinding;

// The two builds' rules: SDL reads the mouse's x only, 15 pad buttons by
// index and joystick axes 0-23 (codes in runs of six, a slider code between);
// Direct3D reads x, y and wheel, 16 pad buttons by mask bit and the 28 axis
// and slider fields in code order.
constexpr auto kSdlAxes = [] {
    // Each run of six axes moves on by seven codes. The first code is 4, so axis 5 gets 9 and axis
    // 6 gets 4 + 7 = 11, skipping the slider code 10.
    std::array<NCaptureAxis, 24> axes{};
    for (int32_t axis = 0; axis < 24; ++axis)
        axes[size_t(axis)] = NCaptureAxis{B::kFirstJoystickAxis + axis / 6 * 7 + axis % 6, false};
    return axes;
}();
constexpr auto kDirectAxes = [] {
    // Codes follow the fields without gaps, and each seventh field is marked as a slider: field 6
    // is slider code 10, field 15 is axis code 19.
    std::array<NCaptureAxis, 28> axes{};
    for (int32_t field = 0; field < 28; ++field)
        axes[size_t(field)] = NCaptureAxis{B::kFirstJoystickAxis + field, field % 7 == 6};
    return axes;
}();
constexpr NCaptureRules kSdl{1, 15, false, kSdlAxes.data(), uint32_t(kSdlAxes.size())};
constexpr NCaptureRules kDirect{3, 16, true, kDirectAxes.data(), uint32_t(kDirectAxes.size())};

// Owns the key and button arrays its three frames point into. A copy would still point into the
// original, so each run builds its own in place.
struct Frames
{
    NCaptureFrame now;
    NCaptureFrame before;
    NCaptureFrame rest;
    uint8_t keys[2][NCaptureFrame::kKeyCount] = {};
    uint8_t buttons[2][16] = {};

    explicit Frames(const NCaptureRules& rules)
    {
        NCaptureFrame* frames[3] = {&now, &before, &rest};
        for (int i = 0; i < 3; ++i)
        {
            // The previous poll and the resting state share the second array; the current poll has
            // the first. A case therefore presses a key in keys[0] and makes it held by setting
            // keys[1] as well.
            frames[i]->mKeys = keys[i == 0 ? 0 : 1];
            frames[i]->mJoystickButtons = buttons[i == 0 ? 0 : 1];
            frames[i]->mJoystickButtonCount = 16;
            frames[i]->mJoystickAxisCount = rules.mJoystickAxisCount;
            frames[i]->mHasHat = true;
        }
    }
    // Marks the pad as present in both polls, so that its appearance is not itself a difference
    // between them.
    void Pad()
    {
        now.mPadActive = before.mPadActive = true;
        now.mPadHasAxes = before.mPadHasAxes = true;
    }
};

// Stands for "nothing captured"; the test recognises it by its kEmpty kind.
const B kNone;

B Axis(int32_t code, float direction)
{
    return B::MakeAxis(code, direction);
}
B Button(int32_t device, int32_t index)
{
    return B::MakeButton(device, index);
}

// Each case's inputs, and what each build's rules capture from them.
struct Case
{
    const char* name;
    void (*fill)(Frames&);
    B sdl;
    B direct;
};

const Case kCases[] = {
    // Mouse, buttons and keys, in that order.
    {"mouse x past 10", [](Frames& f) { f.now.mMouse[0] = -11; }, Axis(B::kMouseX, -1), Axis(B::kMouseX, -1)},
    {"mouse x of 10", [](Frames& f) { f.now.mMouse[0] = 10; }, kNone, kNone},
    {"mouse y", [](Frames& f) { f.now.mMouse[1] = 40; }, kNone, Axis(B::kMouseY, 1)},
    {"wheel", [](Frames& f) { f.now.mMouse[2] = -120; }, kNone, Axis(B::kMouseWheel, -1)},
    {"motion before a button",
     [](Frames& f) {
         // 11 is just past the limit; the case with exactly 10 captures nothing.
         f.now.mMouse[0] = 11;
         f.now.mMouseButtons[1] = 1;
     },
     Axis(B::kMouseX, 1), Axis(B::kMouseX, 1)},
    {"button before a key",
     [](Frames& f) {
         f.now.mMouseButtons[2] = 1;
         f.keys[0][4] = 1;
     },
     Button(B::kMouseButton, 2), Button(B::kMouseButton, 2)},
    {"key", [](Frames& f) { f.keys[0][44] = 1; }, Button(B::kKey, 44), Button(B::kKey, 44)},
    {"held key", [](Frames& f) { f.keys[0][44] = f.keys[1][44] = 1; }, kNone, kNone},

    // The game controller: an axis wins over a key, buttons come last.
    {"stick wins over a key",
     [](Frames& f) {
         f.Pad();
         f.keys[0][4] = 1;
         f.now.mSticks[1] = 20000;
     },
     Axis(B::kLeftStickY, 1), Axis(B::kLeftStickY, 1)},
    {"stick held",
     [](Frames& f) {
         f.Pad();
         // Past the limit in both polls, so the stick has not newly moved.
         f.now.mSticks[2] = f.before.mSticks[2] = -20000;
     },
     kNone, kNone},
    {"stick at 16384",
     [](Frames& f) {
         f.Pad();
         // The limit itself does not count as movement, while 20000 in the cases above does.
         f.now.mSticks[3] = -16384;
     },
     kNone, kNone},
    {"pad without axes",
     [](Frames& f) {
         f.Pad();
         f.now.mPadHasAxes = false;
         f.now.mSticks[0] = 20000;
     },
     kNone, kNone},
    {"trigger at 64",
     [](Frames& f) {
         f.Pad();
         f.now.mTriggers[0] = 64;
     },
     kNone, kNone},
    {"right trigger",
     [](Frames& f) {
         f.Pad();
         f.now.mTriggers[1] = 65;
     },
     Axis(B::kRightTrigger, 1), Axis(B::kRightTrigger, 1)},
    {"trigger before a stick",
     [](Frames& f) {
         f.Pad();
         f.now.mTriggers[0] = 200;
         f.now.mSticks[0] = 20000;
     },
     Axis(B::kLeftTrigger, 1), Axis(B::kLeftTrigger, 1)},
    {"pad button: index or mask",
     [](Frames& f) {
         f.Pad();
         // Bits 1 and 2 are down and bit 1 was down before, which leaves bit 2 as new: index 2
         // under one rule set, mask 4 under the other.
         f.now.mPadButtonsDown = 0x6;
         f.before.mPadButtonsDown = 0x2;
     },
     Button(B::kControllerButton, 2), Button(B::kControllerButton, 4)},
    {"sixteenth pad button",
     [](Frames& f) {
         f.Pad();
         // Bit 15 is index 15, beyond the 15 buttons, 0 to 14, that the SDL rules look at.
         f.now.mPadButtonsDown = 0x8000;
     },
     kNone, Button(B::kControllerButton, 0x8000)},
    {"key before a pad button",
     [](Frames& f) {
         f.Pad();
         f.keys[0][7] = 1;
         f.now.mPadButtonsDown = 0x1;
     },
     Button(B::kKey, 7), Button(B::kKey, 7)},
    {"joystick ignored while the pad is used",
     [](Frames& f) {
         f.Pad();
         f.now.mJoystickAxes[0] = 20000;
     },
     kNone, kNone},

    // The plain joystick: axes from rest, then sliders, the hat and buttons.
    {"axis wins over a key",
     [](Frames& f) {
         f.keys[0][4] = 1;
         f.now.mJoystickAxes[0] = 20000;
     },
     Axis(B::kFirstJoystickAxis, 1), Axis(B::kFirstJoystickAxis, 1)},
    {"seventh axis, or a slider's negative side", [](Frames& f) { f.now.mJoystickAxes[6] = -20000; }, Axis(11, -1),
     kNone},
    {"seventh axis, or a slider", [](Frames& f) { f.now.mJoystickAxes[6] = 20000; }, Axis(11, 1), Axis(10, 1)},
    {"axis before a slider",
     [](Frames& f) {
         // Element 6 is an ordinary axis for SDL and comes first. For Direct3D it is a slider, so
         // it waits until element 15, code 19, has been looked at.
         f.now.mJoystickAxes[6] = 20000;
         f.now.mJoystickAxes[15] = -20000;
     },
     Axis(11, 1), Axis(19, -1)},
    {"trigger resting at -32768",
     [](Frames& f) {
         f.rest.mJoystickAxes[2] = f.before.mJoystickAxes[2] = -32768;
         // Measured from rest this is -10000 + 32768 = 22768 upwards, so the direction is positive
         // although the value is still negative.
         f.now.mJoystickAxes[2] = -10000;
     },
     Axis(6, 1), Axis(6, 1)},
    {"resting trigger untouched",
     [](Frames& f) { f.rest.mJoystickAxes[2] = f.before.mJoystickAxes[2] = f.now.mJoystickAxes[2] = -32768; }, kNone,
     kNone},
    {"axis resting at its top",
     [](Frames& f) {
         f.rest.mJoystickAxes[5] = f.before.mJoystickAxes[5] = 32767;
         f.now.mJoystickAxes[5] = 10000;
     },
     Axis(9, -1), Axis(9, -1)},
    {"axis past the poll's count",
     [](Frames& f) {
         // A count of 2 covers elements 0 and 1, so the value in element 2 must not be looked at.
         f.now.mJoystickAxisCount = f.before.mJoystickAxisCount = 2;
         f.now.mJoystickAxes[2] = 20000;
     },
     kNone, kNone},
    {"axis missing before",
     [](Frames& f) {
         // Without an earlier reading there is nothing to compare with, so a deflected axis on a
         // joystick that has just appeared is not taken as new.
         f.before.mJoystickAxisCount = 0;
         f.now.mJoystickAxes[0] = 20000;
     },
     kNone, kNone},
    {"hat x before y",
     [](Frames& f) {
         f.now.mHatX = -0.7f;
         f.now.mHatY = 0.7f;
     },
     Axis(B::kHatX, -1), Axis(B::kHatX, -1)},
    {"hat y",
     [](Frames& f) {
         f.now.mHatY = -1.0f;
         // The x direction is held in both polls and so is not new, which lets y be captured.
         f.before.mHatX = f.now.mHatX = 1.0f;
     },
     Axis(B::kHatY, -1), Axis(B::kHatY, -1)},
    {"hat missing before",
     [](Frames& f) {
         f.before.mHasHat = false;
         f.now.mHatX = 1.0f;
     },
     kNone, kNone},
    {"key before the hat",
     [](Frames& f) {
         f.keys[0][9] = 1;
         f.now.mHatX = 1.0f;
     },
     Button(B::kKey, 9), Button(B::kKey, 9)},
    {"hat before a button",
     [](Frames& f) {
         f.now.mHatX = 1.0f;
         f.buttons[0][0] = 1;
     },
     Axis(B::kHatX, 1), Axis(B::kHatX, 1)},
    {"joystick button", [](Frames& f) { f.buttons[0][3] = 1; }, Button(B::kJoystickButton, 3),
     Button(B::kJoystickButton, 3)},
    {"button past the previous poll's count",
     [](Frames& f) {
         // The previous poll covers buttons 0 to 2, so nothing is known of button 3 before and it
         // does not count as newly pressed.
         f.before.mJoystickButtonCount = 3;
         f.buttons[0][3] = 1;
     },
     kNone, kNone},
    {"pad buttons ignored for the joystick", [](Frames& f) { f.now.mPadButtonsDown = 0x1; }, kNone, kNone},
    {"nothing", [](Frames&) {}, kNone, kNone},
};
} // namespace

TEST(CaptureNewInput, BothBuildsRules)
{
    // A value that no case expects. When nothing is captured, out must still hold it, which shows
    // that the function leaves its output alone.
    const B untouched = Button(B::kKey, 255);
    for (const Case& c : kCases)
    {
        const struct
        {
            const char* build;
            const NCaptureRules& rules;
            const B& expected;
        } runs[] = {{"SDL", kSdl, c.sdl}, {"Direct3D", kDirect, c.direct}};
        for (const auto& run : runs)
        {
            // Built anew for each run, because the axis count depends on the rules and nothing
            // from the previous run may remain.
            Frames frames(run.rules);
            c.fill(frames);
            B out = untouched;
            const bool found = CaptureNewInput(frames.now, frames.before, frames.rest, run.rules, out);
            const B& expected = run.expected.mKind == B::kEmpty ? untouched : run.expected;
            EXPECT_EQ(found, run.expected.mKind != B::kEmpty) << c.name << ", " << run.build;
            EXPECT_EQ(out.mKind, expected.mKind) << c.name << ", " << run.build;
            EXPECT_EQ(out.mCode, expected.mCode) << c.name << ", " << run.build;
            EXPECT_EQ(out.mValue, expected.mValue) << c.name << ", " << run.build;
        }
    }
}
