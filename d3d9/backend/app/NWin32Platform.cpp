// The window system object of the Direct3D build: start and teardown, the
// displays, the game window's creation, the message pump, the cursor, the
// clipboard, the splash window and the system console.

#include "d3d9/backend/app/NWin32Platform.h"

#include "app/NBaseGame.h"
#include "core/NCoreApp.h"
#include "core/NLog.h"
#include "d3d9/backend/app/NConsoleBridge.h"
#include "d3d9/backend/app/ShellLog.h"
#include "d3d9/backend/app/Win32ClipboardText.h"
#include "d3d9/layer/win32/Win32Layer.h"
#include "d3d9/layer/win32/Win32_Internal.h"
#include "platform/Platform.h"
#include "platform/sdl/PlatformSdlVideo.h"

namespace
{
// WindowProc is static and gets no object from the system, so it finds the platform here. The last
// one constructed holds the place.
NWin32Platform* gPlatform = nullptr;

// The system's message box, said in the log as it waits for the player.
void ShowMessageBox(PlatformBoxIcon icon, const char* title, const char* text)
{
    LogMessageBoxShown(title);
    Win32ShowSystemMessageBox(icon, title, text);
}
} // namespace

bool IsGameWindowOrChild(HWND window, const NBaseGame* game)
{
    const NWindow* gameWindow = game ? game->GetWindow() : nullptr;
    if (!window || !gameWindow)
        return false;
    const HWND target = static_cast<HWND>(gameWindow->GetNativeHandle());
    // The window itself is tested first, then its parents one by one until GetParent gives null; a
    // child nested two deep matches on the third test.
    for (HWND current = window; current; current = GetParent(current))
    {
        if (current == target)
            return true;
    }
    return false;
}

NWin32Platform::NWin32Platform(NBaseGame& game, NSplashImageReader reader) : mGame(game), mSplashReader(reader)
{
    gPlatform = this;
}

NWin32Platform::~NWin32Platform()
{
    // A newer platform may have taken the place, and the end of an older one must not clear it.
    if (gPlatform == this)
        gPlatform = nullptr;
}

bool NWin32Platform::Init()
{
    // Set before the video start, so that a message box raised through the hook during the start
    // is logged too.
    PlatformSetMessageBoxHook(&ShowMessageBox);
    mStarted = Win32EnsureVideo();
    return mStarted;
}

void NWin32Platform::Shutdown()
{
    // The console thread is stopped and the standard streams are put back before the layer is
    // released.
    StopSystemConsole();
    PlatformSetMessageBoxHook(nullptr);
    Win32ReleaseLayer();
    mStarted = false;
}

NString NWin32Platform::GetLastErrorText() const
{
    return NString(Win32GetSystemErrorText());
}

NString NWin32Platform::GetVideoDriverName() const
{
    return NString(PlatformSdlVideoDriver().c_str());
}

bool NWin32Platform::CacheDesktopSize(int& width, int& height)
{
    ShellLog("Caching primary monitor dimensions...");
    return GetDesktopSize(width, height);
}

bool NWin32Platform::GetDesktopSize(int& width, int& height)
{
    width = GetSystemMetrics(SM_CXSCREEN);
    height = GetSystemMetrics(SM_CYSCREEN);
    // GetSystemMetrics gives 0 on failure, so both must be positive; the arguments are written in
    // either case.
    return width > 0 && height > 0;
}

bool NWin32Platform::GetDisplayBounds(int display, NRect& out)
{
    MONITORINFO info{};
    info.cbSize = kMonitorInfoSize;
    // The handle is the display number plus one: display 0 is handle 1, which keeps it apart from
    // the null handle.
    if (display < 0 || !GetMonitorInfoA(reinterpret_cast<HMONITOR>(static_cast<uintptr_t>(display) + 1), &info))
        return false;
    // Edges, not a size: a display 1920 wide whose left edge is at 1920 has its right edge at
    // 3840.
    out = NRect{info.rcMonitor.left, info.rcMonitor.top, info.rcMonitor.right, info.rcMonitor.bottom};
    return true;
}

void NWin32Platform::GetDisplayModes(NArray<NDisplayMode>& out)
{
    DEVMODEA mode{};
    mode.dmSize = kDevModeSize;
    // Modes are numbered from 0, and the first index without one ends the loop. They are added to
    // what out already holds.
    for (DWORD index = 0; EnumDisplaySettingsA(nullptr, index, &mode); ++index)
        out.Add(NDisplayMode{mode.dmPelsWidth, mode.dmPelsHeight, mode.dmBitsPerPel, mode.dmDisplayFrequency});
}

void NWin32Platform::SetupWindowClass(WNDCLASSEXA& out)
{
    ShellLog("NBaseGame::setupWindowClass");
    const HINSTANCE instance = GetModuleHandleA(nullptr);
    const int icon = mGame.GetIconResourceId();
    out = WNDCLASSEXA{};
    out.cbSize = kWndClassExSize;
    out.style = CS_HREDRAW | CS_VREDRAW;
    out.lpfnWndProc = &NWin32Platform::WindowProc;
    out.hInstance = instance;
    // Resource id 0 stands for no icon.
    out.hIcon = icon ? LoadIconA(instance, MAKEINTRESOURCEA(icon)) : nullptr;
    out.hIconSm = out.hIcon;
    out.hCursor = LoadCursorA(nullptr, IDC_ARROW);
    // A registered class owns its brush and the system frees it; until registration succeeds the
    // brush belongs to the caller.
    out.hbrBackground = CreateSolidBrush(RGB(0, 0, 0));
    out.lpszClassName = kWindowClassName;
}

