// The message queue and what SDL's events become on it: sizing and moving,
// activation, closing, keys, device changes and the program's end. Key states
// and virtual keys live here too.

#include "d3d9/layer/win32/Win32Layer.h"
#include "d3d9/layer/win32/Win32_Internal.h"
#include "platform/Platform.h"
#include "platform/sdl/PlatformSdlVideo.h"

#include <SDL.h>

#include <algorithm>

namespace
{
// What one batch of SDL events did to a window's geometry and show state.
struct PendingGeometry
{
    bool changed = false;
    int stateEvent = 0; // SW_SHOWMINIMIZED, SW_SHOWMAXIMIZED, SW_SHOWNORMAL or 0
};

std::map<HWND, PendingGeometry>& Pending()
{
    static std::map<HWND, PendingGeometry> pending;
    return pending;
}

bool gDevicesChanged = false;
bool gDisplayChanged = false; // news that a display changed came since the last flush

bool Matches(const MSG& message, HWND window, UINT filterMin, UINT filterMax)
{
    if (window && message.hwnd != window && Win32TopLevel(message.hwnd) != window)
        return false;
    if (filterMin == 0 && filterMax == 0)
        return true;
    return message.message >= filterMin && message.message <= filterMax;
}

// One key message of virtualKey to target; previous: the key was down before.
void PostKeyMessage(HWND target, const SDL_KeyboardEvent& key, int virtualKey, bool down, bool previous)
{
    const bool alt = (key.keysym.mod & KMOD_ALT) != 0 || virtualKey == VK_MENU;
    const bool system = alt || virtualKey == VK_F10;
    UINT message = down ? WM_KEYDOWN : WM_KEYUP;
    if (system)
        message = down ? WM_SYSKEYDOWN : WM_SYSKEYUP;
    uint32_t bits = 1u | ((static_cast<uint32_t>(key.keysym.scancode) & 0xFF) << 16);
    if (alt)
        bits |= 1u << 29;
    if (previous)
        bits |= 1u << 30;
    if (!down)
        bits |= 1u << 31;
    PostMessageA(target, message, static_cast<WPARAM>(virtualKey), static_cast<LPARAM>(bits));
}

void PostKey(const SDL_KeyboardEvent& key)
{
    const bool down = key.type == SDL_KEYDOWN;
    // Only a key already down repeats: a "repeat" that is a new press had
    // its release lost on the way, which goes before it.
    NKeyDownFilter& keys = GetWin32State().keyDowns;
    const uint32_t scancode = static_cast<uint32_t>(key.keysym.scancode);
    const uint32_t happened = GetWin32State().keyTimes.TimeOf(key);
    bool repeat = false;
    if (!down)
        keys.Release(scancode);
    else
        repeat = !keys.IsPress(scancode, key.repeat != 0, happened);
    const bool releaseLost = down && !repeat && key.repeat != 0;

    Win32State& state = GetWin32State();
    const HWND target = state.focus ? state.focus : state.active;
    if (!target)
        return;
    // The key that ends a keyboard hold on the window menu belongs to the menu.
    if (down && Win32EndMenuMode())
        return;
    const int virtualKey = Win32VirtualKeyOf(key.keysym.scancode);
    if (virtualKey == 0)
        return;
    if (releaseLost)
        PostKeyMessage(target, key, virtualKey, false, true);
    PostKeyMessage(target, key, virtualKey, down, !down || repeat);
}

void TranslateWindowEvent(const SDL_WindowEvent& event)
{
    Win32Window* window = FindWin32WindowBySdlId(event.windowID);
    if (!window)
        return;
    Win32State& state = GetWin32State();
    const HWND handle = window->handle;
    switch (event.event)
    {
    case SDL_WINDOWEVENT_MOVED:
    case SDL_WINDOWEVENT_RESIZED:
    case SDL_WINDOWEVENT_SIZE_CHANGED:
        Pending()[handle].changed = true;
        break;
    case SDL_WINDOWEVENT_MINIMIZED:
        Pending()[handle].stateEvent = SW_SHOWMINIMIZED;
        break;
    case SDL_WINDOWEVENT_MAXIMIZED:
        Pending()[handle].stateEvent = SW_SHOWMAXIMIZED;
        break;
    case SDL_WINDOWEVENT_RESTORED:
        Pending()[handle].stateEvent = SW_SHOWNORMAL;
        break;
    case SDL_WINDOWEVENT_FOCUS_GAINED:
    {
        state.foreground = handle;
        const bool click = SDL_GetGlobalMouseState(nullptr, nullptr) != 0;
        Win32Activate(handle, click ? WA_CLICKACTIVE : WA_ACTIVE);
        break;
    }
    case SDL_WINDOWEVENT_FOCUS_LOST:
    {
        Win32EndMenuMode();
        if (state.foreground == handle)
            state.foreground = nullptr;
        // Focus moving on to another of our windows keeps the program active.
        SDL_Window* focused = SDL_GetKeyboardFocus();
        if (!focused || !FindWin32WindowBySdlId(SDL_GetWindowID(focused)))
            Win32DeactivateApp();
        break;
    }
    case SDL_WINDOWEVENT_CLOSE:
        // Alt+F4 that the window manager took closes as Windows closes on it.
        if (state.altF4.Closing())
            PostMessageA(handle, WM_SYSCOMMAND, SC_CLOSE, 0);
        else
            PostMessageA(handle, WM_CLOSE, 0, 0);
        break;
    case SDL_WINDOWEVENT_EXPOSED:
        if (window->hasSurface)
            Win32RefreshSurface(*window);
        break;
    default:
        break;
    }
}

// The window's rectangle as the window system now has it; false when it is
// the one the record holds (the echo of our own move).
bool ReadSdlRect(const Win32Window& window, RECT& out)
{
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    PlatformSdlWindowRect(window.sdl, x, y, width, height);
    POINT origin;
    GetClientOrigin(window, origin);
    int oldWidth = 0;
    int oldHeight = 0;
    GetClientSize(window, oldWidth, oldHeight);
    out = RECT{x, y, x + width, y + height};
    // The frame around the client area is the same as before.
    out.left -= origin.x - window.rect.left;
    out.top -= origin.y - window.rect.top;
    out.right += window.rect.right - origin.x - oldWidth;
    out.bottom += window.rect.bottom - origin.y - oldHeight;
    return x != origin.x || y != origin.y || width != oldWidth || height != oldHeight;
}
} // namespace

