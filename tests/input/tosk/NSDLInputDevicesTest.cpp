// The SDL device layer: SDL's states say what is down when they are read, and
// from its first read the layer also keeps what the event queue said went
// down in between, so that no press shorter than a frame is lost. Events are
// pushed as SDL's own drivers push them; SDL's virtual joysticks stand in for
// the pads.

#include "input/tosk/NSDLInputDevices.h"

#include "input/NInputSnapshot.h"
#include "platform/PlatformKeyDownFilter.h"
#include "tests/input/KeyHandOverCases.h"
#include "tests/support/SdlEvents.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace
{
class NSDLInputDevicesTest : public testing::Test
{
protected:
    NSDLInputDevicesTest()
    {
        EXPECT_EQ(SDL_InitSubSystem(kSystems), 0) << SDL_GetError();
        mDevices.emplace();
        // The first read starts the watch.
        uint8_t keys[256];
        mDevices->ReadKeyboard(keys);
    }
    ~NSDLInputDevicesTest() override
    {
        mDevices.reset();
        if (mVirtual >= 0)
            SDL_JoystickDetachVirtual(mVirtual);
        SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
        SDL_QuitSubSystem(kSystems);
    }

    // A tap: down, then up, both before the next read.
    static void Tap(SDL_Scancode code, Uint16 modifiers = KMOD_NONE)
    {
        PushKeyEvent(SDL_KEYDOWN, code, modifiers);
        PushKeyEvent(SDL_KEYUP, code, modifiers);
    }

    // A virtual device; a game controller when pad is set. Answers its index.
    int Attach(bool pad)
    {
        SDL_VirtualJoystickDesc desc = {};
        desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
        desc.type = Uint16(pad ? SDL_JOYSTICK_TYPE_GAMECONTROLLER : SDL_JOYSTICK_TYPE_FLIGHT_STICK);
        desc.naxes = Uint16(pad ? SDL_CONTROLLER_AXIS_MAX : 2);
        desc.nbuttons = Uint16(pad ? SDL_CONTROLLER_BUTTON_MAX : 4);
        desc.name = pad ? "Virtual pad" : "Virtual stick";
        mVirtual = SDL_JoystickAttachVirtualEx(&desc);
        EXPECT_GE(mVirtual, 0) << SDL_GetError();
        return mVirtual;
    }

    // Presses and lets go button of the virtual device as its driver does.
    static void TapButton(int index, int button)
    {
        SDL_Joystick* joystick = SDL_JoystickOpen(index);
        TapVirtualButton(joystick, button);
        SDL_JoystickClose(joystick);
    }

    static constexpr Uint32 kSystems = SDL_INIT_EVENTS | SDL_INIT_JOYSTICK | SDL_INIT_GAMECONTROLLER;

    std::optional<NSDLInputDevices> mDevices;
    int mVirtual = -1;
};

TEST_F(NSDLInputDevicesTest, KeysTappedBetweenReadsReadDownOnceAndInTheirOrder)
{
    Tap(SDL_SCANCODE_H, KMOD_LSHIFT);
    Tap(SDL_SCANCODE_E);
    Tap(SDL_SCANCODE_L);
    Tap(SDL_SCANCODE_L);
    // Two taps of O as SDL's X11 back end reports them when the second
    // follows the first's release at once: that release is lost and the
    // second press is marked a repeat. No system repeats this soon.
    PushKeyEvent(SDL_KEYDOWN, SDL_SCANCODE_O, KMOD_CAPS);
    PushKeyEvent(SDL_KEYDOWN, SDL_SCANCODE_O, KMOD_CAPS, 1);
    PushKeyEvent(SDL_KEYUP, SDL_SCANCODE_O, KMOD_CAPS);
    Tap(SDL_SCANCODE_A, KMOD_RCTRL);

    NArray<NKeyPress> presses;
    mDevices->ReadKeyPresses(presses);
    std::string order;
    std::string modifiers;
    for (const NKeyPress& press : presses)
    {
        order += SDL_GetScancodeName(static_cast<SDL_Scancode>(press.mCode));
        modifiers += std::string(press.mShift ? "s" : "") + (press.mCapsLock ? "c" : "") + (press.mChord ? "^" : "") + ".";
    }
    EXPECT_EQ(order, "HELLOOA");
    EXPECT_EQ(modifiers, "s....c.c.^.");

    // The reads show each press in turn, with the modifier it went down
    // with, and then the keys up.
    uint8_t keys[256];
    std::string reads;
    for (int read = 0; read < 11; ++read)
    {
        mDevices->ReadKeyboard(keys);
        std::string down;
        for (SDL_Scancode code : {SDL_SCANCODE_LSHIFT, SDL_SCANCODE_RCTRL, SDL_SCANCODE_H, SDL_SCANCODE_E,
                                  SDL_SCANCODE_L, SDL_SCANCODE_O, SDL_SCANCODE_A, SDL_SCANCODE_B})
        {
            if (keys[code] != 0)
                down += code == SDL_SCANCODE_LSHIFT ? "s" : code == SDL_SCANCODE_RCTRL ? "^" : SDL_GetScancodeName(code);
        }
        reads += (down.empty() ? std::string(".") : down) + " ";
    }
    EXPECT_EQ(reads, "sH E L . L O . O ^A . . ");
    mDevices->ReadKeyPresses(presses);
    EXPECT_EQ(presses.GetCount(), 0u);
}

// Keys tapped faster than the frames come, as while a frame waits on the
// window manager to switch to fullscreen: each press shows in a read of its
// own, in the order the keys went down, with the keys held as it went down.
// A Return tapped after three Alt+Enters reads with Alt up; the second of
// two Downs reads before the Return tapped after them.
TEST_F(NSDLInputDevicesTest, KeysTappedWithinOneFrameReadInTheirOrderWithTheirModifiers)
{
    struct Row
    {
        const char* what;
        void (*keys)();
        const char* reads; // of Alt, Down and Return
    };
    const Row rows[] = {
        {"Alt+Enter three times, then Return",
         [] {
             for (int tap = 0; tap < 3; ++tap)
             {
                 PushKeyEvent(SDL_KEYDOWN, SDL_SCANCODE_LALT, KMOD_LALT);
                 Tap(SDL_SCANCODE_RETURN, KMOD_LALT);
                 PushKeyEvent(SDL_KEYUP, SDL_SCANCODE_LALT);
             }
             Tap(SDL_SCANCODE_RETURN);
         },
         "A.R ... A.R ... A.R ... ..R ... "},
        {"Alt+Enter, Down, Down and Return",
         [] {
             PushKeyEvent(SDL_KEYDOWN, SDL_SCANCODE_LALT, KMOD_LALT);
             Tap(SDL_SCANCODE_RETURN, KMOD_LALT);
             PushKeyEvent(SDL_KEYUP, SDL_SCANCODE_LALT);
             Tap(SDL_SCANCODE_DOWN);
             Tap(SDL_SCANCODE_DOWN);
             Tap(SDL_SCANCODE_RETURN);
         },
         "A.R .D. ... .D. ..R ... "},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.what);
        row.keys();
        uint8_t keys[256];
        std::string reads;
        for (size_t read = 0; read < std::string(row.reads).size() / 4; ++read)
        {
            mDevices->ReadKeyboard(keys);
            reads += keys[SDL_SCANCODE_LALT] != 0 ? 'A' : '.';
            reads += keys[SDL_SCANCODE_DOWN] != 0 ? 'D' : '.';
            reads += keys[SDL_SCANCODE_RETURN] != 0 ? 'R' : '.';
            reads += ' ';
        }
        EXPECT_EQ(reads, row.reads);
    }
}

