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
    std::array<NCaptureAxis, 24> axes{};
    for (int32_t axis = 0; axis < 24; ++axis)
        axes[size_t(axis)] = NCaptureAxis{B::kFirstJoystickAxis + axis / 6 * 7 + axis % 6, false};
    return axes;
}();
constexpr auto kDirectAxes = [] {
    std::array<NCaptureAxis, 28> axes{};
    for (int32_t field = 0; field < 28; ++field)
        axes[size_t(field)] = NCaptureAxis{B::kFirstJoystickAxis + field, field % 7 == 6};
    return axes;
}();
constexpr NCaptureRules kSdl{1, 15, false, kSdlAxes.data(), uint32_t(kSdlAxes.size())};
constexpr NCaptureRules kDirect{3, 16, true, kDirectAxes.data(), uint32_t(kDirectAxes.size())};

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
            frames[i]->mKeys = keys[i == 0 ? 0 : 1];
            frames[i]->mJoystickButtons = buttons[i == 0 ? 0 : 1];
            frames[i]->mJoystickButtonCount = 16;
            frames[i]->mJoystickAxisCount = rules.mJoystickAxisCount;
            frames[i]->mHasHat = true;
        }
    }
    void Pad()
    {
        now.mPadActive = before.mPadActive = true;
        now.mPadHasAxes = before.mPadHasAxes = true;
    }
};

const B kNone;

struct Case
{
    const char* name;
    const NCaptureRules* rules;
    void (*fill)(Frames&);
    B expected;
};

