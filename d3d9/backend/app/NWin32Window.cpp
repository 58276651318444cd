/*
 * Makes native windows in fixed steps, keeps them in process-wide maps keyed by handle, and routes
 * control notifications to the callbacks stored there. Creation fills in defaults, registers the
 * class, works out the outer rectangle, makes the handle and shows it, each step relying on those
 * before. HandleMessage then finds a control's object and callback by its handle, or switches tab
 * pages. The engine's window interface works in client sizes and client positions, adding the
 * frame where Windows wants outer ones. The splash window goes through the same creation steps,
 * hidden until its picture is drawn.
 */
#include "d3d9/backend/app/NWin32Window.h"

#include "app/NBaseGame.h"
#include "d3d9/backend/app/ShellLog.h"
#include "d3d9/layer/win32/Win32Layer.h"
#include "platform/sdl/PlatformSdlVideo.h"

#include <algorithm>
#include <cstring>

namespace
{
// Emptied by the exit-time destructors, after the windows are gone.
NWindowMaps gWindowMaps;

// The system's message font, read and made once, never deleted.
NONCLIENTMETRICSA gNonClientMetrics{};
// Set after the first request whatever its outcome, so the system is asked once only.
bool gMetricsRead = false;
HFONT gDialogFont = nullptr;

// Looks without adding: the maps' operator[] would make an empty entry for an unknown handle, so
// callers test here before they index.
template <typename Map>
bool Holds(const Map& map, HWND handle)
{
    return map.find(handle) != map.end();
}

// Shows the page of the selected tab and hides its siblings. Pages are matched to tabs by
// position: with three pages and selection 1, the second is shown and the other two are hidden.
void ShowTabPage(HWND tabControl)
{
    const auto pages = gWindowMaps.tabs.find(tabControl);
    if (pages == gWindowMaps.tabs.end())
        return;
    const LRESULT selected = SendMessageA(tabControl, TCM_GETCURSEL, 0, 0);
    // No selection (-1) or one past the pages shows nothing.
    if (selected < 0 || static_cast<size_t>(selected) >= pages->second.size())
        return;
    for (size_t i = 0; i < pages->second.size(); ++i)
    {
        // An empty slot is skipped but still counts, so the pages after it keep matching their
        // tabs.
        if (NWin32Window* page = pages->second[i])
            ShowWindow(page->GetHandle(), i == static_cast<size_t>(selected) ? SW_SHOW : SW_HIDE);
    }
}
} // namespace

// Hands out the maps themselves, not a copy, so an entry added by a caller is the one
// HandleMessage finds.
NWindowMaps& GetWindowMaps()
{
    return gWindowMaps;
}

// The description is taken by value because the first step fills in its missing procedure and
// style, which the later steps read; the caller's own copy is not changed. The object comes from
// new, and deleting it destroys the window.
NWin32Window* NWin32Window::Create(NWindowDescription description)
{
    auto* window = new NWin32Window();
    window->CreateDefaultFont(description);
    window->RegisterClass(description);
    window->ComputeWindowRect(description);
    window->CreateWindowHandle(description);
    window->Show(description);
    return window;
}

NWin32Window::~NWin32Window()
{
    Destroy();
}

// Besides the font, this settles the defaults of the description, so it must run before the class
// is registered and the frame is measured. A null procedure becomes HandleMessage and a style of 0
// becomes an ordinary overlapped window.
void NWin32Window::CreateDefaultFont(NWindowDescription& description)
{
    if (!gMetricsRead)
    {
        gNonClientMetrics.cbSize = kNonClientMetricsSize;
        SystemParametersInfoA(SPI_GETNONCLIENTMETRICS, kNonClientMetricsSize, &gNonClientMetrics, 0);
        gMetricsRead = true;
    }
    if (!gDialogFont)
        gDialogFont = CreateFontIndirectA(&gNonClientMetrics.lfMessageFont);
    if (!description.procedure)
        description.procedure = &NWin32Window::HandleMessage;
    if (description.style == 0)
        description.style = WS_OVERLAPPEDWINDOW;
}

