// The game window's handling: its window procedure, window modes, sizing and
// centring, focus and the cursor clip.

#include "app/NBaseGame.h"
#include "d3d9/backend/app/NWin32Platform.h"
#include "d3d9/backend/app/ShellLog.h"
#include "d3d9/layer/win32/Win32Layer.h"

namespace
{
// Guards the renderer reset that a size change starts from inside the
// window procedure against starting again while it runs.
bool gResettingForSize = false;

// WS_SYSMENU is in both sets, so the style tests in SetWindowMode really turn on WS_POPUP for the
// covering window and on the caption, sizing and minimise bits for the windowed one.
constexpr DWORD kCoveringStyle = WS_POPUP | WS_SYSMENU;
constexpr DWORD kWindowedStyle = WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | WS_MINIMIZEBOX;

// The right and bottom edges lie outside, as window rectangles have it: with left 0 and right
// 1280, x = 1279 is inside and x = 1280 is not.
bool Contains(const RECT& rect, const POINT& point)
{
    return point.x >= rect.left && point.x < rect.right && point.y >= rect.top && point.y < rect.bottom;
}
} // namespace

// A case that breaks still goes on to the code below the switch, so the parent's procedure or the
// default handling sees the message too. Only the swallowed Alt menu command returns early.
LRESULT NWin32Platform::HandleGameMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    // These two mean a size for WM_SIZE only, where lParam packs both: 0x02D00500 gives width
    // 0x0500 = 1280 and height 0x02D0 = 720. Other messages carry something else there and must
    // not read them.
    const int width = LOWORD(static_cast<uintptr_t>(lParam));
    const int height = HIWORD(static_cast<uintptr_t>(lParam));
    switch (message)
    {
    case WM_SIZE:
        switch (wParam)
        {
        case SIZE_RESTORED:
            ShellLog("This window was resized. Client area is %dx%d.", width, height);
            // Only the way back from maximised resets the renderer here. A restored size also
            // arrives for each step while the user drags the frame, and that size is taken once,
            // at WM_EXITSIZEMOVE.
            if (mGame.IsMaximized())
            {
                mGame.SetMaximized(false);
                ApplySize(width, height);
            }
            break;
        case SIZE_MINIMIZED:
            ShellLog("This window was minimized. Client area is %dx%d.", width, height);
            break;
        case SIZE_MAXIMIZED:
            // The flag is set before the size is applied, so whatever the size change calls
            // already sees a maximised window.
            mGame.SetMaximized(true);
            ShellLog("This window was maximized. Client area is %dx%d.", width, height);
            ApplySize(width, height);
            break;
        case SIZE_MAXSHOW:
            ShellLog("Some other window was restored to its former size. Client area is %dx%d.", width, height);
            break;
        case SIZE_MAXHIDE:
            ShellLog("Some other window was maximized. Client area is %dx%d.", width, height);
            break;
        default:
            break;
        }
        break;
    case WM_ACTIVATE:
        // The high word of wParam tells whether the window is minimised, so only the low word is
        // compared.
        switch (LOWORD(wParam))
        {
        case WA_ACTIVE:
            ShellLog("WM_ACTIVATE / WA_ACTIVE");
            mGame.OnFocusGained(false);
            break;
        case WA_CLICKACTIVE:
            ShellLog("WM_ACTIVATE / WA_CLICKACTIVE");
            mGame.OnFocusGained(true);
            break;
        case WA_INACTIVE:
            ShellLog("WM_ACTIVATE / WA_INACTIVE");
            mGame.OnFocusLost();
            break;
        default:
            break;
        }
        break;
    case WM_CLOSE:
        // The cause is noted before the quit is posted, so it is in place by the time the pump
        // reports the quit.
        mGame.NoteEndCause("the window's close request");
        PostQuit();
        break;
    case WM_ACTIVATEAPP:
        if (wParam)
            ShellLog("WM_ACTIVATEAPP: Activated");
        else if (!NBaseGame::IsExiting())
            ShellLog("WM_ACTIVATEAPP: Deactivated");
        break;
    // The system uses the low four bits of wParam for itself, so both tests mask them off before
    // comparing.
    case WM_SYSCOMMAND:
        // Alt alone opens no window menu.
        if ((wParam & 0xFFF0) == SC_KEYMENU)
            return 0;
        // The window's one close by the keyboard, which the close follows.
        if ((wParam & 0xFFF0) == SC_CLOSE)
            mGame.NoteEndCause("Alt+F4");
        break;
    case WM_GETMINMAXINFO:
        // The window system holds the user's sizing to the least size the
        // settings keep, frame included.
        if (mLeastWidth > 0 && mLeastHeight > 0)
        {
            // AdjustWindowRect grows a client rectangle into the outer one, which is what
            // ptMinTrackSize measures. With a frame of 8 pixels and a top of 31, a least client
            // size of 640x480 becomes 656x519. The style is read afresh because SetWindowMode
            // changes it.
            RECT least{0, 0, mLeastWidth, mLeastHeight};
            AdjustWindowRect(&least, static_cast<DWORD>(GetWindowLongA(window, GWL_STYLE)), FALSE);
            reinterpret_cast<MINMAXINFO*>(lParam)->ptMinTrackSize =
                POINT{least.right - least.left, least.bottom - least.top};
        }
        break;
    case WM_DISPLAYCHANGE:
        mGame.HandleDisplayChange();
        break;
    case WM_DEVICECHANGE:
        // This event does not say which device came or went, so the whole input is closed and
        // opened again.
        if (wParam == DBT_DEVNODES_CHANGED)
        {
            NBaseGame::DeinitInput();
            NBaseGame::InitInput();
        }
        break;
    case WM_ENTERSIZEMOVE:
    {
        // The clip is lifted for the length of the drag, since a cursor held in the client area
        // could not pull the frame outwards. WM_EXITSIZEMOVE has the lock worked out again.
        ClipCursor(nullptr);
        mSizeMove = true;
        RECT client{};
        GetClientRect(window, &client);
        ShellLog("This window position has begun being sized or moved. Client area is %dx%d.", client.right,
                 client.bottom);
        break;
    }
    case WM_EXITSIZEMOVE:
    {
        mSizeMove = false;
        RECT client{};
        GetClientRect(window, &client);
        ShellLog("This window position has finished being sized or moved. Client area is %dx%d.", client.right,
                 client.bottom);
        // A plain move leaves the client size equal to the chosen one and so costs no renderer
        // reset.
        if (client.right != mGame.GetChosenWidth() || client.bottom != mGame.GetChosenHeight())
            mGame.TakeClientSize(client.right, client.bottom);
        mGame.UpdateCursorLock(false);
        break;
    }
    default:
        break;
    }
    // A parent with a procedure of its own handles the rest.
    const HWND parent = GetParent(window);
    // No parent gives a null procedure and falls through to the default handling. A parent that
    // shares this window procedure is passed over, so the message does not go round through it a
    // second time.
    const auto parentProcedure = reinterpret_cast<WNDPROC>(parent ? GetWindowLongPtrA(parent, GWLP_WNDPROC) : 0);
    if (parentProcedure && parentProcedure != &NWin32Platform::WindowProc)
        return CallWindowProcA(parentProcedure, window, message, wParam, lParam);
    return NWin32Window::HandleMessage(window, message, wParam, lParam);
}

