// Window classes, windows and their rectangles, styles and show states,
// activation and focus, the default window procedure, and the layer's start
// and release.

#include "d3d9/layer/win32/Win32Layer.h"
#include "d3d9/layer/win32/Win32_Internal.h"
#include "d3d9/layer/win32/WinFocus.h"
#include "platform/Platform.h"
#include "platform/sdl/PlatformSdlVideo.h"

#include <SDL.h>

#ifdef __SANITIZE_ADDRESS__
#include <sanitizer/lsan_interface.h>
#endif

#include <algorithm>
#include <cstring>
#include <strings.h>

namespace
{
// The fixed frame model, in pixels.
constexpr int kThickFrame = 8;
constexpr int kThinFrame = 3;
constexpr int kCaption = 23;
constexpr int kToolCaption = 17;
constexpr int kMenuBar = 20;

Win32Class* FindClass(HINSTANCE instance, LPCSTR name)
{
    if (!name)
        return nullptr;
    for (Win32Class& entry : GetWin32State().classes)
    {
        if (entry.record.hInstance == instance && strcasecmp(entry.name.c_str(), name) == 0)
            return &entry;
    }
    return nullptr;
}

// The frame's thickness on each side, as AdjustWindowRectEx adds it.
RECT FrameInsets(DWORD style, DWORD exStyle, bool menu)
{
    int frame = 0;
    if (style & WS_THICKFRAME)
        frame = kThickFrame;
    else if (style & (WS_BORDER | WS_DLGFRAME))
        frame = kThinFrame;
    int caption = 0;
    if ((style & WS_CAPTION) == WS_CAPTION)
        caption = (exStyle & WS_EX_TOOLWINDOW) ? kToolCaption : kCaption;
    return RECT{frame, frame + caption + (menu ? kMenuBar : 0), frame, frame};
}

RECT InsetsOf(const Win32Window& window)
{
    return FrameInsets(window.style, window.exStyle, window.menu != nullptr && !(window.style & WS_CHILD));
}

// The least client area the procedure of a window the user can size allows
// (WM_GETMINMAXINFO, whose sizes include the frame); false when it allows any
// size, or when the window is not sized by the user or is gone.
bool AskLeastClientSize(HWND handle, int& width, int& height)
{
    Win32Window* window = FindWin32Window(handle);
    if (!window || window->parent || !(window->style & WS_THICKFRAME))
        return false;
    const RECT insets = InsetsOf(*window);
    const LONG frameWidth = insets.left + insets.right;
    const LONG frameHeight = insets.top + insets.bottom;
    // The default: the frame around a client area of a pixel.
    MINMAXINFO info{};
    info.ptMinTrackSize = POINT{frameWidth + 1, frameHeight + 1};
    SendMessageA(handle, WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&info));
    if (!FindWin32Window(handle))
        return false;
    width = std::max<int>(1, info.ptMinTrackSize.x - frameWidth);
    height = std::max<int>(1, info.ptMinTrackSize.y - frameHeight);
    return width > 1 || height > 1;
}

// Tells the window manager the least size of a window the user can size, as
// its procedure answers now, when SDL holds another.
void TellLeastSize(HWND handle)
{
    int width = 0;
    int height = 0;
    if (!AskLeastClientSize(handle, width, height))
        return;
    SDL_Window* sdl = Win32Reachable(*FindWin32Window(handle));
    int toldWidth = 0;
    int toldHeight = 0;
    if (sdl)
        SDL_GetWindowMinimumSize(sdl, &toldWidth, &toldHeight);
    if (sdl && (toldWidth != width || toldHeight != height))
        SDL_SetWindowMinimumSize(sdl, width, height);
}

uint32_t SdlFlagsFor(DWORD style, DWORD exStyle)
{
    uint32_t flags = SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN;
    if (style & WS_THICKFRAME)
        flags |= SDL_WINDOW_RESIZABLE;
    if ((style & WS_CAPTION) != WS_CAPTION)
        flags |= SDL_WINDOW_BORDERLESS;
    if (exStyle & WS_EX_TOOLWINDOW)
        flags |= SDL_WINDOW_SKIP_TASKBAR | SDL_WINDOW_UTILITY;
    if (exStyle & WS_EX_TOPMOST)
        flags |= SDL_WINDOW_ALWAYS_ON_TOP;
    return flags;
}

// A popup over the whole of its monitor: what Windows shows as a fullscreen
// window.
bool CoversItsMonitor(Win32Window& window)
{
    if (window.parent || (window.style & (WS_CAPTION | WS_THICKFRAME)) != 0)
        return false;
    MONITORINFO info{};
    info.cbSize = kMonitorInfoSize;
    if (!GetMonitorInfoA(MonitorFromWindow(window.handle, MONITOR_DEFAULTTOPRIMARY), &info))
        return false;
    const RECT& monitor = info.rcMonitor;
    return window.rect.left == monitor.left && window.rect.top == monitor.top && window.rect.right == monitor.right &&
           window.rect.bottom == monitor.bottom;
}

// The record's client area on the screen, at least a pixel wide and high.
SDL_Rect ClientArea(const Win32Window& window)
{
    POINT origin;
    GetClientOrigin(window, origin);
    int width = 0;
    int height = 0;
    GetClientSize(window, width, height);
    return SDL_Rect{origin.x, origin.y, std::max(width, 1), std::max(height, 1)};
}