void NWin32Window::RegisterClass(const NWindowDescription& description)
{
    ShellLog("GetClassInfoEx");
    ShellLog("hInstance = %d", static_cast<int>(reinterpret_cast<uintptr_t>(description.instance)));
    ShellLog("className = %s", description.className.c_str());
    WNDCLASSEXA record{};
    record.cbSize = kWndClassExSize;
    // A class already registered under this name is used as it is, so a second window of the same
    // class keeps the first one's procedure, cursor and background whatever its description says.
    if (GetClassInfoExA(description.instance, description.className.c_str(), &record))
        return;
    FillClassDefaults(description, record);
    ShellLog("Registering class");
    RegisterClassExA(&record);
}

void NWin32Window::FillClassDefaults(const NWindowDescription& description, WNDCLASSEXA& out)
{
    out = WNDCLASSEXA{};
    out.cbSize = kWndClassExSize;
    out.style = CS_HREDRAW | CS_VREDRAW;
    out.lpfnWndProc = description.procedure;
    out.hInstance = description.instance;
    out.hCursor = LoadCursorA(nullptr, IDC_ARROW);
    out.hbrBackground = GetSysColorBrush(COLOR_WINDOW);
    // This points into the description's own string, so the description must outlive the use of
    // the record.
    out.lpszClassName = description.className.c_str();
}

// x, y, width and height describe the client area; the frame is added around it. A client area at
// (100, 100) of 640x480 runs to (740, 580), and the window rectangle reaches beyond that by the
// borders and caption. The menu's height counts only when the window allows a menu and has one.
void NWin32Window::ComputeWindowRect(const NWindowDescription& description)
{
    mClientRect = RECT{description.x, description.y, description.x + description.width,
                       description.y + description.height};
    mWindowRect = mClientRect;
    AdjustWindowRectEx(&mWindowRect, description.style, AllowsMenu() && description.menu, description.exStyle);
    ShellLog("Window dimensions:");
    ShellLog("    Left: %d", mWindowRect.left);
    ShellLog("    Right: %d", mWindowRect.right);
    ShellLog("    Top: %d", mWindowRect.top);
    ShellLog("    Bottom: %d", mWindowRect.bottom);
    ShellLog("    Width: %d", mWindowRect.right - mWindowRect.left);
    ShellLog("    Height: %d", mWindowRect.bottom - mWindowRect.top);
}

void NWin32Window::CreateWindowHandle(const NWindowDescription& description)
{
    ShellLog("CreateWindowEx");
    // Windows wants the outer position and size, hence the rectangle with the frame and not the
    // description's numbers.
    mHandle = CreateWindowExA(description.exStyle, description.className.c_str(), description.title.c_str(),
                              description.style, mWindowRect.left, mWindowRect.top,
                              mWindowRect.right - mWindowRect.left, mWindowRect.bottom - mWindowRect.top,
                              description.parent, description.menu, description.instance, nullptr);
}

void NWin32Window::Show(const NWindowDescription& description)
{
    ShellLog("GetDC");
    mDeviceContext = GetDC(mHandle);
    ShellLog("SendMessage (set font)");
    SendMessageA(mHandle, WM_SETFONT, reinterpret_cast<WPARAM>(gDialogFont), TRUE);
    ShellLog("ShowWindow(%d, %d)", static_cast<int>(reinterpret_cast<uintptr_t>(mHandle)),
             description.showCommand);
    ShowWindow(mHandle, description.showCommand);
    ShellLog("UpdateWindow");
    UpdateWindow(mHandle);
    // Until this line HandleMessage finds no object for the handle, so notifications sent by the
    // window while it is being made and shown reach no click, change or slider callback.
    gWindowMaps.windows[mHandle] = this;
}

bool NWin32Window::HasMenu() const
{
    return AllowsMenu() && mHandle && GetMenu(mHandle);
}

void NWin32Window::Destroy()
{
    const auto it = gWindowMaps.windows.find(mHandle);
    // The entry goes before the window does, so messages sent during the destruction no longer
    // find this object. It is left alone if the handle now belongs to another object.
    if (it != gWindowMaps.windows.end() && it->second == this)
        gWindowMaps.windows.erase(it);
    DestroyWindow(mHandle);
    // Cleared so that a later call, such as the destructor's after an explicit Destroy, cannot
    // name a handle the system has since given to another window.
    mHandle = nullptr;
}

