// Our DirectInput's keyboard on a window of our Win32 layer, as the window
// loses the keyboard focus and gets it back.

#include "d3d9/layer/dinput/DInput8.h"
#include "d3d9/layer/win32/WinFocus.h"
#include "tests/d3d9/layer/dinput/DInputLayerSupport.h"
#include "tests/d3d9/layer/win32/Win32TestWindows.h"

#include <string>

namespace
{
class DInputFocusTest : public Win32WindowTest
{
protected:
    DInputFocusTest() : Win32WindowTest(&DefWindowProcA) {}

    void TearDown() override
    {
        if (mInput)
            mInput->Release();
        SetFocusWindow(nullptr);
        SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
        Win32WindowTest::TearDown();
    }

    // Escape tapped, SDL addressing it to the window whose SDL id is window.
    static void TapEscape(Uint32 window)
    {
        PushKeyEvent(SDL_KEYDOWN, SDL_SCANCODE_ESCAPE, KMOD_NONE, 0, window);
        PushKeyEvent(SDL_KEYUP, SDL_SCANCODE_ESCAPE, KMOD_NONE, 0, window);
    }

    IDirectInput8A* mInput = nullptr;
};

// The window loses the focus: its keyboard loses its input, and the tap it
// held unread. A key while no window of the program's has the focus is
// another program's. The window gets the focus back and Escape is tapped at
// once: SDL queues it for the window before the window layer says the window
// has the focus (it handles the focus event after SDL queued the keys behind
// it), and the program acquires the keyboard again only after that. The
// keyboard keeps the tap for that acquisition. Released by the program and
// acquired again, it keeps nothing.
TEST_F(DInputFocusTest, AKeyTappedAsTheFocusComesBackIsKept)
{
    const HWND window = Make(WS_OVERLAPPEDWINDOW, 0, 0, 320, 240);
    ASSERT_NE(window, nullptr);
    const Uint32 id = SDL_GetWindowID(Win32GetSdlWindow(window));
    ASSERT_NE(id, 0u);
    void* made = nullptr;
    ASSERT_EQ(DirectInput8Create(nullptr, DIRECTINPUT_VERSION, IID_IDirectInput8A, &made, nullptr), DI_OK);
    mInput = static_cast<IDirectInput8A*>(made);
    SetFocusWindow(window);
    IDirectInputDevice8A* keyboard = OpenDevice(mInput, GUID_SysKeyboard, c_dfDIKeyboard, window, 8);
    ASSERT_NE(keyboard, nullptr);

    TapEscape(id);
    SetFocusWindow(nullptr);
    BYTE keys[256];
    EXPECT_EQ(keyboard->GetDeviceState(sizeof(keys), keys), DIERR_INPUTLOST);
    PushKeyEvent(SDL_KEYDOWN, SDL_SCANCODE_A);
    PushKeyEvent(SDL_KEYUP, SDL_SCANCODE_A);

    TapEscape(id);
    SetFocusWindow(window);
    ASSERT_EQ(keyboard->Acquire(), DI_OK);
    EXPECT_EQ(ReadKeyStates(keyboard, 2, {{DIK_ESCAPE, 'E'}, {DIK_A, 'A'}}), "E. .. ");
    DIDEVICEOBJECTDATA changes[8] = {};
    DWORD count = 8;
    ASSERT_EQ(keyboard->GetDeviceData(sizeof(DIDEVICEOBJECTDATA), changes, &count, 0), DI_OK);
    std::string buffered;
    for (DWORD i = 0; i < count; ++i)
        buffered += std::string(changes[i].dwOfs == DIK_ESCAPE ? "E" : "?") + ((changes[i].dwData & 0x80) ? "D" : "U");
    EXPECT_EQ(buffered, "EDEU");

    TapEscape(id);
    EXPECT_EQ(keyboard->Unacquire(), DI_OK);
    ASSERT_EQ(keyboard->Acquire(), DI_OK);
    ASSERT_EQ(keyboard->GetDeviceState(sizeof(keys), keys), DI_OK);
    EXPECT_EQ(keys[DIK_ESCAPE], 0);
    count = 8;
    ASSERT_EQ(keyboard->GetDeviceData(sizeof(DIDEVICEOBJECTDATA), changes, &count, 0), DI_OK);
    EXPECT_EQ(count, 0u);
    keyboard->Release();
}
} // namespace
