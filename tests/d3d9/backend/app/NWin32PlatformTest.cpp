// The Win32 shell driving the engine: the game window, its window procedure
// (the size messages, activation, closing, the window menu, device changes),
// window modes, focus, the cursor clip and the system console; and the
// program's own engine name.

#include "app/EngineSettings.h"
#include "d3d9/backend/app/NConsoleBridge.h"
#include "d3d9/backend/app/NWin32Platform.h"
#include "d3d9/layer/win32/Win32Layer.h"
#include "d3d9/layer/win32/Win32_Internal.h"
#include "tests/app/AppTestSupport.h"
#include "tests/support/OwnDisplay.h"
#include "tests/support/ServiceFakes.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstring>

namespace
{
// The test application on the Win32 shell instead of the fake window system.
class Win32Game : public TestGame
{
public:
    // The shell is a member, so it exists by the time its address is handed over in the
    // constructor body.
    Win32Game() : mShell(*this, nullptr) { SetPlatform(&mShell); }

    // Valid only after OpenWindow has made the window.
    HWND Handle() const { return static_cast<HWND>(GetWindow()->GetNativeHandle()); }

    NWin32Platform mShell;
};

// Kept at namespace scope because the lambdas that count the calls capture nothing.
int gInputInits = 0;
int gInputDeinits = 0;

// Gives each test a fresh game with a real shell and a hidden 640 x 480 window, and takes both
// down afterwards.
class NWin32PlatformTest : public AppTest
{
protected:
    // The order matters: the shell is initialised first, the settings are registered before they
    // are set, and the window is opened last because it takes its size from them.
    NWin32PlatformTest()
    {
        mGame = mWin32 = new Win32Game();
        EXPECT_TRUE(mWin32->mShell.Init());
        mWin32->RegisterSettings(GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN));
        EngineSettings::kFullscreen.Set(false);
        EngineSettings::kWidthWindowed.Set(640);
        EngineSettings::kHeightWindowed.Set(480);
        mWin32->OpenWindow();
    }
    ~NWin32PlatformTest() override
    {
        // The game goes first, while the window layer it uses still exists. Clearing the base
        // fixture's pointer keeps it from referring to the destroyed game, and only then is the
        // layer released.
        NCoreApp::DestroyInstance(false);
        mGame = nullptr;
        Win32ReleaseLayer();
    }

    // In screen coordinates, so that it can be compared with the cursor, the clip and the display
    // size.
    RECT ClientOnScreen() const { return ClientRectOnScreen(mWin32->Handle()); }

    Win32Game* mWin32 = nullptr;
};

TEST_F(NWin32PlatformTest, TheGameWindowIsMadeHiddenWithTheEnginesClass)
{
    const HWND window = mWin32->Handle();
    ASSERT_NE(window, nullptr);
    EXPECT_FALSE(FindWin32Window(window)->visible);
    WNDCLASSEXA record{};
    ASSERT_TRUE(GetClassInfoExA(GetModuleHandleA(nullptr), "Default VELK Window Class", &record));
    EXPECT_EQ(record.lpfnWndProc, &NWin32Platform::WindowProc);
    EXPECT_EQ(record.style, CS_HREDRAW | CS_VREDRAW);
    // The settings give the size of the client area; the frame comes on top of it.
    RECT client{};
    GetClientRect(window, &client);
    EXPECT_EQ(client.right, 640);
    EXPECT_EQ(client.bottom, 480);
}

// One WM_SIZE message: its kind, the maximised flag before it, and the resets and flag expected
// after it.
struct SizeCase
{
    WPARAM kind;
    bool maximizedBefore;
    int resets;          // renderer resets caused
    bool maximizedAfter;
};