NString NWin32Window::GetText() const
{
    const LRESULT length = SendMessageA(mHandle, WM_GETTEXTLENGTH, 0, 0);
    if (length <= 0)
        return NString();
    // One byte more than the text, for the terminator that WM_GETTEXT writes: "abc" reports length
    // 3, gets a buffer of 4 and copies 3.
    std::vector<char> buffer(static_cast<size_t>(length) + 1, '\0');
    const LRESULT copied = SendMessageA(mHandle, WM_GETTEXT, buffer.size(), reinterpret_cast<LPARAM>(buffer.data()));
    // The reported length may exceed what is really copied, so the copied count decides, held
    // between 0 and the length first reported.
    return NString::FromOutsideText(buffer.data(), static_cast<int>(std::clamp<LRESULT>(copied, 0, length)));
}

// Controls report to their parent, so window is the parent here, and the control is named by the
// notification header or by lParam. Callbacks run only for handles found in the maps, and every
// message then goes on to DefWindowProcA.
LRESULT NWin32Window::HandleMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_NOTIFY && lParam)
    {
        const NMHDR& header = *reinterpret_cast<const NMHDR*>(lParam);
        if (header.code == TCN_SELCHANGE)
        {
            ShowTabPage(header.hwndFrom);
        }
        else if (header.code == NM_RELEASEDCAPTURE && Holds(gWindowMaps.sliders, header.hwndFrom) &&
                 Holds(gWindowMaps.windows, header.hwndFrom))
        {
            // The slider is heard when the mouse lets go of it, not at each step of the drag. Its
            // range is read at the same moment, so the callback can scale the position without
            // keeping the limits itself.
            const int position = static_cast<int>(SendMessageA(header.hwndFrom, TBM_GETPOS, 0, 0));
            const int minimum = static_cast<int>(SendMessageA(header.hwndFrom, TBM_GETRANGEMIN, 0, 0));
            const int maximum = static_cast<int>(SendMessageA(header.hwndFrom, TBM_GETRANGEMAX, 0, 0));
            gWindowMaps.sliders[header.hwndFrom](gWindowMaps.windows[header.hwndFrom], position, minimum, maximum);
        }
    }
    else if (message == WM_COMMAND)
    {
        // Commands from menus and accelerators carry a null lParam and so name no control.
        const HWND control = reinterpret_cast<HWND>(lParam);
        const WORD code = HIWORD(wParam);
        if (Holds(gWindowMaps.windows, control))
        {
            NWin32Window* source = gWindowMaps.windows[control];
            // Code 0 is a button's click. An edit control reports EN_CHANGE after its text has
            // changed, so the text read for the callback is already the new one.
            if (code == 0 && Holds(gWindowMaps.clicks, control))
                gWindowMaps.clicks[control](source);
            else if (code == EN_CHANGE && Holds(gWindowMaps.changes, control))
                gWindowMaps.changes[control](source, source->GetText());
        }
    }
    return DefWindowProcA(window, message, wParam, lParam);
}

// ---- The engine's window interface ----

void NWin32Window::Show()
{
    ShowWindow(mHandle, SW_SHOWNORMAL);
    SetForegroundWindow(mHandle);
}

void NWin32Window::Hide()
{
    ShowWindow(mHandle, SW_HIDE);
}