// Asks for the record's client area, its size and its place, whatever frame
// the window manager puts around it.
void PlaceOnScreen(Win32Window& window)
{
    const SDL_Rect area = ClientArea(window);
    window.answers.SizeClient(window.sdl, area.w, area.h);
    window.answers.PlaceClient(window.sdl, area.x, area.y);
    window.answerDue = true;
}

// Shows the window over its monitor through the window manager's
// fullscreen; a hidden window is shown so as it is mapped (ShowWindow). The
// manager's answer is read once it has settled (Win32LookAtWindow).
void ShowFullscreen(Win32Window& window)
{
    if (window.cover.Ask(window.sdl, window.answers, true))
        window.answerDue = true;
}

// The window is to move or change its frame: SDL would hold the cursor by
// its old place meanwhile, wherever the window system puts it on the way
// (the display server refuses a pointer barrier off the screen). The clip
// is held again once the window has settled (Win32ApplyClip).
void LetGoOfClip(const Win32Window& window)
{
    SDL_Window* sdl = Win32Reachable(window);
    if (sdl && SDL_GetWindowMouseRect(sdl))
        SDL_SetWindowMouseRect(sdl, nullptr);
}

// Asks the window manager for the frame of the window's style, or none.
void AskForFrame(Win32Window& window, bool framed)
{
    if (window.framed == framed)
        return;
    window.framed = framed;
    PlatformSdlSetWindowBordered(window.sdl, framed);
    window.answers.NoteRequest(window.sdl);
    window.answerDue = true;
}

// Tells SDL whether the user may size the window, and the least size its
// procedure allows, once SDL holds the size and place the window has: SDL
// asks for both again as it does (a place and size it took from a
// fullscreen the window manager has yet to end would be asked for), by a
// frame of its own idea, so the client area's place is asked for after it.
void ApplyResizable(Win32Window& window)
{
    if (window.sizable == window.sizableWanted)
        return;
    // The window as it is now: the change waits on it.
    PlatformSdlCatchUp();
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    PlatformSdlWindowRect(window.sdl, x, y, width, height);
    SDL_Rect held;
    SDL_GetWindowPosition(window.sdl, &held.x, &held.y);
    SDL_GetWindowSize(window.sdl, &held.w, &held.h);
    if (held.x != x || held.y != y || held.w != width || held.h != height)
        return;
    window.sizable = window.sizableWanted;
    SDL_SetWindowResizable(window.sdl, window.sizable ? SDL_TRUE : SDL_FALSE);
    // The frame the least size includes may have changed with the style.
    TellLeastSize(window.handle);
    window.answers.NoteRequest(window.sdl);
    const SDL_Rect area = ClientArea(window);
    window.answers.PlaceClient(window.sdl, area.x, area.y);
}

// Asks for the frame and the sizing of the window's style. A popup that
// covers its monitor through the window manager's fullscreen keeps both for
// the way back: the manager hides the frame meanwhile, and one asked to take
// off the frame or the sizing may not give them back (i3, openbox).
void AskForStyle(Win32Window& window, bool managerFullscreen)
{
    if (managerFullscreen)
        return;
    AskForFrame(window, (window.style & WS_CAPTION) == WS_CAPTION);
    window.sizableWanted = (window.style & WS_THICKFRAME) != 0;
    ApplyResizable(window);
}

// A popup over its whole monitor is a fullscreen window of the window
// manager where there is one, as the system's own fullscreen windows are,
// which hides the frame itself; elsewhere it is placed there without one.
void PlaceWindow(Win32Window& window)
{
    // A window another program destroyed is placed nowhere.
    if (window.showState != SW_SHOWNORMAL || !Win32Reachable(window))
        return;
    const bool covers = CoversItsMonitor(window);
    if (covers && PlatformSdlWindowManagerFullscreens(window.sdl))
        return ShowFullscreen(window);
    // Out of the manager's fullscreen, and over the monitor by its place
    // where it covers it.
    window.cover.Ask(window.sdl, window.answers, covers);
    AskForStyle(window, false);
    PlaceOnScreen(window);
}

// Places the SDL window on the record's client area (PlaceWindow), the
// cursor's clip let go of meanwhile.
void ApplyGeometry(Win32Window& window)
{
    LetGoOfClip(window);
    PlaceWindow(window);
    Win32ApplyClip();
}

// The frame of the window's style. Its size and place follow with the next
// move, as Windows keeps a style's geometry until the window is positioned
// (SetWindowPos, MoveWindow): no size on the way is asked of the window
// manager.
void ApplyStyle(Win32Window& window)
{
    // A window another program destroyed takes no frame: SDL would wait for
    // good for it to be on the screen again.
    if (!Win32Reachable(window))
        return;
    LetGoOfClip(window);
    // A popup is one of the window manager's fullscreen windows where it has
    // them (the popups this layer's program makes cover their monitor).
    const bool popup = (window.style & (WS_CAPTION | WS_THICKFRAME)) == 0;
    // SDL leaves a fullscreen window's frame as it is: a framed window leaves
    // the fullscreen first. A popup keeps it until it is placed: the program
    // takes a fullscreen the desktop gave by its style before its rect.
    if (window.cover.IsFullscreen() && !popup)
        window.cover.Ask(window.sdl, window.answers, false);
    AskForStyle(window, popup && PlatformSdlWindowManagerFullscreens(window.sdl));
    Win32ApplyClip();
}