TEST_F(NWin32PlatformTest, SizeMessagesResetTheRendererOnlyAroundMaximising)
{
    // The renderer is reset when the window becomes maximised and when it comes back from that
    // state. Minimising a maximised window keeps the flag set, so the window still counts as
    // maximised while it is minimised.
    const SizeCase cases[] = {
        {SIZE_RESTORED, false, 0, false}, // a window never maximised
        {SIZE_MINIMIZED, false, 0, false},
        {SIZE_MAXSHOW, false, 0, false},  // another window
        {SIZE_MAXHIDE, false, 0, false},
        {SIZE_MAXIMIZED, false, 1, true},
        {SIZE_RESTORED, true, 1, false},  // back from maximised
        {SIZE_MINIMIZED, true, 0, true},
    };
    for (const SizeCase& c : cases)
    {
        // Sets the flag directly, so a case does not depend on the one before it.
        mWin32->SetMaximized(c.maximizedBefore);
        // The fake device counts resets over its whole life, so each case looks at the difference.
        const int before = mWin32->mDeviceFake.mResets;
        // The window's own size: applying it moves nothing, so no further
        // size message comes back from inside.
        SendMessageA(mWin32->Handle(), WM_SIZE, c.kind, MAKELPARAM(640, 480));
        EXPECT_EQ(mWin32->mDeviceFake.mResets - before, c.resets) << c.kind;
        EXPECT_EQ(mWin32->IsMaximized(), c.maximizedAfter) << c.kind;
    }
}

TEST_F(NWin32PlatformTest, MaximisingResetsOnceAndRestoringOnceMore)
{
    const HWND window = mWin32->Handle();
    // The window starts hidden. Showing it before the count is read keeps any effect of the first
    // showing out of the result.
    ShowWindow(window, SW_SHOWNORMAL);
    const int before = mWin32->mDeviceFake.mResets;
    ShowWindow(window, SW_SHOWMAXIMIZED);
    EXPECT_EQ(mWin32->mDeviceFake.mResets - before, 1);
    EXPECT_TRUE(mWin32->IsMaximized());
    WINDOWPLACEMENT placement{};
    // GetWindowPlacement needs the structure's size filled in by the caller.
    placement.length = kWindowPlacementSize;
    GetWindowPlacement(window, &placement);
    EXPECT_EQ(placement.showCmd, static_cast<UINT>(SW_SHOWMAXIMIZED));
    RECT client{};
    GetClientRect(window, &client);
    // The chosen resolution must follow the new client area, or the renderer would draw at the old
    // size.
    EXPECT_EQ(mWin32->GetChosenWidth(), client.right);
    EXPECT_EQ(mWin32->GetChosenHeight(), client.bottom);
    EXPECT_EQ(client.right, GetSystemMetrics(SM_CXSCREEN)); // the work area, less the caption

    ShowWindow(window, SW_SHOWNORMAL);
    // Counted from the same start as above: one reset for maximising and one for restoring.
    EXPECT_EQ(mWin32->mDeviceFake.mResets - before, 2);
    EXPECT_FALSE(mWin32->IsMaximized());
    EXPECT_EQ(mWin32->GetChosenWidth(), 640);
    EXPECT_EQ(mWin32->GetChosenHeight(), 480);
}

TEST_F(NWin32PlatformTest, ClosingTheWindowEndsThePump)
{
    const HWND window = mWin32->Handle();
    // Posted and not sent, so the message waits in the queue until PumpEvents dispatches it.
    PostMessageA(window, WM_CLOSE, 0, 0);
    EXPECT_FALSE(mWin32->PumpEvents());
    EXPECT_TRUE(NBaseGame::IsExiting());
    // The default handling of the close destroyed the window.
    EXPECT_FALSE(IsWindow(window));
    NAppEvent event;
    // With the window gone, polling must still return and report no event.
    EXPECT_FALSE(mWin32->mShell.PollEvent(event));
}