// Taking a size can itself resize the window, and Windows sends WM_SIZE straight into the
// procedure before the resizing call returns. Such a nested call is logged and dropped; the outer
// one finishes and clears the flag.
void NWin32Platform::ApplySize(int width, int height)
{
    if (gResettingForSize)
    {
        ShellLog("Suppressing reentrant renderer reset.");
        return;
    }
    gResettingForSize = true;
    mGame.TakeClientSize(width, height);
    gResettingForSize = false;
}

// Tells the game to rest while its window is minimised. Without a window there is nothing to be
// minimised, so the answer is true.
bool NWin32Platform::ShouldUpdate()
{
    const HWND window = GetGameHandle();
    if (!window)
        return true;
    mPlacement.length = kWindowPlacementSize;
    GetWindowPlacement(window, &mPlacement);
    return mPlacement.showCmd != static_cast<UINT>(SW_SHOWMINIMIZED);
}

// The order matters: the style is set first because ResizeWindow and CenterWindow work out the
// frame from the style the window has at that moment. keepStyle leaves the window wholly
// untouched, its size included.
void NWin32Platform::SetWindowMode(bool keepStyle)
{
    const HWND window = GetGameHandle();
    if (!window || keepStyle)
        return;
    SetWindowPos(window, HWND_NOTOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    const DWORD style = static_cast<DWORD>(GetWindowLongA(window, GWL_STYLE));
    // In this build fullscreen is a borderless window over the display; the
    // display's mode stays as it is.
    if (mGame.WindowCoversDisplay(false))
    {
        if ((style & kCoveringStyle) != kCoveringStyle)
        {
            SetWindowLongA(window, GWL_STYLE, static_cast<LONG>(kCoveringStyle));
            SetWindowLongA(window, GWL_EXSTYLE, 0);
        }
        ResizeWindow();
        CenterWindow();
    }
    else
    {
        // The window is centred only when it comes from another style. One that was already
        // windowed keeps its place, and ResizeWindow grows or shrinks it about its own centre.
        const bool change = (style & kWindowedStyle) != kWindowedStyle;
        if (change)
        {
            SetWindowLongA(window, GWL_STYLE, static_cast<LONG>(kWindowedStyle));
            SetWindowLongA(window, GWL_EXSTYLE, 0);
        }
        ResizeWindow();
        if (change)
            CenterWindow();
    }
    // A maximised window stays maximised: the size just applied is its own.
    ShowWindow(window, mGame.IsMaximized() && !mGame.WindowCoversDisplay(false) ? SW_SHOW : SW_SHOWNORMAL);
    Win32ApplyDueGeometry();
}

// The display's bounds may start away from zero, so the size is a difference: 1920 to 3840 across
// gives a width of 1920.
void NWin32Platform::ChooseClientSize(int& width, int& height)
{
    width = mGame.GetWindowWidth();
    height = mGame.GetWindowHeight();
    if (mGame.WindowCoversDisplay(false))
    {
        NRect display;
        mGame.GetDisplayBounds(display, false);
        width = display.right - display.left;
        height = display.bottom - display.top;
    }
}

// rect is the wanted client area in screen coordinates. The caller must have checked that the game
// window exists and given it its final style, or the frame added here is the wrong one.
void NWin32Platform::PlaceClientRect(RECT rect)
{
    const HWND window = GetGameHandle();
    const BOOL adjusted = AdjustWindowRect(&rect, static_cast<DWORD>(GetWindowLongA(window, GWL_STYLE)), FALSE);
    ShellLog("AdjustWindowRect: %d", adjusted);
    const BOOL moved = MoveWindow(window, rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top, TRUE);
    ShellLog("MoveWindow: %d", moved);
}

void NWin32Platform::ResizeWindow()
{
    const HWND window = GetGameHandle();
    if (!window)
        return;
    ShellLog("Window adjustment (resize)");
    mPlacement.length = kWindowPlacementSize;
    GetWindowPlacement(window, &mPlacement);
    // Example: a client area of 800x600 at (100, 100) going to 1280x720 gets left = 100 + (800 -
    // 1280) / 2 = -140 and top = 100 + (600 - 720) / 2 = 40. Its centre stays at (500, 400).
    POINT origin{0, 0};
    ClientToScreen(window, &origin);
    RECT client{};
    GetClientRect(window, &client);
    int width = 0;
    int height = 0;
    ChooseClientSize(width, height);
    // The new client area keeps the old one's centre.
    const int left = origin.x + (client.right - width) / 2;
    const int top = origin.y + (client.bottom - height) / 2;
    PlaceClientRect(RECT{left, top, left + width, top + height});
    // The clip is a fixed screen rectangle and does not follow the window, so it is worked out
    // again after the move.
    mGame.UpdateCursorLock(false);
}

void NWin32Platform::CenterWindow()
{
    const HWND window = GetGameHandle();
    if (!window)
        return;
    ShellLog("Window adjustment (center)");
    NRect display;
    mGame.GetDisplayBounds(display, false);
    mPlacement.length = kWindowPlacementSize;
    GetWindowPlacement(window, &mPlacement);
    int width = 0;
    int height = 0;
    ChooseClientSize(width, height);
    // Example: 1280x720 on a display from (1920, 0) to (3840, 1080) lands at (2240, 180). A window
    // that covers the display has the display's size, so both offsets are zero.
    const int left = display.left + ((display.right - display.left) - width) / 2;
    const int top = display.top + ((display.bottom - display.top) - height) / 2;
    PlaceClientRect(RECT{left, top, left + width, top + height});
}

void NWin32Platform::UpdateCursorLock(bool force, bool cursorShown, bool lockSetting)
{
    const HWND window = GetGameHandle();
    if (!window || !mGame.IsRunning())
        return;
    // The setting alone is enough. Without it the cursor must be hidden, and the game must hold
    // the focus unless force waives that.
    const bool lock = lockSetting || (!cursorShown && (force || HasFocus()));
    if (!lock)
        return;
    const RECT clip = ClientRectOnScreen(window);
    ClipCursor(&clip);
}

void NWin32Platform::OnCursorVisibilityChanged(bool shown)
{
    if (shown)
    {
        // Only a place remembered when the cursor was hidden is gone back to.
        if (mCursorSaved)
            SetCursorPos(mSavedCursor.x, mSavedCursor.y);
        return;
    }
    // A failed read leaves the flag false, so the next show does not move the cursor to a stale
    // place.
    mCursorSaved = GetCursorPos(&mSavedCursor) != FALSE;
}

// Refuses only when the cursor is on the caption or border, where a click starts a drag or presses
// a button that a lock would spoil. Over the client area, or outside the window altogether, the
// answer is true.
bool NWin32Platform::MayLockAfterClick()
{
    const HWND window = GetGameHandle();
    POINT cursor{};
    RECT frame{};
    if (!window || !GetCursorPos(&cursor) || !GetWindowRect(window, &frame))
        return false;
    return !Contains(frame, cursor) || Contains(ClientRectOnScreen(window), cursor);
}

void NWin32Platform::FocusGameWindow()
{
    if (const HWND window = GetGameHandle())
        SetFocus(window);
}

void NWin32Platform::GetClientSize(int& width, int& height)
{
    // Without a window the rectangle stays zeroed and the size comes out as 0x0.
    RECT client{};
    if (const HWND window = GetGameHandle())
        GetClientRect(window, &client);
    width = client.right - client.left;
    height = client.bottom - client.top;
}

// The focus and active windows are those of the calling thread, while the foreground window is the
// whole system's. A null from one of them counts as not the game's, so the answer is then false.
bool NWin32Platform::HasFocus() const
{
    return IsGameWindowOrChild(GetFocus(), &mGame) && IsGameWindowOrChild(GetActiveWindow(), &mGame) &&
           IsGameWindowOrChild(GetForegroundWindow(), &mGame);
}
