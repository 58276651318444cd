/*
 * Lets tests drive the real input handler and control manager with made-up readings. A test writes
 * the fields of mDevices, the handler copies them into its snapshot during Frame, and the manager
 * turns that snapshot into control values during Update. Readings stay as set until the test
 * changes them, apart from queued key presses, which one read uses up. Pads are added first, then
 * found with InitInputDevices and chosen with SelectJoystick.
 */
#pragma once
// A device layer the tests fill by hand (keys, mouse, joysticks with their
// probe answers, controller readings), and a fixture that installs it and
// leaves no input singleton behind.

#include "core/NTaskList.h"
#include "input/NControlMgr.h"
#include "input/NDeviceTranslations.h"
#include "input/NInputDevices.h"
#include "input/NInputHandler.h"
#include "input/NInputRecorder.h"
#include "input/NInputSnapshot.h"
#include "tests/input/FakeControlAppServices.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

// Holds plain state and applies no rules of its own: opening and closing only record an index,
// with -1 for none, so a test can see what the handler asked for.
class FakeInputDevices : public NInputDevices
{
public:
    struct Joystick
    {
        // When false, ProbeJoystick fails for this pad although CountJoysticks still counts it.
        bool opens = true;
        NJoystickProbe probe;
        // The three lists start empty, so a pad has no axes, buttons or hats until the test fills
        // them in.
        std::vector<int16_t> axes;
        std::vector<uint8_t> buttons;
        std::vector<uint8_t> hats;
    };

    void SetRelativeMouseMode(bool relative) override { mRelative = relative; }
    void ShowCursor(bool shown) override { mCursorShown = shown; }
    uint32_t ReadRelativeMouse(int32_t& x, int32_t& y) override
    {
        // The motion is not reset by reading: a test that leaves mMouseX at 50 moves the mouse by
        // 50 in each further poll.
        x = mMouseX;
        y = mMouseY;
        return mMouseButtons;
    }
    // The parameter is a reference to an array, so sizeof gives the full 256 bytes and not the
    // size of a pointer.
    void ReadKeyboard(uint8_t (&keys)[256]) override { memcpy(keys, mKeys, sizeof(keys)); }
    bool ReadKeyPresses(NArray<NKeyPress>& out) override
    {
        out.SetCount(0);
        for (const NKeyPress& press : mPresses)
            out.Add(press);
        // The queue is emptied even when mTellsPresses is false, so presses do not carry over to a
        // later read.
        mPresses.clear();
        return mTellsPresses;
    }
    // Codes 4 to 29 are the letters in order, for example 7 gives 'a' + 3 = 'd'. Other codes give
    // 0, meaning no character.
    uint8_t GetLayoutCharacter(int32_t code) override { return code >= 4 && code <= 29 ? 'a' + (code - 4) : 0; }
    int32_t CountJoysticks() override { return static_cast<int32_t>(mJoysticks.size()); }
    bool ProbeJoystick(int32_t index, NJoystickProbe& probe) override
    {
        // The index must be below CountJoysticks; it is not checked here.
        if (!mJoysticks[static_cast<size_t>(index)].opens)
            return false;
        probe = mJoysticks[static_cast<size_t>(index)].probe;
        return true;
    }
    bool OpenJoystick(int32_t index) override
    {
        mOpenJoystick = index;
        return true;
    }
    void CloseJoystick() override { mOpenJoystick = -1; }
    bool IsJoystickOpen() const override { return mOpenJoystick >= 0; }
    bool OpenGameController(int32_t index) override
    {
        mOpenController = index;
        return true;
    }
    void CloseGameController() override { mOpenController = -1; }
    void ReadJoystick(NInputSnapshot& snapshot) override
    {
        // Needs an open joystick, since mOpenJoystick is used as the index. The snapshot's arrays
        // take on the sizes of the pad's lists.
        const Joystick& pad = mJoysticks[static_cast<size_t>(mOpenJoystick)];
        snapshot.mJoystickAxes.AssignFromBuffer(pad.axes.data(), static_cast<uint32_t>(pad.axes.size()));
        snapshot.mJoystickButtons.AssignFromBuffer(pad.buttons.data(), static_cast<uint32_t>(pad.buttons.size()));
        snapshot.mJoystickHats.AssignFromBuffer(pad.hats.data(), static_cast<uint32_t>(pad.hats.size()));
        snapshot.mJoystickBalls.SetCount(0);
    }
    void ReadGameController(NInputSnapshot& snapshot) override
    {
        // Unlike the joystick arrays, these keep the size the caller gave them, which may be at
        // most 6 axes and 15 buttons, the sizes of the arrays below.
        for (uint32_t i = 0; i < snapshot.mControllerAxes.GetCount(); ++i)
            snapshot.mControllerAxes[i] = mControllerAxes[i];
        for (uint32_t i = 0; i < snapshot.mControllerButtons.GetCount(); ++i)
            snapshot.mControllerButtons[i] = mControllerButtons[i];
    }

    // A joystick reporting vendor and product.
    void AddJoystick(uint16_t vendor, uint16_t product, const char* name = "Pad", bool opens = true)
    {
        Joystick pad;
        pad.opens = opens;
        pad.probe.mVendor = vendor;
        pad.probe.mProduct = product;
        // A null name makes a pad that reports having no name, with the text left empty.
        pad.probe.mHasName = name != nullptr;
        pad.probe.mName = name ? name : "";
        mJoysticks.push_back(pad);
    }

    uint8_t mKeys[256] = {};
    std::vector<NKeyPress> mPresses; // reported by the next read, then gone
    bool mTellsPresses = false;      // the presses are told; else only the snapshots show them
    int32_t mMouseX = 0;
    int32_t mMouseY = 0;
    uint32_t mMouseButtons = 0;
    std::vector<Joystick> mJoysticks;
    int16_t mControllerAxes[6] = {};
    uint8_t mControllerButtons[15] = {};
    int32_t mOpenJoystick = -1;
    int32_t mOpenController = -1;
    bool mRelative = true;
    bool mCursorShown = false;
};

class InputTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        NInputHandler::SetDevices(&mDevices);
        SetControlAppServices(nullptr);
    }
    void TearDown() override
    {
        // The singletons go while mDevices is still installed and alive, and only then is the
        // device layer taken away. The next test therefore starts with new instances and no
        // bindings left from this one.
        NInputRecorder::DestroyInstance();
        NControlMgr::DestroyInstance();
        NInputHandler::DestroyInstance();
        NDeviceTranslations::DestroyTable();
        SetControlAppServices(nullptr);
        NInputHandler::SetDevices(nullptr);
    }

    static NHashedString Id(const char* text) { return NHashedString::FromText(text); }
    static NInputHandler* Handler() { return NInputHandler::GetInstance(); }
    static NControlMgr* Controls() { return NControlMgr::GetInstance(); }
    static NControlBinding Key(int32_t code) { return NControlBinding::MakeButton(NControlBinding::kKey, code); }
    static NControlBinding Axis(int32_t code, float direction) { return NControlBinding::MakeAxis(code, direction); }

    // A frame's snapshot and a per-frame control update.
    void Step(float delta, float time)
    {
        // The poll has to come before the update, or the controls would be evaluated against the
        // previous frame's readings. The delta is the length of this step and time is the running
        // clock, so successive calls pass 0.1, 0.2, 0.3 with a delta of 0.1.
        Handler()->Frame(delta);
        Controls()->Update(delta, time, 1);
    }

    FakeInputDevices mDevices;
};