TEST_F(NWin32PlatformTest, AltAloneOpensNoWindowMenu)
{
    const HWND window = mWin32->Handle();
    ShowWindow(window, SW_SHOWNORMAL);
    // Bit 29 says that Alt is held. In the two releases below, the top bits say that the key was
    // down and is now going up, with a repeat count of 1.
    PostMessageA(window, WM_SYSKEYDOWN, VK_MENU, 1 << 29);
    PostMessageA(window, WM_SYSKEYUP, VK_MENU, static_cast<LPARAM>(0xC0000001u));
    // By default Windows opens the window menu on a released F10 as well as on Alt, so both keys
    // are tried.
    PostMessageA(window, WM_SYSKEYUP, VK_F10, static_cast<LPARAM>(0xC0000001u));
    NAppEvent event;
    // Polling works through the posted messages; none of them may turn into an event for the game.
    EXPECT_FALSE(mWin32->mShell.PollEvent(event));
    EXPECT_FALSE(FindWin32Window(window)->menuMode);
    // Sends the menu command itself, which the default handling would answer by entering menu
    // mode. The window procedure must answer 0 and stop there.
    EXPECT_EQ(SendMessageA(window, WM_SYSCOMMAND, SC_KEYMENU, 0), 0);
    EXPECT_FALSE(FindWin32Window(window)->menuMode);
}

TEST_F(NWin32PlatformTest, WindowModesSwitchTheStyle)
{
    const HWND window = mWin32->Handle();
    const int screenWidth = GetSystemMetrics(SM_CXSCREEN);
    const int screenHeight = GetSystemMetrics(SM_CYSCREEN);

    mWin32->ToggleFullscreen(); // windowed to covering the display
    DWORD style = static_cast<DWORD>(GetWindowLongA(window, GWL_STYLE));
    EXPECT_EQ(style & (WS_POPUP | WS_SYSMENU), WS_POPUP | WS_SYSMENU);
    // Tests all bits of the caption style at once, so a remaining border would fail too.
    EXPECT_EQ(style & WS_CAPTION, 0u);
    RECT frame{};
    GetWindowRect(window, &frame);
    EXPECT_EQ(frame.left, 0);
    EXPECT_EQ(frame.top, 0);
    EXPECT_EQ(frame.right, screenWidth);
    EXPECT_EQ(frame.bottom, screenHeight);
    EXPECT_TRUE(FindWin32Window(window)->visible);

    mWin32->ToggleFullscreen(); // back to a window: resizable, minimisable, no maximise box, centred
    style = static_cast<DWORD>(GetWindowLongA(window, GWL_STYLE));
    const DWORD windowed = WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | WS_MINIMIZEBOX;
    // The visible bit is masked out because the window is now shown. Comparing the rest for
    // equality also proves that the maximise box is absent.
    EXPECT_EQ(style & ~WS_VISIBLE, windowed);
    const RECT client = ClientOnScreen();
    EXPECT_EQ(client.right - client.left, 640);
    EXPECT_EQ(client.bottom - client.top, 480);
    // It is the client area that is centred on the display, not the outer frame.
    EXPECT_EQ(client.left, (screenWidth - 640) / 2);
    EXPECT_EQ(client.top, (screenHeight - 480) / 2);
}

TEST_F(NWin32PlatformTest, ResizingKeepsTheClientAreasCentre)
{
    const RECT before = ClientOnScreen();
    EngineSettings::kWidthWindowed.Set(320);
    EngineSettings::kHeightWindowed.Set(241);
    // Takes the new size from the settings; ResizeWindow then applies it, so the two calls belong
    // in this order.
    mWin32->ChooseResolution();
    mWin32->ResizeWindow();
    const RECT after = ClientOnScreen();
    EXPECT_EQ(after.right - after.left, 320);
    EXPECT_EQ(after.bottom - after.top, 241);
    // The width shrinks by 320, so the left edge moves right by 160 and the centre stays where it
    // was.
    EXPECT_EQ(after.left, before.left + (640 - 320) / 2);
    EXPECT_EQ(after.top, before.top + (480 - 241) / 2); // 119, rounded toward zero
}