void NWin32Platform::RegisterWindowClass()
{
    WNDCLASSEXA windowClass;
    SetupWindowClass(windowClass);
    if (!RegisterClassExA(&windowClass))
    {
        // Written, not printed.
        if (NCoreApp::ShouldLog())
            NLog::GetInstance()->Write("Class registration failed");
        // No class took the brush over, so it has to be deleted here.
        DeleteObject(reinterpret_cast<HGDIOBJ>(windowClass.hbrBackground));
    }
}

NWindow* NWin32Platform::CreateGameWindow(const char* title, int width, int height, int leastWidth, int leastHeight)
{
    // Asked for as the window is made.
    mLeastWidth = leastWidth;
    mLeastHeight = leastHeight;
    NWindowDescription description;
    description.instance = GetModuleHandleA(nullptr);
    // Created hidden, so the window stays unseen until something shows it.
    description.showCommand = SW_HIDE;
    description.width = width;
    description.height = height;
    description.className = kWindowClassName;
    description.title = title ? title : "";
    description.procedure = &NWin32Platform::WindowProc;
    NWin32Window* window = NWin32Window::Create(description);
    // Create gives back an object even when the system made no window; the missing handle is the
    // sign of failure, and the caller gets null instead.
    if (!window->GetHandle())
    {
        delete window;
        return nullptr;
    }
    return window;
}

bool NWin32Platform::PollEvent(NAppEvent& out)
{
    MSG message;
    // Handles messages until the queue is empty or a quit comes. Dispatching hands a message to
    // its window's procedure, WindowProc for the game window, so the quit is the one message
    // returned as an event; false means the queue has run dry.
    while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE))
    {
        TranslateMessage(&message);
        DispatchMessageA(&message);
        if (message.message == WM_QUIT)
        {
            out = NAppEvent{};
            out.kind = NAppEvent::kQuit;
            out.timestamp = message.time;
            return true;
        }
    }
    return false;
}

void NWin32Platform::SetRelativeMouseMode(bool)
{
    // The input handler reads the mouse's motion itself; the window system
    // has no relative mode to switch.
}

void NWin32Platform::ShowCursor(bool shown)
{
    // The display counter is shared with everything that shows or hides the
    // cursor: step it until it agrees.
    if (shown)
    {
        // The system's ShowCursor returns the new counter, and the cursor shows from 0 up: from
        // -2, two calls give -1 and 0 and the loop ends. The leading :: picks the system function
        // over this method.
        while (::ShowCursor(TRUE) < 0)
        {
        }
    }
    else
    {
        while (::ShowCursor(FALSE) >= 0)
        {
        }
    }
}

void NWin32Platform::GetMouseState(int& x, int& y)
{
    POINT point{0, 0};
    GetCursorPos(&point);
    // The system gives screen coordinates; callers get them relative to the game window's client
    // area.
    ScreenToClient(GetGameHandle(), &point);
    x = point.x;
    y = point.y;
}

bool NWin32Platform::IsPointerButtonDown()
{
    // The high bit says the button is down now; the low bit, which tells of earlier presses, is
    // masked out.
    const auto held = [](int button) { return (GetAsyncKeyState(button) & 0x8000) != 0; };
    return held(VK_LBUTTON) || held(VK_RBUTTON) || held(VK_MBUTTON);
}

NString NWin32Platform::GetClipboardText()
{
    return ::GetClipboardText(GetGameHandle());
}

void NWin32Platform::SetClipboardText(const NString& text)
{
    ::SetClipboardText(text, GetGameHandle());
}

NWindow* NWin32Platform::ShowSplashScreen(const char* fileName)
{
    return ::ShowSplashScreen(fileName, mSplashReader);
}

void NWin32Platform::ToggleSystemConsole()
{
    // Whether a bridge exists is the on-off state; GetInstance is called for its effect of making
    // and starting one.
    if (NConsoleBridge::Exists())
        NConsoleBridge::Stop();
    else
        NConsoleBridge::GetInstance();
}

void NWin32Platform::StopSystemConsole()
{
    NConsoleBridge::Stop();
}

HWND NWin32Platform::GetGameHandle() const
{
    const NWindow* window = mGame.GetWindow();
    // Null while the game has no window.
    return window ? static_cast<HWND>(window->GetNativeHandle()) : nullptr;
}

void NWin32Platform::PostQuit()
{
    // Puts WM_QUIT in the calling thread's queue, where PollEvent turns it into kQuit, so it has
    // to be called on the thread that polls.
    PostQuitMessage(0);
}

LRESULT NWin32Platform::WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    // Without a platform object the window's own handler takes the message.
    if (!gPlatform)
        return NWin32Window::HandleMessage(window, message, wParam, lParam);
    return gPlatform->HandleGameMessage(window, message, wParam, lParam);
}