void Win32TranslateEvent(const SDL_Event& event)
{
    GetWin32State().keyTimes.Note(event);
    GetWin32State().altF4.Note(event);
    // A window another program destroyed is closed, as its close button
    // closes it.
    if (const uint32_t destroyed = PlatformSdlDestroyedWindow(event))
    {
        if (const Win32Window* window = FindWin32WindowBySdlId(destroyed))
            PostMessageA(window->handle, WM_CLOSE, 0, 0);
        return;
    }
    if (PlatformSdlDisplayChanged(event))
        gDisplayChanged = true;
    switch (event.type)
    {
    case SDL_WINDOWEVENT:
        TranslateWindowEvent(event.window);
        break;
    case SDL_KEYDOWN:
    case SDL_KEYUP:
        PostKey(event.key);
        break;
    case SDL_MOUSEBUTTONDOWN:
        Win32EndMenuMode();
        break;
    case SDL_JOYDEVICEADDED:
    case SDL_JOYDEVICEREMOVED:
    case SDL_CONTROLLERDEVICEADDED:
    case SDL_CONTROLLERDEVICEREMOVED:
        gDevicesChanged = true;
        break;
    case SDL_QUIT:
        // The system asks the program to end (the session closing).
        PostQuitMessage(0);
        break;
    default:
        break;
    }
}