// A key held down: the system repeats it, no sooner than a quarter second on
// by the display server's clock, and its repeats are no new presses however
// soon SDL reads them. A "repeat" the server saw soon after the press, its
// release lost, is a press however late SDL read the press before it.
TEST_F(NSDLInputDevicesTest, TheSystemsRepeatsOfAHeldKeyAreNoPresses)
{
    PushServerKeyEvent(SDL_KEYDOWN, SDL_SCANCODE_O, 5000);
    PushServerKeyEvent(SDL_KEYDOWN, SDL_SCANCODE_O, 5000 + NKeyDownFilter::kSoonestRepeatMs, 1);
    PushServerKeyEvent(SDL_KEYDOWN, SDL_SCANCODE_O, 5300, 1);
    PushServerKeyEvent(SDL_KEYDOWN, SDL_SCANCODE_P, 6000);
    PushServerKeyEvent(SDL_KEYDOWN, SDL_SCANCODE_P, 6001, 1);
    uint8_t keys[256];
    mDevices->ReadKeyboard(keys);
    EXPECT_NE(keys[SDL_SCANCODE_O], 0);
    NArray<NKeyPress> presses;
    mDevices->ReadKeyPresses(presses);
    std::string order;
    for (const NKeyPress& press : presses)
        order += SDL_GetScancodeName(static_cast<SDL_Scancode>(press.mCode));
    EXPECT_EQ(order, "OPP");
}

// Alt went down before the last read; Return is tapped with it held and Alt
// let go, all before the next read: the chord still reads as one.
TEST_F(NSDLInputDevicesTest, AKeyTappedWithAModifierHeldReadsWithTheModifierDown)
{
    uint8_t keys[256];
    PushKeyEvent(SDL_KEYDOWN, SDL_SCANCODE_LALT, KMOD_LALT);
    mDevices->ReadKeyboard(keys);
    EXPECT_NE(keys[SDL_SCANCODE_LALT], 0);
    PushKeyEvent(SDL_KEYDOWN, SDL_SCANCODE_RETURN, KMOD_LALT);
    PushKeyEvent(SDL_KEYUP, SDL_SCANCODE_RETURN, KMOD_LALT);
    PushKeyEvent(SDL_KEYUP, SDL_SCANCODE_LALT);
    mDevices->ReadKeyboard(keys);
    EXPECT_NE(keys[SDL_SCANCODE_RETURN], 0);
    EXPECT_NE(keys[SDL_SCANCODE_LALT], 0);
    EXPECT_EQ(keys[SDL_SCANCODE_RALT], 0);
    mDevices->ReadKeyboard(keys);
    EXPECT_EQ(keys[SDL_SCANCODE_RETURN], 0);
    EXPECT_EQ(keys[SDL_SCANCODE_LALT], 0);
}