TEST_F(NWin32PlatformTest, AClickOnTheTitleBarLeavesTheCursorFree)
{
    const HWND window = mWin32->Handle();
    ShowWindow(window, SW_SHOWNORMAL);
    // Showing the window may already have confined the cursor, so the test starts from a free one.
    ClipCursor(nullptr);
    RECT frame{};
    GetWindowRect(window, &frame);
    SetCursorPos(frame.left + 100, frame.top + 5); // the caption
    // The same activation message is sent twice, and only the cursor position differs. On the
    // caption the cursor must stay free, or the user could not drag the window.
    SendMessageA(window, WM_ACTIVATE, WA_CLICKACTIVE, 0);
    EXPECT_FALSE(GetWin32State().clipped);

    const RECT client = ClientOnScreen();
    SetCursorPos(client.left + 10, client.top + 10);
    SendMessageA(window, WM_ACTIVATE, WA_CLICKACTIVE, 0);
    // Stops here on failure, as the clip rectangle read next would mean nothing without a clip.
    ASSERT_TRUE(GetWin32State().clipped);
    RECT clip{};
    GetClipCursor(&clip);
    EXPECT_EQ(clip.left, client.left);
    EXPECT_EQ(clip.bottom, client.bottom);

    // Losing the focus and starting to move the window free it again.
    SendMessageA(window, WM_ACTIVATE, WA_INACTIVE, 0);
    EXPECT_FALSE(GetWin32State().clipped);
}

// A window class needs a procedure; this one leaves everything to the default handling.
LRESULT ChildProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    return DefWindowProcA(window, message, wParam, lParam);
}

TEST_F(NWin32PlatformTest, FocusNeedsTheForegroundToo)
{
    WNDCLASSEXA record{};
    record.cbSize = kWndClassExSize;
    record.lpfnWndProc = &ChildProc;
    record.hInstance = GetModuleHandleA(nullptr);
    record.lpszClassName = "Child Test";
    RegisterClassExA(&record);
    const HWND child = CreateWindowExA(0, "Child Test", "", WS_CHILD, 0, 0, 10, 10, mWin32->Handle(), nullptr,
                                       GetModuleHandleA(nullptr), nullptr);
    ASSERT_NE(child, nullptr);
    // Focus on a child makes its top-level window the active one, so the game window is active
    // without holding the focus itself.
    SetFocus(child);
    EXPECT_EQ(GetActiveWindow(), mWin32->Handle());
    EXPECT_TRUE(IsGameWindowOrChild(GetFocus(), mWin32));
    // The keyboard focus inside the program stays on the child; only the foreground changes.
    // HasFocus must therefore look at both.
    GetWin32State().foreground = nullptr; // another program has the input
    EXPECT_FALSE(mWin32->mShell.HasFocus());
    SetForegroundWindow(mWin32->Handle());
    EXPECT_TRUE(mWin32->mShell.HasFocus());
    // No window at all, as when nothing has the focus, does not count as the game's.
    EXPECT_FALSE(IsGameWindowOrChild(nullptr, mWin32));
}

TEST_F(NWin32PlatformTest, AMinimisedWindowSkipsTheGameWork)
{
    ShowWindow(mWin32->Handle(), SW_SHOWNORMAL);
    EXPECT_TRUE(mWin32->ShouldUpdate());
    // Minimising must stop the updates and restoring must bring them back, so the state is read
    // afresh and not remembered.
    ShowWindow(mWin32->Handle(), SW_SHOWMINIMIZED);
    EXPECT_FALSE(mWin32->ShouldUpdate());
    ShowWindow(mWin32->Handle(), SW_SHOWNORMAL);
    EXPECT_TRUE(mWin32->ShouldUpdate());
}

TEST_F(NWin32PlatformTest, TheProgramNamesItsOwnEngineAndItsLibrariesCarryNoBuildTag)
{
    EXPECT_STREQ(mWin32->GetEngineName(), "VELK Game Engine");
    // Each library gets a line ending in a carriage return and a line feed. The adjacent literals
    // join into one string.
    EXPECT_STREQ(mWin32->BuildLibraryConfigText().GetText(), "VELK Math:  _FINALRELEASE _PLAT_WIN\r\n"
                                                             "VELK Util:  _FINALRELEASE _PLAT_WIN\r\n"
                                                             "VELK Renderer:  _FINALRELEASE _PLAT_WIN\r\n"
                                                             "VELK Audio:  _FINALRELEASE _PLAT_WIN\r\n"
                                                             "VELK Game:  _FINALRELEASE _PLAT_WIN\r\n");
}