void NWin32Window::Raise()
{
    // Only the stacking order changes: the three flags keep the place, the size and the present
    // activation, so raising a window takes no focus from another.
    SetWindowPos(mHandle, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
}

void NWin32Window::SetSize(int width, int height)
{
    // The client area takes the size; the window keeps its top-left corner.
    RECT rect{0, 0, width, height};
    // The rectangle starts at (0, 0), so the frame pushes left and top below zero and the
    // differences give the outer size. With 8 pixel borders and a top of 31, 800x600 becomes (-8,
    // -31) to (808, 608), which is 816x639.
    AdjustWindowRect(&rect, static_cast<DWORD>(GetWindowLongA(mHandle, GWL_STYLE)), FALSE);
    RECT current{};
    GetWindowRect(mHandle, &current);
    MoveWindow(mHandle, current.left, current.top, rect.right - rect.left, rect.bottom - rect.top, TRUE);
}

void NWin32Window::GetSize(int& width, int& height) const
{
    RECT client{};
    GetClientRect(mHandle, &client);
    // A client rectangle always starts at (0, 0), so its right and bottom are the size.
    width = client.right;
    height = client.bottom;
}

void NWin32Window::SetPosition(int x, int y)
{
    // x and y place the client area, as the engine asks for it.
    RECT client{};
    GetClientRect(mHandle, &client);
    RECT rect{x, y, x + client.right, y + client.bottom};
    // With a frame of 8 on the left and 31 on top, a request for (100, 100) moves the window's
    // corner to (92, 69). GetPosition then answers (100, 100), as it too reports the client area's
    // corner.
    AdjustWindowRect(&rect, static_cast<DWORD>(GetWindowLongA(mHandle, GWL_STYLE)), FALSE);
    MoveWindow(mHandle, rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top, TRUE);
}

void NWin32Window::GetPosition(int& x, int& y) const
{
    POINT origin{0, 0};
    ClientToScreen(mHandle, &origin);
    x = origin.x;
    y = origin.y;
}

// The index is the monitor handle's number less one: handle 1 is display 0. A null handle gives
// -1.
int NWin32Window::GetDisplayIndex() const
{
    const HMONITOR monitor = MonitorFromWindow(mHandle, MONITOR_DEFAULTTOPRIMARY);
    return monitor ? static_cast<int>(reinterpret_cast<uintptr_t>(monitor)) - 1 : -1;
}

// Changes the style alone; size and position are left to the caller.
bool NWin32Window::SetFullscreenDesktop(bool fullscreen)
{
    const DWORD style = fullscreen ? WS_POPUP | WS_SYSMENU : WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | WS_MINIMIZEBOX;
    // Cleared first because a successful call need not reset the error: an old code left by some
    // earlier call would make a previous style of zero look like a failure.
    SetLastError(0);
    // Zero is also the answer for a window whose style was zero before.
    return SetWindowLongA(mHandle, GWL_STYLE, static_cast<LONG>(style)) != 0 || GetLastError() == 0;
}

NWindow::Look NWin32Window::LookAtNews()
{
    Look look;
    look.settled = Win32HasSettled(mHandle);
    look.desktopChanged = Win32TakeDesktopMode(mHandle, look.desktopFullscreen);
    return look;
}

// The size comes from the SDL window behind the handle, not from the client rectangle. It is 0x0
// when there is no such window.
void NWin32Window::GetShownSize(int& width, int& height) const
{
    width = 0;
    height = 0;
    if (SDL_Window* shown = Win32GetSdlWindow(mHandle))
        PlatformSdlWindowSize(shown, width, height);
}

void NWin32Window::SetGrab(bool grab)
{
    if (!grab)
    {
        ClipCursor(nullptr);
        return;
    }
    // The clip is a screen rectangle taken at this moment. It does not follow the window, so a
    // grab must be set again after a move or a resize.
    const RECT clip = ClientRectOnScreen(mHandle);
    ClipCursor(&clip);
}

// GetClientRect answers in the window's own coordinates, so both corners are converted: a 1280x720
// client area whose corner is at (200, 150) gives (200, 150) to (1480, 870).
RECT ClientRectOnScreen(HWND window)
{
    RECT client{};
    GetClientRect(window, &client);
    POINT topLeft{0, 0};
    POINT bottomRight{client.right, client.bottom};
    ClientToScreen(window, &topLeft);
    ClientToScreen(window, &bottomRight);
    return RECT{topLeft.x, topLeft.y, bottomRight.x, bottomRight.y};
}

// ---- Splash window ----

namespace
{
// Closing the splash window (Alt+F4 on it, the session's end) asks the program
// to end, as closing the game window does: while the game starts it is the
// one window the player sees.
LRESULT SplashProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    // Answered here and not passed on, because the default handling of WM_CLOSE would destroy the
    // window while its object still holds the handle.
    if (message == WM_CLOSE)
    {
        if (NBaseGame* game = NBaseGame::GetInstance())
            game->NoteEndCause("the splash window's close request");
        PostQuitMessage(0);
        return 0;
    }
    return NWin32Window::HandleMessage(window, message, wParam, lParam);
}
} // namespace