// Return was tapped and its release is still to be read when Alt+Return is
// tapped whole: Return's press shows a read late, and Alt with it.
TEST_F(NSDLInputDevicesTest, AChordTappedWhileItsKeysLastTapIsUnreadReadsWhole)
{
    uint8_t keys[256];
    PushKeyEvent(SDL_KEYDOWN, SDL_SCANCODE_RETURN);
    mDevices->ReadKeyboard(keys);
    EXPECT_NE(keys[SDL_SCANCODE_RETURN], 0);
    PushKeyEvent(SDL_KEYUP, SDL_SCANCODE_RETURN);
    PushKeyEvent(SDL_KEYDOWN, SDL_SCANCODE_LALT, KMOD_LALT);
    PushKeyEvent(SDL_KEYDOWN, SDL_SCANCODE_RETURN, KMOD_LALT);
    PushKeyEvent(SDL_KEYUP, SDL_SCANCODE_RETURN, KMOD_LALT);
    PushKeyEvent(SDL_KEYUP, SDL_SCANCODE_LALT);
    std::string reads;
    for (int read = 0; read < 3; ++read)
    {
        mDevices->ReadKeyboard(keys);
        reads += keys[SDL_SCANCODE_LALT] != 0 ? 'A' : '.';
        reads += keys[SDL_SCANCODE_RETURN] != 0 ? 'R' : '.';
        reads += ' ';
    }
    EXPECT_EQ(reads, "A. AR .. ");
}

TEST_F(NSDLInputDevicesTest, AMouseButtonClickedBetweenReadsReadsDownOnce)
{
    PushMouseButtonEvent(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_RIGHT);
    PushMouseButtonEvent(SDL_MOUSEBUTTONUP, SDL_BUTTON_RIGHT);
    // A touch pretending to be the mouse is not a click.
    PushMouseButtonEvent(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, SDL_TOUCH_MOUSEID);
    int32_t x = 0;
    int32_t y = 0;
    EXPECT_EQ(mDevices->ReadRelativeMouse(x, y), static_cast<uint32_t>(SDL_BUTTON(SDL_BUTTON_RIGHT)));
    EXPECT_EQ(mDevices->ReadRelativeMouse(x, y), 0u);
}

TEST_F(NSDLInputDevicesTest, AJoystickButtonTappedBetweenReadsReadsDownOnce)
{
    const int index = Attach(false);
    ASSERT_TRUE(mDevices->OpenJoystick(index));
    ASSERT_NO_FATAL_FAILURE(TapButton(index, 2));
    NInputSnapshot snapshot;
    mDevices->ReadJoystick(snapshot);
    ASSERT_EQ(snapshot.mJoystickButtons.GetCount(), 4u);
    EXPECT_EQ(snapshot.mJoystickButtons[2], 1);
    EXPECT_EQ(snapshot.mJoystickButtons[1], 0);
    mDevices->ReadJoystick(snapshot);
    EXPECT_EQ(snapshot.mJoystickButtons[2], 0);
}

TEST_F(NSDLInputDevicesTest, AControllerButtonTappedBetweenReadsReadsDownOnce)
{
    const int index = Attach(true);
    ASSERT_TRUE(mDevices->OpenGameController(index));
    ASSERT_NO_FATAL_FAILURE(TapButton(index, SDL_CONTROLLER_BUTTON_B));
    NInputSnapshot snapshot;
    snapshot.mControllerAxes.SetCount(NInputSnapshot::kControllerAxes);
    snapshot.mControllerButtons.SetCount(NInputSnapshot::kControllerButtons);
    mDevices->ReadGameController(snapshot);
    EXPECT_EQ(snapshot.mControllerButtons[SDL_CONTROLLER_BUTTON_B], 1);
    EXPECT_EQ(snapshot.mControllerButtons[SDL_CONTROLLER_BUTTON_A], 0);
    mDevices->ReadGameController(snapshot);
    EXPECT_EQ(snapshot.mControllerButtons[SDL_CONTROLLER_BUTTON_B], 0);
}
// The input handler over this layer: the console closing hands the keyboard
// back with no key pressed for it still to act (KeyHandOverCases.h).
class SDLKeyHandOverTest : public NSDLInputDevicesTest
{
protected:
    SDLKeyHandOverTest() { NInputHandler::SetDevices(&*mDevices); }
    ~SDLKeyHandOverTest() override
    {
        NInputHandler::DestroyInstance();
        NInputHandler::SetDevices(nullptr);
    }
};

TEST_F(SDLKeyHandOverTest, NoKeyPressedForTheConsoleActsAfterItCloses)
{
    RunKeyHandOverCases(*NInputHandler::GetInstance(), 0.02f);
}
} // namespace