void Win32NoteScreenSize()
{
    Win32State& state = GetWin32State();
    state.screenWidth = GetSystemMetrics(SM_CXSCREEN);
    state.screenHeight = GetSystemMetrics(SM_CYSCREEN);
}

void Win32FlushGeometry()
{
    // The windows hear of a new display size first: a window manager's
    // answer to it, among the geometry, is no sizing by the user.
    if (gDisplayChanged)
    {
        gDisplayChanged = false;
        Win32State& state = GetWin32State();
        const int width = state.screenWidth;
        const int height = state.screenHeight;
        Win32NoteScreenSize();
        if (state.screenWidth != width || state.screenHeight != height)
        {
            Win32FitFullscreenWindows();
            Win32SendToTopLevel(WM_DISPLAYCHANGE, 32, MAKELPARAM(state.screenWidth, state.screenHeight));
        }
    }
    std::map<HWND, PendingGeometry> batch;
    batch.swap(Pending());
    bool looked = false;
    // By handle, looked up anew after each window (a handler may make or
    // destroy windows), so a look asks for no memory.
    auto& windows = GetWin32State().windows;
    for (HWND handle = nullptr;;)
    {
        const auto it = handle ? windows.upper_bound(handle) : windows.begin();
        if (it == windows.end())
            break;
        handle = it->first;
        Win32Window* window = it->second.get();
        bool answer = false;
        // What a window manager that has yet to handle the window's requests
        // shows answers nothing asked, nor what a window whose record moved
        // since shows.
        if (window->parent || window->geometryDue || !Win32Reachable(*window) || !Win32LookAtWindow(*window, answer))
            continue;
        const auto news = batch.find(handle);
        if (!answer && news == batch.end())
            continue;
        looked = true;
        const PendingGeometry pending = news == batch.end() ? PendingGeometry{} : news->second;
        if (pending.stateEvent == SW_SHOWMINIMIZED)
        {
            Win32SetShowState(*window, SW_SHOWMINIMIZED);
            continue;
        }
        RECT rect;
        const bool changed = ReadSdlRect(*window, rect);
        if ((pending.stateEvent == SW_SHOWMAXIMIZED || pending.stateEvent == SW_SHOWNORMAL) &&
            window->showState != pending.stateEvent)
        {
            // Maximised or restored by the user: the new size comes with the state.
            window->rect = rect;
            if (pending.stateEvent == SW_SHOWNORMAL)
                window->normalRect = rect;
            Win32SetShowState(*window, pending.stateEvent);
            continue;
        }
        if (!changed)
            continue;
        int oldWidth = 0;
        int oldHeight = 0;
        GetClientSize(*window, oldWidth, oldHeight);
        const RECT old = window->rect;
        window->rect = rect;
        if (window->showState == SW_SHOWNORMAL)
            window->normalRect = rect;
        int width = 0;
        int height = 0;
        GetClientSize(*window, width, height);
        const bool sized = width != oldWidth || height != oldHeight;
        const bool moved = rect.left != old.left || rect.top != old.top;
        // The window manager's answer to what the window asked, or a window
        // that is not in its normal state: told as the window system tells a
        // program its own move. A plain move or resize by the user: one
        // sizing step.
        const bool byUser = !answer && window->showState == SW_SHOWNORMAL;
        if (byUser)
            SendMessageA(handle, WM_ENTERSIZEMOVE, 0, 0);
        const WPARAM kind = window->showState == SW_SHOWMAXIMIZED   ? SIZE_MAXIMIZED
                            : window->showState == SW_SHOWMINIMIZED ? SIZE_MINIMIZED
                                                                    : SIZE_RESTORED;
        if (FindWin32Window(handle) && sized)
            SendMessageA(handle, WM_SIZE, kind, MAKELPARAM(width, height));
        if (FindWin32Window(handle) && moved)
        {
            POINT origin;
            if (Win32Window* again = FindWin32Window(handle))
                GetClientOrigin(*again, origin);
            SendMessageA(handle, WM_MOVE, 0, MAKELPARAM(origin.x, origin.y));
        }
        if (byUser && FindWin32Window(handle))
            SendMessageA(handle, WM_EXITSIZEMOVE, 0, 0);
    }
    // A window that settled where the window system put it takes the clip
    // it was waiting for; one that moves on gives it up meanwhile.
    if (looked || !batch.empty())
        Win32ApplyClip();
    if (gDevicesChanged)
    {
        gDevicesChanged = false;
        Win32SendToTopLevel(WM_DEVICECHANGE, DBT_DEVNODES_CHANGED, 0);
    }
}