// Centres the picture on the screen: 600x400 on 1920x1080 gives x = 660 and y = 340. A picture
// larger than the screen gets a negative position and hangs over evenly on both sides. WS_POPUP
// has no frame, so the client area is the whole window.
NWindowDescription DescribeSplashWindow(int screenWidth, int screenHeight, int imageWidth, int imageHeight)
{
    NWindowDescription description;
    description.instance = GetModuleHandleA(nullptr);
    description.showCommand = SW_SHOWNORMAL;
    description.x = (screenWidth - imageWidth) / 2;
    description.y = (screenHeight - imageHeight) / 2;
    description.width = imageWidth;
    description.height = imageHeight;
    description.className = "Splash Screen Window Class";
    description.style = WS_POPUP;
    // It takes no keyboard focus: raised above the game window, it leaves
    // the focus there.
    description.exStyle = WS_EX_TOOLWINDOW | WS_EX_NOACTIVATE;
    description.procedure = &SplashProcedure;
    return description;
}

// Returns null, with no window made, when the picture cannot be read or the bitmap cannot be
// created; otherwise the caller receives the window.
NWin32Window* ShowSplashScreen(const char* fileName, NSplashImageReader reader)
{
    NSplashImage image;
    if (!LoadSplashImage(reader, fileName, image))
        return nullptr;

    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = image.width;
    info.bmiHeader.biHeight = image.height; // bottom-up, as the file keeps its rows
    info.bmiHeader.biPlanes = 1;
    // 3 bytes a pixel make a 24-bit bitmap, 4 bytes a 32-bit one.
    info.bmiHeader.biBitCount = static_cast<WORD>(8 * image.bytesPerPixel);
    info.bmiHeader.biCompression = BI_RGB;
    HDC memory = CreateCompatibleDC(nullptr);
    void* bits = nullptr;
    HBITMAP bitmap = CreateDIBSection(memory, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    if (!bitmap || !bits)
    {
        DeleteDC(memory);
        return nullptr;
    }
    // Row by row: the picture's rows and the bitmap's may be padded apart.
    const size_t rowBytes = static_cast<size_t>(image.width) * static_cast<size_t>(image.bytesPerPixel);
    // Bitmap rows are padded to a multiple of 4 bytes: 101 pixels of 3 bytes are 303 bytes and
    // take 304, while 300 bytes stay 300. Only rowBytes are copied, so the padding of either side
    // is never carried over.
    const size_t dibStride = (rowBytes + 3) & ~size_t{3};
    for (int32_t row = 0; row < image.height; ++row)
        memcpy(static_cast<uint8_t*>(bits) + row * dibStride, image.pixels.data() + static_cast<size_t>(row) * image.stride,
               rowBytes);

    NWindowDescription description =
        DescribeSplashWindow(GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN), image.width, image.height);
    // Made hidden and drawn, then shown with what it shows: never blank.
    const int showCommand = description.showCommand;
    // The wanted show command is kept aside above, because Create shows the window with whatever
    // the description holds.
    description.showCommand = SW_HIDE;
    NWin32Window* window = NWin32Window::Create(description);

    const HGDIOBJ previous = SelectObject(memory, bitmap);
    BitBlt(window->GetDeviceContext(), 0, 0, image.width, image.height, memory, 0, 0, SRCCOPY);
    ShowWindow(window->GetHandle(), showCommand);
    UpdateWindow(window->GetHandle());
    SetForegroundWindow(window->GetHandle());
    // The bitmap must be out of the device context before it is deleted, since GDI does not delete
    // a bitmap that is still selected.
    SelectObject(memory, previous);
    DeleteObject(bitmap);
    DeleteDC(memory);
    return window;
}