TEST_F(NWin32PlatformTest, AChangedDeviceListRedetectsTheInput)
{
    // The counters are global and keep their values between tests, so they start from zero here.
    gInputInits = 0;
    gInputDeinits = 0;
    // Static, because the fixture's destructor takes the game down after this body has ended, with
    // the service still set.
    static FakeInput input;
    mWin32->GetServices().input = input.Use();
    input.init = [] { ++gInputInits; };
    input.deinit = [] { ++gInputDeinits; };
    SendMessageA(mWin32->Handle(), WM_DEVICECHANGE, 0x8000, 0); // an arrival alone changes nothing
    EXPECT_EQ(gInputInits, 0);
    SendMessageA(mWin32->Handle(), WM_DEVICECHANGE, DBT_DEVNODES_CHANGED, 0);
    // One shutdown and one start: the input is set up anew as a whole.
    EXPECT_EQ(gInputDeinits, 1);
    EXPECT_EQ(gInputInits, 1);
}

TEST_F(NWin32PlatformTest, SizingByHandReappliesTheVideoOptionsAtItsEnd)
{
    const HWND window = mWin32->Handle();
    SendMessageA(window, WM_ENTERSIZEMOVE, 0, 0);
    EXPECT_TRUE(mWin32->mShell.IsSizingOrMoving());
    // Read before the window is moved, so a reset during the drag would be counted along with the
    // one at its end.
    const int before = mWin32->mDeviceFake.mResets;
    RECT frame{};
    GetWindowRect(window, &frame);
    // The frame adds 16 to the width and 39 to the height.
    MoveWindow(window, frame.left, frame.top, 416, 339, TRUE); // a client area of 400 x 300
    SendMessageA(window, WM_EXITSIZEMOVE, 0, 0);
    EXPECT_FALSE(mWin32->mShell.IsSizingOrMoving());
    EXPECT_EQ(mWin32->mDeviceFake.mResets - before, 1);
    EXPECT_EQ(mWin32->GetChosenWidth(), 400);
    EXPECT_EQ(mWin32->GetChosenHeight(), 300);
    // The settings take the new size too, so a later choice of resolution from them keeps what the
    // user dragged.
    EXPECT_EQ(EngineSettings::kWidthWindowed.Get(), 400);
    EXPECT_EQ(EngineSettings::kHeightWindowed.Get(), 300);
}

// The game window's procedure answers WM_GETMINMAXINFO with the least client
// area the settings keep, in its frame, which the window manager is given.
TEST_F(NWin32PlatformTest, TheGameWindowAllowsNoLessThanTheSettingsKeep)
{
    const HWND window = mWin32->Handle();
    // The two modes have different frames, so the least outer size differs while the client area
    // behind it stays the same. The windowed mode comes last and is still in force for the check
    // after the loop.
    for (const bool covering : {true, false})
    {
        SCOPED_TRACE(covering ? "covering the display" : "windowed");
        EngineSettings::kFullscreen.Set(covering);
        mWin32->SetWindowMode(false);
        MINMAXINFO info{};
        SendMessageA(window, WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&info));
        // Grows the least client area by the frame of the window's current style; FALSE says that
        // it has no menu bar.
        RECT least{0, 0, 320, 240};
        AdjustWindowRect(&least, static_cast<DWORD>(GetWindowLongA(window, GWL_STYLE)), FALSE);
        EXPECT_EQ(info.ptMinTrackSize.x, least.right - least.left);
        EXPECT_EQ(info.ptMinTrackSize.y, least.bottom - least.top);
    }
    int width = 0;
    int height = 0;
    // SDL is given the client area without a frame, so the plain 320 x 240 is expected here.
    SDL_GetWindowMinimumSize(FindWin32Window(window)->sdl, &width, &height);
    EXPECT_EQ(width, 320);
    EXPECT_EQ(height, 240);
}