// Moves the record to rect and tells the window what changed, as Windows does
// from inside the moving call.
void SetWindowRect(Win32Window& window, const RECT& rect)
{
    POINT oldOrigin;
    GetClientOrigin(window, oldOrigin);
    int oldWidth = 0;
    int oldHeight = 0;
    GetClientSize(window, oldWidth, oldHeight);
    window.rect = rect;
    if (window.showState == SW_SHOWNORMAL)
        window.normalRect = rect;
    window.geometryDue = true;
    POINT origin;
    GetClientOrigin(window, origin);
    int width = 0;
    int height = 0;
    GetClientSize(window, width, height);
    const HWND handle = window.handle;
    const WPARAM kind = window.showState == SW_SHOWMAXIMIZED ? SIZE_MAXIMIZED : SIZE_RESTORED;
    if (width != oldWidth || height != oldHeight)
        SendMessageA(handle, WM_SIZE, kind, MAKELPARAM(width, height));
    if (FindWin32Window(handle) && (origin.x != oldOrigin.x || origin.y != oldOrigin.y))
        SendMessageA(handle, WM_MOVE, 0, MAKELPARAM(origin.x, origin.y));
}

} // namespace

void Win32SetShowState(Win32Window& window, int state)
{
    if (window.showState == state)
        return;
    const HWND handle = window.handle;
    const bool wasMaximized = window.showState == SW_SHOWMAXIMIZED;
    window.showState = state;
    int width = 0;
    int height = 0;
    GetClientSize(window, width, height);
    WPARAM kind = SIZE_RESTORED;
    if (state == SW_SHOWMINIMIZED)
        kind = SIZE_MINIMIZED;
    else if (state == SW_SHOWMAXIMIZED)
        kind = SIZE_MAXIMIZED;
    SendMessageA(handle, WM_SIZE, kind, MAKELPARAM(width, height));
    // The other top-level windows hear of a window maximised or restored from it.
    if (state != SW_SHOWMAXIMIZED && !wasMaximized)
        return;
    std::vector<HWND> others;
    for (const auto& entry : GetWin32State().windows)
    {
        if (entry.first != handle && !entry.second->parent)
            others.push_back(entry.first);
    }
    for (HWND other : others)
        SendMessageA(other, WM_SIZE, state == SW_SHOWMAXIMIZED ? SIZE_MAXHIDE : SIZE_MAXSHOW, 0);
}

namespace
{
void EnterMenuMode(Win32Window& window)
{
    if (window.menuMode || !(window.style & WS_SYSMENU))
        return;
    window.menuMode = true;
    SendMessageA(window.handle, WM_ENTERMENULOOP, FALSE, 0);
}
// The handles of the windows that wanted answers true for, taken before a
// handler the caller runs for each may make or destroy windows.
template <typename Wanted>
std::vector<HWND> WindowsWhere(Wanted wanted)
{
    std::vector<HWND> handles;
    for (const auto& entry : GetWin32State().windows)
    {
        if (wanted(*entry.second))
            handles.push_back(entry.first);
    }
    return handles;
}
} // namespace

void Win32ApplyDueGeometry()
{
    auto& windows = GetWin32State().windows;
    for (HWND handle = nullptr;;)
    {
        const auto it = handle ? windows.upper_bound(handle) : windows.begin();
        if (it == windows.end())
            break;
        handle = it->first;
        if (!it->second->geometryDue)
            continue;
        it->second->geometryDue = false;
        ApplyGeometry(*it->second);
    }
}

bool Win32LookAtWindow(Win32Window& window, bool& answer)
{
    answer = false;
    const NWindowAnswers::Look look = window.answers.LookAt(window.sdl);
    const NWindowFullscreen::Outcome outcome = window.cover.Follow(window.sdl, look);
    if (look.managerChanged || outcome.refused)
    {
        // Whoever handles the window now (where the manager refused its
        // fullscreen, the layer itself, over the monitor by its place) is
        // asked for what the record holds.
        const HWND handle = window.handle;
        ApplyGeometry(window);
        if (Win32Window* again = FindWin32Window(handle))
            again->answerDue = true;
        return false;
    }
    if (!look.settled)
        return false;
    if (outcome.changedByDesktop)
    {
        // The window system's own move, as the program hears of it: no
        // sizing by the user.
        window.desktopChanged = true;
        window.desktopFullscreen = outcome.fullscreen;
        window.answerDue = false;
        answer = true;
        return true;
    }
    ApplyResizable(window);
    answer = window.answerDue;
    window.answerDue = false;
    return true;
}

void Win32FitFullscreenWindows()
{
    const auto managerFullscreen = [](const Win32Window& window) {
        return window.cover.IsFullscreen() && !window.cover.ByPlace();
    };
    for (HWND handle : WindowsWhere(managerFullscreen))
    {
        MONITORINFO info{};
        info.cbSize = kMonitorInfoSize;
        Win32Window* window = FindWin32Window(handle);
        if (window && managerFullscreen(*window) &&
            GetMonitorInfoA(MonitorFromWindow(handle, MONITOR_DEFAULTTOPRIMARY), &info))
            SetWindowRect(*window, info.rcMonitor);
    }
}

SDL_Window* Win32Reachable(const Win32Window& window)
{
    return window.sdl && !PlatformSdlWindowGone(window.sdl) ? window.sdl : nullptr;
}

Win32State& GetWin32State()
{
    static Win32State state;
    return state;
}