BOOL PostMessageA(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (window && !FindWin32Window(window))
    {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    MSG entry{window, message, wParam, lParam, 0, POINT{0, 0}};
    GetWin32State().queue.push_back(entry);
    return TRUE;
}

void PostQuitMessage(int exitCode)
{
    Win32State& state = GetWin32State();
    state.quitPosted = true;
    state.quitCode = exitCode;
}

BOOL PeekMessageA(MSG* out, HWND window, UINT filterMin, UINT filterMax, UINT remove)
{
    Win32State& state = GetWin32State();
    // The window system's news is read once for each round of the caller's
    // messages, which ends when none is left: handling one more bout of news
    // that handling news called forth would never let the round end.
    if (state.videoStarted && !state.newsRead)
    {
        state.newsRead = true;
        Win32ApplyDueGeometry();
        // SDL holds a clip anew by the window's new place as it takes in the
        // news of a move (when the window takes the input again), wherever
        // that is: the clip is let go of first, and held again once the
        // window has settled.
        bool moving = Win32LetGoOfMovingClips();
        SDL_Event event;
        while (state.events.Next(event))
        {
            Win32TranslateEvent(event);
            moving = Win32LetGoOfMovingClips() || moving;
        }
        Win32FlushGeometry();
        if (moving || state.clipWaits)
            Win32ApplyClip();
    }
    // A signal the program caught asks it to end as the session's end does.
    if (PlatformTakeQuitRequest())
        PostQuitMessage(0);
    const auto it = std::find_if(state.queue.begin(), state.queue.end(), [&](const MSG& message) {
        return Matches(message, window, filterMin, filterMax);
    });
    MSG message{};
    if (it != state.queue.end())
    {
        message = *it;
        if (remove & PM_REMOVE)
            state.queue.erase(it);
    }
    else if (state.quitPosted && (filterMin == 0 || filterMin <= WM_QUIT) && (filterMax == 0 || filterMax >= WM_QUIT))
    {
        message.message = WM_QUIT;
        message.wParam = static_cast<WPARAM>(state.quitCode);
        if (remove & PM_REMOVE)
            state.quitPosted = false;
    }
    else
    {
        state.newsRead = false;
        return FALSE;
    }
    if (out)
    {
        *out = message;
        out->time = SDL_GetTicks();
        GetCursorPos(&out->pt);
    }
    return TRUE;
}

BOOL TranslateMessage(const MSG*)
{
    // No character messages: the program reads its keys and typed text
    // through the input handler.
    return FALSE;
}

LRESULT DispatchMessageA(const MSG* message)
{
    if (!message || !message->hwnd)
        return 0;
    return SendMessageA(message->hwnd, message->message, message->wParam, message->lParam);
}

// ---- Keys ----

int Win32VirtualKeyOf(int scancode)
{
    if (scancode >= SDL_SCANCODE_A && scancode <= SDL_SCANCODE_Z)
        return 'A' + (scancode - SDL_SCANCODE_A);
    if (scancode >= SDL_SCANCODE_1 && scancode <= SDL_SCANCODE_9)
        return '1' + (scancode - SDL_SCANCODE_1);
    if (scancode >= SDL_SCANCODE_F1 && scancode <= SDL_SCANCODE_F12)
        return VK_F1 + (scancode - SDL_SCANCODE_F1);
    switch (scancode)
    {
    case SDL_SCANCODE_0:
        return '0';
    case SDL_SCANCODE_RETURN:
    case SDL_SCANCODE_KP_ENTER:
        return VK_RETURN;
    case SDL_SCANCODE_ESCAPE:
        return VK_ESCAPE;
    case SDL_SCANCODE_BACKSPACE:
        return VK_BACK;
    case SDL_SCANCODE_TAB:
        return VK_TAB;
    case SDL_SCANCODE_SPACE:
        return VK_SPACE;
    case SDL_SCANCODE_CAPSLOCK:
        return VK_CAPITAL;
    case SDL_SCANCODE_NUMLOCKCLEAR:
        return VK_NUMLOCK;
    case SDL_SCANCODE_INSERT:
        return 0x2D;
    case SDL_SCANCODE_HOME:
        return VK_HOME;
    case SDL_SCANCODE_PAGEUP:
        return 0x21;
    case SDL_SCANCODE_DELETE:
        return VK_DELETE;
    case SDL_SCANCODE_END:
        return VK_END;
    case SDL_SCANCODE_PAGEDOWN:
        return 0x22;
    case SDL_SCANCODE_RIGHT:
        return VK_RIGHT;
    case SDL_SCANCODE_LEFT:
        return VK_LEFT;
    case SDL_SCANCODE_DOWN:
        return VK_DOWN;
    case SDL_SCANCODE_UP:
        return VK_UP;
    case SDL_SCANCODE_LCTRL:
    case SDL_SCANCODE_RCTRL:
        return VK_CONTROL;
    case SDL_SCANCODE_LSHIFT:
    case SDL_SCANCODE_RSHIFT:
        return VK_SHIFT;
    case SDL_SCANCODE_LALT:
    case SDL_SCANCODE_RALT:
        return VK_MENU;
    case SDL_SCANCODE_LGUI:
        return 0x5B;
    case SDL_SCANCODE_RGUI:
        return 0x5C;
    default:
        return 0;
    }
}

SHORT GetAsyncKeyState(int virtualKey)
{
    const Uint32 buttons = SDL_GetGlobalMouseState(nullptr, nullptr);
    Uint32 mask = 0;
    if (virtualKey == VK_LBUTTON)
        mask = SDL_BUTTON_LMASK;
    else if (virtualKey == VK_RBUTTON)
        mask = SDL_BUTTON_RMASK;
    else if (virtualKey == VK_MBUTTON)
        mask = SDL_BUTTON_MMASK;
    return static_cast<SHORT>((buttons & mask) != 0 ? 0x8000 : 0);
}

SHORT GetKeyState(int virtualKey)
{
    const Uint8* keys = SDL_GetKeyboardState(nullptr);
    const SDL_Keymod mods = SDL_GetModState();
    bool down = false;
    bool toggled = false;
    switch (virtualKey)
    {
    case VK_SHIFT:
        down = (mods & KMOD_SHIFT) != 0;
        break;
    case VK_CONTROL:
        down = (mods & KMOD_CTRL) != 0;
        break;
    case VK_MENU:
        down = (mods & KMOD_ALT) != 0;
        break;
    case VK_CAPITAL:
        down = keys[SDL_SCANCODE_CAPSLOCK] != 0;
        toggled = (mods & KMOD_CAPS) != 0;
        break;
    case VK_NUMLOCK:
        down = keys[SDL_SCANCODE_NUMLOCKCLEAR] != 0;
        toggled = (mods & KMOD_NUM) != 0;
        break;
    default:
        for (int scancode = 0; scancode < SDL_NUM_SCANCODES && !down; ++scancode)
            down = keys[scancode] && Win32VirtualKeyOf(scancode) == virtualKey;
        break;
    }
    return static_cast<SHORT>((down ? 0x8000 : 0) | (toggled ? 1 : 0));
}