// A device that starts with two things lacking.
class WarningDevice : public FakeDevice
{
public:
    // Adds to the list it is given; the keys come out in the box in this order, one per line.
    void GetInitWarnings(NArray<NString>& keys) const override
    {
        keys.Add(NString("NoEventQuery"));
        keys.Add(NString("FewTextureStages"));
    }
};

TEST_F(NWin32PlatformTest, StartUpWarningsMakeOneBoxUnlessSwitchedOff)
{
    WarningDevice device;
    mWin32->SetRenderDevice(&device);
    // The warning box is written to the error stream here, so capturing that shows both its text
    // and that there is just one.
    testing::internal::CaptureStderr();
    mWin32->initSubSystems();
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "Warning: Header\n\nNoEventQuery\nFewTextureStages\n\nFooter\n");
    // Starting up gives the game window the focus.
    EXPECT_EQ(GetFocus(), mWin32->Handle());

    // The device still reports both warnings; only the setting keeps the box away.
    EngineSettings::kShowInitWarnings.Set(false);
    testing::internal::CaptureStderr();
    mWin32->initSubSystems();
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    // The game outlives this local device, so the fixture's own device goes back in before the
    // local one is destroyed.
    mWin32->SetRenderDevice(&mWin32->mDeviceFake);
}

TEST_F(NWin32PlatformTest, TheConsoleCommandConnectsAndDisconnects)
{
    testing::internal::CaptureStdout();
    // The first call makes the bridge and the second takes it down, which writes the closing line.
    mWin32->mShell.ToggleSystemConsole();
    EXPECT_TRUE(NConsoleBridge::Exists());
    mWin32->mShell.ToggleSystemConsole();
    EXPECT_FALSE(NConsoleBridge::Exists());
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "Exiting...\n");
    // Stopping with no bridge writes nothing.
    testing::internal::CaptureStdout();
    // Stopping must be harmless when there is no console, as it is here after the second toggle.
    mWin32->mShell.StopSystemConsole();
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
}

TEST(NConsoleBridgeTest, PoppingTakesTheOldestLineFirst)
{
    NConsoleBridge::LineQueue queue;
    std::unique_ptr<char[]> line;
    // An empty queue answers false, both before anything is queued and after the last line is
    // taken.
    EXPECT_FALSE(NConsoleBridge::PopLine(queue, line));
    // Builds the queue by hand with the older line at the head. The nodes are linked both ways:
    // next leads to the newer line and back to the older.
    auto* second = new NConsoleBridge::LineNode();
    // Three letters and the terminator.
    second->text = std::make_unique<char[]>(4);
    memcpy(second->text.get(), "two", 4);
    auto* first = new NConsoleBridge::LineNode();
    first->text = std::make_unique<char[]>(4);
    memcpy(first->text.get(), "one", 4);
    first->next = second;
    second->back = first;
    queue.head = first;
    queue.count = 2;
    // The text moves into the caller's pointer, which then owns it.
    ASSERT_TRUE(NConsoleBridge::PopLine(queue, line));
    EXPECT_STREQ(line.get(), "one");
    EXPECT_EQ(queue.head, second);
    // The new head has no older line, so its link to the removed node must be cleared, or it would
    // point at a node no longer in the queue.
    EXPECT_EQ(second->back, nullptr);
    ASSERT_TRUE(NConsoleBridge::PopLine(queue, line));
    EXPECT_STREQ(line.get(), "two");
    EXPECT_EQ(queue.head, nullptr);
    EXPECT_EQ(queue.count, 0);
    EXPECT_FALSE(NConsoleBridge::PopLine(queue, line));
    // The lock must be free again after each way out, including the last pop, which found nothing;
    // otherwise the next user of the queue would be shut out.
    EXPECT_FALSE(queue.lock);
}
} // namespace