bool Win32EnsureVideo()
{
    Win32State& state = GetWin32State();
    if (state.videoStarted)
        return true;
    // Windows stay until the program closes them, and the splash window is
    // drawn straight into X11 rather than through a renderer of its own.
    SDL_SetHint(SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE, "0");
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    SDL_SetMainReady();
    if (!PlatformStartSdlVideo(SDL_INIT_EVENTS, state.videoError))
        return false;
    state.videoError.clear();
    // What SDL met on the way (a device library it could not load) is no
    // reason of a later failure.
    SDL_ClearError();
    state.videoStarted = true;
    Win32NoteScreenSize();
    // Room for a frame's burst of input and window messages from the start.
    state.queue.reserve(64);
    SDL_ShowCursor(state.cursorCount >= 0 ? SDL_ENABLE : SDL_DISABLE);
    return true;
}

void Win32ReleaseLayer()
{
    Win32State& state = GetWin32State();
#ifdef __SANITIZE_ADDRESS__
    // SDL unloads the GL driver with the last GL window, before the leak check
    // below; what the driver still holds would then look lost.
    PlatformKeepLoadedLibraries();
#endif
    std::vector<HWND> handles;
    for (const auto& entry : state.windows)
        handles.push_back(entry.first);
    for (HWND handle : handles)
        DestroyWindow(handle);
    for (SDL_Window* retired : state.retiredWindows)
        PlatformSdlDestroyWindow(retired);
    state.retiredWindows.clear();
    Win32ReleaseClipboard();
    state.gdi.clear();
    state.queue.clear();
    state.classes.clear();
    state.quitPosted = false;
    state.newsRead = false;
    state.focus = state.active = state.foreground = nullptr;
    state.appActive = false;
    state.cursorCount = 0;
    state.clipped = false;
#ifdef __SANITIZE_ADDRESS__
    // The layer's memory is all released by now. The check runs here, not at
    // exit: what the system's GL and session-bus libraries, unloaded with the
    // video subsystem, still point to would look lost afterwards.
    if (state.videoStarted)
        __lsan_do_leak_check();
#endif
    if (state.videoStarted)
        SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
    state.videoStarted = false;
}

bool Win32HasSettled(HWND window)
{
    const Win32Window* record = FindWin32Window(window);
    return !record || !record->sdl || record->answers.IsSettled();
}

bool Win32TakeDesktopMode(HWND window, bool& fullscreen)
{
    Win32Window* record = FindWin32Window(window);
    if (!record || !record->desktopChanged)
        return false;
    record->desktopChanged = false;
    fullscreen = record->desktopFullscreen;
    return true;
}

SDL_Window* Win32GetSdlWindow(HWND window)
{
    const Win32Window* record = FindWin32Window(Win32TopLevel(window));
    return record ? record->sdl : nullptr;
}

Win32Window* FindWin32Window(HWND window)
{
    auto& windows = GetWin32State().windows;
    const auto it = windows.find(window);
    return it == windows.end() ? nullptr : it->second.get();
}

Win32Window* FindWin32WindowBySdlId(uint32_t id)
{
    for (const auto& entry : GetWin32State().windows)
    {
        if (entry.second->sdl && entry.second->sdlId == id)
            return entry.second.get();
    }
    return nullptr;
}

HWND Win32TopLevel(HWND window)
{
    Win32Window* record = FindWin32Window(window);
    while (record && record->parent && FindWin32Window(record->parent))
        record = FindWin32Window(record->parent);
    return record ? record->handle : nullptr;
}

void GetClientOrigin(const Win32Window& window, POINT& out)
{
    const RECT insets = InsetsOf(window);
    out.x = window.rect.left + insets.left;
    out.y = window.rect.top + insets.top;
}

void GetClientSize(const Win32Window& window, int& width, int& height)
{
    if (window.showState == SW_SHOWMINIMIZED)
    {
        width = height = 0;
        return;
    }
    const RECT insets = InsetsOf(window);
    width = std::max(0, window.rect.right - window.rect.left - insets.left - insets.right);
    height = std::max(0, window.rect.bottom - window.rect.top - insets.top - insets.bottom);
}

// ---- Classes ----

BOOL GetClassInfoExA(HINSTANCE instance, LPCSTR className, WNDCLASSEXA* out)
{
    const Win32Class* entry = FindClass(instance, className);
    if (!entry || !out)
    {
        SetLastError(ERROR_CLASS_DOES_NOT_EXIST);
        return FALSE;
    }
    *out = entry->record;
    return TRUE;
}