const Case kCases[] = {
    // Mouse, buttons and keys, in that order.
    {"mouse x past 10", &kSdl, [](Frames& f) { f.now.mMouse[0] = -11; }, B::MakeAxis(B::kMouseX, -1.0f)},
    {"mouse x of 10", &kDirect, [](Frames& f) { f.now.mMouse[0] = 10; }, kNone},
    {"mouse y, x only", &kSdl, [](Frames& f) { f.now.mMouse[1] = 40; }, kNone},
    {"mouse y", &kDirect, [](Frames& f) { f.now.mMouse[1] = 40; }, B::MakeAxis(B::kMouseY, 1.0f)},
    {"wheel", &kDirect, [](Frames& f) { f.now.mMouse[2] = -120; }, B::MakeAxis(B::kMouseWheel, -1.0f)},
    {"motion before a button", &kDirect,
     [](Frames& f) {
         f.now.mMouse[0] = 11;
         f.now.mMouseButtons[1] = 1;
     },
     B::MakeAxis(B::kMouseX, 1.0f)},
    {"button before a key", &kSdl,
     [](Frames& f) {
         f.now.mMouseButtons[2] = 1;
         f.keys[0][4] = 1;
     },
     B::MakeButton(B::kMouseButton, 2)},
    {"key", &kSdl, [](Frames& f) { f.keys[0][44] = 1; }, B::MakeButton(B::kKey, 44)},
    {"held key", &kDirect, [](Frames& f) { f.keys[0][44] = f.keys[1][44] = 1; }, kNone},

    // The game controller: an axis wins over a key, buttons come last.
    {"stick wins over a key", &kSdl,
     [](Frames& f) {
         f.Pad();
         f.keys[0][4] = 1;
         f.now.mSticks[1] = 20000;
     },
     B::MakeAxis(B::kLeftStickY, 1.0f)},
    {"stick held", &kDirect,
     [](Frames& f) {
         f.Pad();
         f.now.mSticks[2] = f.before.mSticks[2] = -20000;
     },
     kNone},
    {"stick at 16384", &kDirect,
     [](Frames& f) {
         f.Pad();
         f.now.mSticks[3] = -16384;
     },
     kNone},
    {"pad without axes", &kSdl,
     [](Frames& f) {
         f.Pad();
         f.now.mPadHasAxes = false;
         f.now.mSticks[0] = 20000;
     },
     kNone},
    {"trigger at 64", &kSdl,
     [](Frames& f) {
         f.Pad();
         f.now.mTriggers[0] = 64;
     },
     kNone},
    {"right trigger", &kDirect,
     [](Frames& f) {
         f.Pad();
         f.now.mTriggers[1] = 65;
     },
     B::MakeAxis(B::kRightTrigger, 1.0f)},
    {"trigger before a stick", &kSdl,
     [](Frames& f) {
         f.Pad();
         f.now.mTriggers[0] = 200;
         f.now.mSticks[0] = 20000;
     },
     B::MakeAxis(B::kLeftTrigger, 1.0f)},
    {"pad button by index", &kSdl,
     [](Frames& f) {
         f.Pad();
         f.now.mPadButtonsDown = 0x6;
         f.before.mPadButtonsDown = 0x2;
     },
     B::MakeButton(B::kControllerButton, 2)},
    {"pad button by mask", &kDirect,
     [](Frames& f) {
         f.Pad();
         f.now.mPadButtonsDown = 0x6;
         f.before.mPadButtonsDown = 0x2;
     },
     B::MakeButton(B::kControllerButton, 4)},
    {"sixteenth pad button, 15 read", &kSdl,
     [](Frames& f) {
         f.Pad();
         f.now.mPadButtonsDown = 0x8000;
     },
     kNone},
    {"sixteenth pad button", &kDirect,
     [](Frames& f) {
         f.Pad();
         f.now.mPadButtonsDown = 0x8000;
     },
     B::MakeButton(B::kControllerButton, 0x8000)},
    {"key before a pad button", &kDirect,
     [](Frames& f) {
         f.Pad();
         f.keys[0][7] = 1;
         f.now.mPadButtonsDown = 0x1;
     },
     B::MakeButton(B::kKey, 7)},
    {"joystick ignored while the pad is used", &kSdl,
     [](Frames& f) {
         f.Pad();
         f.now.mJoystickAxes[0] = 20000;
     },
     kNone},

    // The plain joystick: axes from rest, then sliders, the hat and buttons.
    {"axis wins over a key", &kSdl,
     [](Frames& f) {
         f.keys[0][4] = 1;
         f.now.mJoystickAxes[0] = 20000;
     },
     B::MakeAxis(B::kFirstJoystickAxis, 1.0f)},
    {"seventh axis", &kSdl, [](Frames& f) { f.now.mJoystickAxes[6] = -20000; }, B::MakeAxis(11, -1.0f)},
    {"seventh field is a slider", &kDirect, [](Frames& f) { f.now.mJoystickAxes[6] = 20000; }, B::MakeAxis(10, 1.0f)},
    {"slider below zero", &kDirect, [](Frames& f) { f.now.mJoystickAxes[6] = -20000; }, kNone},
    {"axis before a slider", &kDirect,
     [](Frames& f) {
         f.now.mJoystickAxes[6] = 20000;
         f.now.mJoystickAxes[15] = -20000;
     },
     B::MakeAxis(19, -1.0f)},
    {"trigger resting at -32768", &kSdl,
     [](Frames& f) {
         f.rest.mJoystickAxes[2] = f.before.mJoystickAxes[2] = -32768;
         f.now.mJoystickAxes[2] = -10000;
     },
     B::MakeAxis(6, 1.0f)},
    {"trigger resting at -32768, fields", &kDirect,
     [](Frames& f) {
         f.rest.mJoystickAxes[2] = f.before.mJoystickAxes[2] = -32768;
         f.now.mJoystickAxes[2] = -10000;
     },
     B::MakeAxis(6, 1.0f)},
    {"resting trigger untouched", &kSdl,
     [](Frames& f) { f.rest.mJoystickAxes[2] = f.before.mJoystickAxes[2] = f.now.mJoystickAxes[2] = -32768; },
     kNone},
    {"axis resting at its top", &kDirect,
     [](Frames& f) {
         f.rest.mJoystickAxes[5] = f.before.mJoystickAxes[5] = 32767;
         f.now.mJoystickAxes[5] = 10000;
     },
     B::MakeAxis(9, -1.0f)},
    {"axis past the poll's count", &kSdl,
     [](Frames& f) {
         f.now.mJoystickAxisCount = f.before.mJoystickAxisCount = 2;
         f.now.mJoystickAxes[2] = 20000;
     },
     kNone},
    {"axis missing before", &kSdl,
     [](Frames& f) {
         f.before.mJoystickAxisCount = 0;
         f.now.mJoystickAxes[0] = 20000;
     },
     kNone},
    {"hat x before y", &kSdl,
     [](Frames& f) {
         f.now.mHatX = -0.7f;
         f.now.mHatY = 0.7f;
     },
     B::MakeAxis(B::kHatX, -1.0f)},
    {"hat y", &kDirect,
     [](Frames& f) {
         f.now.mHatY = -1.0f;
         f.before.mHatX = f.now.mHatX = 1.0f;
     },
     B::MakeAxis(B::kHatY, -1.0f)},
    {"hat missing before", &kSdl,
     [](Frames& f) {
         f.before.mHasHat = false;
         f.now.mHatX = 1.0f;
     },
     kNone},
    {"key before the hat", &kDirect,
     [](Frames& f) {
         f.keys[0][9] = 1;
         f.now.mHatX = 1.0f;
     },
     B::MakeButton(B::kKey, 9)},
    {"hat before a button", &kDirect,
     [](Frames& f) {
         f.now.mHatX = 1.0f;
         f.buttons[0][0] = 1;
     },
     B::MakeAxis(B::kHatX, 1.0f)},
    {"joystick button", &kSdl, [](Frames& f) { f.buttons[0][3] = 1; }, B::MakeButton(B::kJoystickButton, 3)},
    {"button past the previous poll's count", &kSdl,
     [](Frames& f) {
         f.before.mJoystickButtonCount = 3;
         f.buttons[0][3] = 1;
     },
     kNone},
    {"pad buttons ignored for the joystick", &kDirect, [](Frames& f) { f.now.mPadButtonsDown = 0x1; }, kNone},
    {"nothing", &kSdl, [](Frames&) {}, kNone},
};
} // namespace

TEST(CaptureNewInput, BothBuildsRules)
{
    for (const Case& c : kCases)
    {
        Frames frames(*c.rules);
        c.fill(frames);
        B out = B::MakeButton(B::kKey, 255);
        const bool found = CaptureNewInput(frames.now, frames.before, frames.rest, *c.rules, out);
        if (c.expected.mKind == B::kEmpty)
        {
            EXPECT_FALSE(found) << c.name;
            EXPECT_TRUE(out.Matches(B::MakeButton(B::kKey, 255))) << c.name << ": left as it was";
            continue;
        }
        EXPECT_TRUE(found) << c.name;
        EXPECT_EQ(out.mKind, c.expected.mKind) << c.name;
        EXPECT_EQ(out.mCode, c.expected.mCode) << c.name;
        EXPECT_EQ(out.mValue, c.expected.mValue) << c.name;
    }
}