ATOM RegisterClassExA(const WNDCLASSEXA* windowClass)
{
    if (!windowClass || windowClass->cbSize != kWndClassExSize || !windowClass->lpszClassName ||
        !windowClass->lpfnWndProc)
    {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    if (FindClass(windowClass->hInstance, windowClass->lpszClassName))
    {
        SetLastError(ERROR_CLASS_ALREADY_EXISTS);
        return 0;
    }
    auto& classes = GetWin32State().classes;
    Win32Class entry;
    entry.record = *windowClass;
    entry.name = windowClass->lpszClassName;
    if (reinterpret_cast<uintptr_t>(windowClass->lpszMenuName) > 0xFFFF)
        entry.menuName = windowClass->lpszMenuName;
    classes.push_back(std::move(entry));
    // The record points at the copies this layer keeps.
    Win32Class& stored = classes.back();
    stored.record.lpszClassName = stored.name.c_str();
    if (!stored.menuName.empty())
        stored.record.lpszMenuName = stored.menuName.c_str();
    return static_cast<ATOM>(0xC000 + classes.size());
}

// ---- Windows ----

HWND CreateWindowExA(DWORD exStyle, LPCSTR className, LPCSTR title, DWORD style, int x, int y, int width, int height,
                     HWND parent, HMENU menu, HINSTANCE instance, LPVOID)
{
    const Win32Class* entry = FindClass(instance, className);
    if (!entry)
    {
        SetLastError(ERROR_CLASS_DOES_NOT_EXIST);
        return nullptr;
    }
    const bool child = (style & WS_CHILD) != 0;
    if (child && !FindWin32Window(parent))
    {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return nullptr;
    }
    if (!child && !Win32EnsureVideo())
    {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    Win32State& state = GetWin32State();
    auto record = std::make_unique<Win32Window>();
    record->handle = reinterpret_cast<HWND>(state.nextHandle);
    state.nextHandle += 4;
    record->instance = instance;
    record->className = entry->name;
    record->title = title ? title : "";
    record->style = style & ~(WS_VISIBLE | WS_MINIMIZE | WS_MAXIMIZE);
    record->exStyle = exStyle;
    record->procedure = entry->record.lpfnWndProc;
    record->parent = parent;
    record->menu = menu;
    record->topmost = (exStyle & WS_EX_TOPMOST) != 0;
    record->rect = RECT{x, y, x + std::max(width, 0), y + std::max(height, 0)};
    const HWND handle = record->handle;
    Win32Window& window = *record;
    state.windows[handle] = std::move(record);
    if (!child)
    {
        // Asked first, as Windows asks: the window is made no smaller.
        int leastWidth = 0;
        int leastHeight = 0;
        const bool least = AskLeastClientSize(handle, leastWidth, leastHeight);
        if (!FindWin32Window(handle))
            return nullptr;
        int clientWidth = 0;
        int clientHeight = 0;
        GetClientSize(window, clientWidth, clientHeight);
        if (least)
        {
            window.rect.right += std::max(0, leastWidth - clientWidth);
            window.rect.bottom += std::max(0, leastHeight - clientHeight);
            GetClientSize(window, clientWidth, clientHeight);
        }
        // A lost connection ends the program here, before the drawing library meets it.
        PlatformSdlCheckConnection();
        window.sdl = SDL_CreateWindow(window.title.c_str(), SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED,
                                      std::max(clientWidth, 1), std::max(clientHeight, 1),
                                      SdlFlagsFor(window.style, exStyle));
        if (!window.sdl)
        {
            state.windows.erase(handle);
            SetLastError(ERROR_NOT_ENOUGH_MEMORY);
            return nullptr;
        }
        window.sdlId = SDL_GetWindowID(window.sdl);
        window.framed = (window.style & WS_CAPTION) == WS_CAPTION;
        window.sizable = window.sizableWanted = (window.style & WS_THICKFRAME) != 0;
        PlatformSdlWatchWindow(window.sdl);
        if (exStyle & WS_EX_NOACTIVATE)
            PlatformSdlMarkSplash(window.sdl);
        PlatformSdlTakeKeysInOrder(window.sdl);
        // Told while the window is hidden, before the window manager sees it.
        if (least)
            SDL_SetWindowMinimumSize(window.sdl, leastWidth, leastHeight);
    }
    window.normalRect = window.rect;
    if (!child)
        ApplyGeometry(window);
    SendMessageA(handle, WM_CREATE, 0, 0);
    if (style & WS_VISIBLE)
        ShowWindow(handle, SW_SHOW);
    return FindWin32Window(handle) ? handle : nullptr;
}

BOOL DestroyWindow(HWND window)
{
    Win32State& state = GetWin32State();
    if (!FindWin32Window(window))
    {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    // Children go first, as Windows destroys them with their parent.
    std::vector<HWND> children;
    for (const auto& entry : state.windows)
    {
        if (entry.second->parent == window)
            children.push_back(entry.first);
    }
    for (HWND child : children)
        DestroyWindow(child);
    if (state.active == window)
    {
        SendMessageA(window, WM_ACTIVATE, WA_INACTIVE, 0);
        state.active = nullptr;
    }
    if (state.focus == window)
        state.focus = nullptr;
    if (state.foreground == window)
        state.foreground = nullptr;
    SendMessageA(window, WM_DESTROY, 0, 0);
    Win32Window* record = FindWin32Window(window);
    if (!record)
        return TRUE;
    if (record->dc)
        state.gdi.erase(reinterpret_cast<uintptr_t>(record->dc));
    if (record->sdl)
    {
        // A drawing context made on the window may outlive it, as a device
        // outlives its window in Windows: the SDL window only goes with the layer.
        PlatformSdlHideWindow(record->sdl);
        state.retiredWindows.push_back(record->sdl);
    }
    state.windows.erase(window);
    std::erase_if(state.queue, [window](const MSG& message) { return message.hwnd == window; });
    return TRUE;
}

BOOL IsWindow(HWND window)
{
    return FindWin32Window(window) ? TRUE : FALSE;
}

HWND GetParent(HWND window)
{
    const Win32Window* record = FindWin32Window(window);
    return record ? record->parent : nullptr;
}

HMENU GetMenu(HWND window)
{
    const Win32Window* record = FindWin32Window(window);
    return record && !(record->style & WS_CHILD) ? record->menu : nullptr;
}

LONG GetWindowLongA(HWND window, int index)
{
    const Win32Window* record = FindWin32Window(window);
    if (!record)
    {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return 0;
    }
    if (index == GWL_EXSTYLE)
        return static_cast<LONG>(record->exStyle | (record->topmost ? WS_EX_TOPMOST : 0));
    if (index != GWL_STYLE)
    {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    DWORD style = record->style;
    if (record->visible)
        style |= WS_VISIBLE;
    if (record->showState == SW_SHOWMINIMIZED)
        style |= WS_MINIMIZE;
    if (record->showState == SW_SHOWMAXIMIZED)
        style |= WS_MAXIMIZE;
    return static_cast<LONG>(style);
}

LONG_PTR GetWindowLongPtrA(HWND window, int index)
{
    const Win32Window* record = FindWin32Window(window);
    if (!record || index != GWLP_WNDPROC)
    {
        SetLastError(record ? ERROR_INVALID_PARAMETER : ERROR_INVALID_WINDOW_HANDLE);
        return 0;
    }
    return reinterpret_cast<LONG_PTR>(record->procedure);
}

LONG SetWindowLongA(HWND window, int index, LONG value)
{
    Win32Window* record = FindWin32Window(window);
    if (!record || (index != GWL_STYLE && index != GWL_EXSTYLE))
    {
        SetLastError(record ? ERROR_INVALID_PARAMETER : ERROR_INVALID_WINDOW_HANDLE);
        return 0;
    }
    const LONG previous = GetWindowLongA(window, index);
    const DWORD bits = static_cast<DWORD>(value);
    if (index == GWL_STYLE)
    {
        record->style = bits & ~(WS_VISIBLE | WS_MINIMIZE | WS_MAXIMIZE);
        ApplyStyle(*record);
    }
    else
    {
        record->exStyle = bits & ~WS_EX_TOPMOST;
        record->topmost = (bits & WS_EX_TOPMOST) != 0;
        if (SDL_Window* sdl = Win32Reachable(*record))
            SDL_SetWindowAlwaysOnTop(sdl, record->topmost ? SDL_TRUE : SDL_FALSE);
    }
    return previous;
}

BOOL SetWindowPos(HWND window, HWND insertAfter, int x, int y, int width, int height, UINT flags)
{
    Win32Window* record = FindWin32Window(window);
    if (!record)
    {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    if (!(flags & SWP_NOZORDER) && (insertAfter == HWND_TOPMOST || insertAfter == HWND_NOTOPMOST))
    {
        record->topmost = insertAfter == HWND_TOPMOST;
        if (SDL_Window* sdl = Win32Reachable(*record))
            SDL_SetWindowAlwaysOnTop(sdl, record->topmost ? SDL_TRUE : SDL_FALSE);
    }
    // To the top of the others: what it drew shows again over them.
    if (!(flags & SWP_NOZORDER) && insertAfter == HWND_TOP && record->visible && Win32Reachable(*record))
    {
        if (flags & SWP_NOACTIVATE)
            PlatformSdlRaiseWithoutFocus(record->sdl);
        else
            SDL_RaiseWindow(record->sdl);
        if (record->hasSurface)
            Win32RefreshSurface(*record);
    }
    RECT rect = record->rect;
    if (!(flags & SWP_NOMOVE))
    {
        const LONG w = rect.right - rect.left;
        const LONG h = rect.bottom - rect.top;
        rect = RECT{x, y, x + w, y + h};
    }
    if (!(flags & SWP_NOSIZE))
    {
        rect.right = rect.left + std::max(width, 0);
        rect.bottom = rect.top + std::max(height, 0);
    }
    if ((flags & SWP_FRAMECHANGED) || rect.left != record->rect.left || rect.top != record->rect.top ||
        rect.right != record->rect.right || rect.bottom != record->rect.bottom)
        SetWindowRect(*record, rect);
    if ((flags & SWP_SHOWWINDOW) && FindWin32Window(window))
        ShowWindow(window, (flags & SWP_NOACTIVATE) ? SW_SHOW : SW_SHOWNORMAL);
    return TRUE;
}

BOOL MoveWindow(HWND window, int x, int y, int width, int height, BOOL)
{
    Win32Window* record = FindWin32Window(window);
    if (!record)
    {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    SetWindowRect(*record, RECT{x, y, x + std::max(width, 0), y + std::max(height, 0)});
    return TRUE;
}

BOOL ShowWindow(HWND window, int command)
{
    Win32Window* record = FindWin32Window(window);
    if (!record)
    {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    const BOOL wasVisible = record->visible ? TRUE : FALSE;
    Win32State& state = GetWin32State();
    if (command == SW_HIDE)
    {
        if (!record->visible)
            return wasVisible;
        record->visible = false;
        if (record->sdl)
            PlatformSdlHideWindow(record->sdl);
        if (state.active == window)
        {
            SendMessageA(window, WM_ACTIVATE, WA_INACTIVE, 0);
            state.active = nullptr;
            state.focus = nullptr;
        }
        return wasVisible;
    }
    if (!record->visible)
    {
        // Mapped where its record stands now.
        if (record->geometryDue)
        {
            record->geometryDue = false;
            ApplyGeometry(*record);
        }
        record->visible = true;
        // SDL waits for the display server's answer for good on a window
        // another program destroyed.
        if (Win32Reachable(*record))
            PlatformSdlShowWindow(record->sdl);
        // Asked for while hidden, the window manager shows it so as it maps
        // it; its answer is read once it has settled.
        if (Win32Reachable(*record))
            record->answerDue = true;
    }
    switch (command)
    {
    case SW_SHOWMINIMIZED:
    case SW_MINIMIZE:
        LetGoOfClip(*record);
        if (SDL_Window* sdl = Win32Reachable(*record))
            SDL_MinimizeWindow(sdl);
        Win32SetShowState(*record, SW_SHOWMINIMIZED);
        break;
    case SW_SHOWMAXIMIZED:
    {
        if (record->showState == SW_SHOWMAXIMIZED)
            break;
        // The frame lies outside the monitor's work area, the caption inside it.
        MONITORINFO info{};
        info.cbSize = kMonitorInfoSize;
        if (GetMonitorInfoA(MonitorFromWindow(window, MONITOR_DEFAULTTOPRIMARY), &info))
        {
            const RECT& work = info.rcWork;
            const LONG frame = InsetsOf(*record).left;
            record->rect = RECT{work.left - frame, work.top - frame, work.right + frame, work.bottom + frame};
        }
        LetGoOfClip(*record);
        if (SDL_Window* sdl = Win32Reachable(*record))
            SDL_MaximizeWindow(sdl);
        Win32SetShowState(*record, SW_SHOWMAXIMIZED);
        break;
    }
    case SW_SHOWNORMAL:
    case SW_RESTORE:
    case SW_SHOWDEFAULT:
        if (record->showState != SW_SHOWNORMAL)
        {
            // Restoring shows the window, and waits as showing does.
            LetGoOfClip(*record);
            if (Win32Reachable(*record))
                PlatformSdlRestoreWindow(record->sdl);
            record->rect = record->normalRect;
            Win32SetShowState(*record, SW_SHOWNORMAL);
            if (Win32Window* again = FindWin32Window(window))
                ApplyGeometry(*again);
        }
        break;
    default:
        break;
    }
    // Showing a top-level window normally activates it.
    if ((command == SW_SHOWNORMAL || command == SW_SHOW || command == SW_RESTORE || command == SW_SHOWDEFAULT ||
         command == SW_SHOWMAXIMIZED) &&
        FindWin32Window(window) && !GetParent(window))
        Win32Activate(window, WA_ACTIVE);
    return wasVisible;
}

BOOL UpdateWindow(HWND window)
{
    Win32Window* record = FindWin32Window(window);
    if (!record)
        return FALSE;
    if (record->hasSurface)
        Win32RefreshSurface(*record);
    return TRUE;
}

BOOL GetWindowPlacement(HWND window, WINDOWPLACEMENT* out)
{
    const Win32Window* record = FindWin32Window(window);
    if (!record || !out || out->length != kWindowPlacementSize)
    {
        SetLastError(record ? ERROR_INVALID_PARAMETER : ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    out->flags = 0;
    out->showCmd = static_cast<UINT>(record->showState);
    out->ptMinPosition = POINT{-1, -1};
    out->ptMaxPosition = POINT{-1, -1};
    out->rcNormalPosition = record->normalRect;
    return TRUE;
}

BOOL GetWindowRect(HWND window, RECT* out)
{
    const Win32Window* record = FindWin32Window(window);
    if (!record || !out)
        return FALSE;
    *out = record->rect;
    return TRUE;
}

BOOL GetClientRect(HWND window, RECT* out)
{
    const Win32Window* record = FindWin32Window(window);
    if (!record || !out)
        return FALSE;
    int width = 0;
    int height = 0;
    GetClientSize(*record, width, height);
    *out = RECT{0, 0, width, height};
    return TRUE;
}

namespace
{
// Moves point by the client origin of window, forward (+1) or back (-1).
BOOL OffsetByClientOrigin(HWND window, POINT* point, int direction)
{
    const Win32Window* record = FindWin32Window(window);
    if (!record || !point)
        return FALSE;
    POINT origin;
    GetClientOrigin(*record, origin);
    point->x += direction * origin.x;
    point->y += direction * origin.y;
    return TRUE;
}
} // namespace

BOOL ClientToScreen(HWND window, POINT* point)
{
    return OffsetByClientOrigin(window, point, 1);
}

BOOL ScreenToClient(HWND window, POINT* point)
{
    return OffsetByClientOrigin(window, point, -1);
}

BOOL AdjustWindowRect(RECT* rect, DWORD style, BOOL menu)
{
    return AdjustWindowRectEx(rect, style, menu, 0);
}

BOOL AdjustWindowRectEx(RECT* rect, DWORD style, BOOL menu, DWORD exStyle)
{
    if (!rect)
        return FALSE;
    const RECT insets = FrameInsets(style, exStyle, menu != FALSE);
    rect->left -= insets.left;
    rect->top -= insets.top;
    rect->right += insets.right;
    rect->bottom += insets.bottom;
    return TRUE;
}

HICON LoadIconA(HINSTANCE, LPCSTR)
{
    // The program carries no icon resources here.
    SetLastError(1814); // ERROR_RESOURCE_NAME_NOT_FOUND
    return nullptr;
}

HCURSOR LoadCursorA(HINSTANCE instance, LPCSTR name)
{
    // The system's arrow is the one cursor there is.
    if (instance || name != IDC_ARROW)
        return nullptr;
    static char arrow;
    return reinterpret_cast<HCURSOR>(&arrow);
}

// ---- Messages to a window ----

LRESULT SendMessageA(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    const Win32Window* record = FindWin32Window(window);
    if (!record || !record->procedure)
        return 0;
    return record->procedure(window, message, wParam, lParam);
}

LRESULT CallWindowProcA(WNDPROC procedure, HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    return procedure ? procedure(window, message, wParam, lParam) : 0;
}

LRESULT DefWindowProcA(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    Win32Window* record = FindWin32Window(window);
    if (!record)
        return 0;
    switch (message)
    {
    case WM_CLOSE:
        DestroyWindow(window);
        return 0;
    case WM_GETTEXTLENGTH:
        return static_cast<LRESULT>(record->title.size());
    case WM_GETTEXT:
    {
        char* buffer = reinterpret_cast<char*>(lParam);
        if (!buffer || wParam == 0)
            return 0;
        const size_t count = std::min(record->title.size(), static_cast<size_t>(wParam) - 1);
        memcpy(buffer, record->title.data(), count);
        buffer[count] = '\0';
        return static_cast<LRESULT>(count);
    }
    case WM_SETFONT:
        record->font = reinterpret_cast<HGDIOBJ>(wParam);
        return 0;
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
        if (wParam == static_cast<WPARAM>(VK_MENU))
        {
            // A held Alt repeats; only its first press starts a menu gesture.
            if (!(lParam & (LPARAM{1} << 30)))
                record->altAlone = true;
            return 0;
        }
        record->altAlone = false;
        if (message == WM_SYSKEYDOWN && wParam == 0x73) // Alt+F4
            SendMessageA(window, WM_SYSCOMMAND, SC_CLOSE, 0);
        return 0;
    case WM_KEYUP:
    case WM_SYSKEYUP:
        if ((wParam == static_cast<WPARAM>(VK_MENU) && record->altAlone) || wParam == static_cast<WPARAM>(VK_F10))
        {
            record->altAlone = false;
            SendMessageA(window, WM_SYSCOMMAND, SC_KEYMENU, 0);
        }
        return 0;
    case WM_SYSCOMMAND:
        if ((wParam & 0xFFF0) == SC_KEYMENU)
            EnterMenuMode(*record);
        else if ((wParam & 0xFFF0) == SC_CLOSE)
            SendMessageA(window, WM_CLOSE, 0, 0);
        return 0;
    default:
        return 0;
    }
}

// ---- Activation and focus ----

void Win32Activate(HWND topLevel, WPARAM state)
{
    Win32State& s = GetWin32State();
    if (s.active == topLevel)
        return;
    const HWND previous = s.active;
    if (previous)
        SendMessageA(previous, WM_ACTIVATE, WA_INACTIVE, reinterpret_cast<LPARAM>(topLevel));
    s.active = topLevel;
    if (!s.appActive)
    {
        s.appActive = true;
        Win32SendToTopLevel(WM_ACTIVATEAPP, TRUE, 0);
    }
    if (Win32TopLevel(s.focus) != topLevel)
        s.focus = topLevel;
    // Our DirectInput acquires foreground devices only for this window.
    SetFocusWindow(topLevel);
    SendMessageA(topLevel, WM_ACTIVATE, state, reinterpret_cast<LPARAM>(previous));
}

void Win32DeactivateApp()
{
    Win32State& s = GetWin32State();
    if (s.active)
    {
        const HWND previous = s.active;
        s.active = nullptr;
        SendMessageA(previous, WM_ACTIVATE, WA_INACTIVE, 0);
    }
    s.focus = nullptr;
    s.foreground = nullptr;
    SetFocusWindow(nullptr);
    if (!s.appActive)
        return;
    s.appActive = false;
    Win32SendToTopLevel(WM_ACTIVATEAPP, FALSE, 0);
}

void Win32SendToTopLevel(UINT message, WPARAM wParam, LPARAM lParam)
{
    // By handle, looked up anew after each send (a handler may create or
    // destroy windows) rather than from a copied list, so an activation asks
    // for no memory. Windows made meanwhile take larger handles and are left out.
    auto& windows = GetWin32State().windows;
    if (windows.empty())
        return;
    const HWND last = windows.rbegin()->first;
    for (auto it = windows.begin(); it != windows.end() && !windows.key_comp()(last, it->first);)
    {
        const HWND handle = it->first;
        if (!it->second->parent)
            SendMessageA(handle, message, wParam, lParam);
        it = windows.upper_bound(handle);
    }
}

HWND SetFocus(HWND window)
{
    Win32State& state = GetWin32State();
    const HWND previous = state.focus;
    if (!window)
    {
        state.focus = nullptr;
        return previous;
    }
    if (!FindWin32Window(window))
    {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return nullptr;
    }
    Win32Activate(Win32TopLevel(window), WA_ACTIVE);
    state.focus = window;
    return previous;
}

HWND GetFocus()
{
    return GetWin32State().focus;
}

HWND GetActiveWindow()
{
    return GetWin32State().active;
}

HWND GetForegroundWindow()
{
    return GetWin32State().foreground;
}

BOOL SetForegroundWindow(HWND window)
{
    Win32Window* record = FindWin32Window(Win32TopLevel(window));
    if (!record)
        return FALSE;
    if (SDL_Window* sdl = Win32Reachable(*record))
    {
        if (record->exStyle & WS_EX_NOACTIVATE)
            PlatformSdlRaiseWithoutFocus(sdl);
        else
            SDL_RaiseWindow(sdl);
    }
    GetWin32State().foreground = record->handle;
    Win32Activate(record->handle, WA_ACTIVE);
    return TRUE;
}

// ---- Menu mode ----

// A key or a click ends the keyboard's hold on the window menu; the key
// itself went to the menu.
bool Win32EndMenuMode()
{
    bool ended = false;
    std::vector<HWND> handles;
    for (const auto& entry : GetWin32State().windows)
    {
        if (entry.second->menuMode)
            handles.push_back(entry.first);
    }
    for (HWND handle : handles)
    {
        if (Win32Window* record = FindWin32Window(handle))
        {
            record->menuMode = false;
            SendMessageA(handle, WM_EXITMENULOOP, FALSE, 0);
            ended = true;
        }
    }
    return ended;
}
