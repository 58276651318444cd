// The window wrapper: class registration, the window rectangle, the control
// callbacks of the default handling, and the splash window.

#include "d3d9/backend/app/NWin32Window.h"
#include "d3d9/layer/win32/Win32Layer.h"
#include "d3d9/layer/win32/Win32_Internal.h"
#include "data/NStreamMgr.h"
#include "tests/support/OwnDisplay.h"
#include "tests/support/TempFolder.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace
{
// These cases make windows through NWin32Window::Create and check them from two sides: through the
// wrapper, and through Win32 calls and the layer's own state. Describe fills a description that a
// case may alter before creating the window, and a unique_ptr in the case then owns it. The window
// maps and the layer are global, so TearDown resets both after each case. The callbacks are plain
// functions without a context argument, so the last case passes results and the tab selection
// through globals.
LRESULT OtherProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    return DefWindowProcA(window, message, wParam, lParam);
}

class NWin32WindowTest : public ::testing::Test
{
protected:
    // Runs once the case's locals are gone, so the wrappers have been deleted while the maps and
    // the layer they belong to still exist. The case that expects exactly one registered class
    // relies on nothing being left over from another.
    void TearDown() override
    {
        GetWindowMaps() = NWindowMaps();
        Win32ReleaseLayer();
    }

    // The rectangle is the client area, not the outer frame. SW_HIDE keeps windows hidden at
    // creation, so a window found visible later was shown by the code under test. Procedure,
    // parent, title and extended style keep the description's defaults.
    static NWindowDescription Describe(const char* className, int x, int y, int width, int height, DWORD style)
    {
        NWindowDescription description;
        description.instance = GetModuleHandleA(nullptr);
        description.showCommand = SW_HIDE;
        description.x = x;
        description.y = y;
        description.width = width;
        description.height = height;
        description.className = className;
        description.style = style;
        return description;
    }
};

TEST_F(NWin32WindowTest, TheFirstWindowOfAClassRegistersItWithTheDefaults)
{
    std::unique_ptr<NWin32Window> first(NWin32Window::Create(Describe("Wrapper Test", 0, 0, 100, 50, WS_CAPTION)));
    ASSERT_NE(first->GetHandle(), nullptr);
    WNDCLASSEXA record{};
    ASSERT_TRUE(GetClassInfoExA(GetModuleHandleA(nullptr), "Wrapper Test", &record));
    // Twelve fields of four bytes make 48, which holds with 32-bit pointers.
    EXPECT_EQ(record.cbSize, 48u);
    EXPECT_EQ(record.style, CS_HREDRAW | CS_VREDRAW);
    EXPECT_EQ(record.lpfnWndProc, &NWin32Window::HandleMessage);
    EXPECT_EQ(record.hIcon, nullptr);
    EXPECT_EQ(record.hIconSm, nullptr);
    EXPECT_NE(record.hCursor, nullptr);
    EXPECT_EQ(record.hbrBackground, GetSysColorBrush(COLOR_WINDOW));

    // A class already there stays as it was registered.
    NWindowDescription other = Describe("Wrapper Test", 0, 0, 10, 10, WS_POPUP);
    // The procedure differs from the registered one, so registering the class again would show in
    // lpfnWndProc below.
    other.procedure = &OtherProc;
    std::unique_ptr<NWin32Window> second(NWin32Window::Create(other));
    ASSERT_TRUE(GetClassInfoExA(GetModuleHandleA(nullptr), "Wrapper Test", &record));
    EXPECT_EQ(record.lpfnWndProc, &NWin32Window::HandleMessage);
    EXPECT_EQ(GetWin32State().classes.size(), 1u);
    EXPECT_EQ(GetWindowMaps().windows.size(), 2u);

    // Deleting a window takes it out of the map and destroys it.
    const HWND handle = second->GetHandle();
    second.reset();
    EXPECT_FALSE(IsWindow(handle));
    EXPECT_EQ(GetWindowMaps().windows.count(handle), 0u);
}

TEST_F(NWin32WindowTest, TheWindowRectangleIsTheClientAreaWithItsFrame)
{
    std::unique_ptr<NWin32Window> window(NWin32Window::Create(Describe("Wrapper Test", 10, 20, 100, 50, WS_CAPTION)));
    const RECT& client = window->GetClientRectangle();
    EXPECT_EQ(client.left, 10);
    EXPECT_EQ(client.right, 110);
    // The client area spans 10 to 110 across and 20 to 70 down. The frame adds 3 at the left,
    // right and bottom, giving 7, 113 and 73; border and caption together add 26 above, giving 20
    // - 26 = -6.
    const RECT& frame = window->GetWindowRectangle();
    EXPECT_EQ(frame.left, 7);
    EXPECT_EQ(frame.top, -6);
    EXPECT_EQ(frame.right, 113);
    EXPECT_EQ(frame.bottom, 73);
    RECT actual{};
    GetWindowRect(window->GetHandle(), &actual);
    EXPECT_EQ(actual.top, -6);
    EXPECT_EQ(actual.bottom, 73);
    int width = 0;
    int height = 0;
    // GetSize reports the client size; the outer frame measures 106 by 79.
    window->GetSize(width, height);
    EXPECT_EQ(width, 100);
    EXPECT_EQ(height, 50);
    EXPECT_FALSE(window->HasMenu());
}

TEST_F(NWin32WindowTest, TheSplashOf640By480SitsAt640And300On1920By1080)
{
    // The splash is centred: (1920 - 640) / 2 = 640 and (1080 - 480) / 2 = 300.
    const NWindowDescription splash = DescribeSplashWindow(1920, 1080, 640, 480);
    EXPECT_EQ(splash.x, 640);
    EXPECT_EQ(splash.y, 300);
    EXPECT_EQ(splash.width, 640);
    EXPECT_EQ(splash.height, 480);
    EXPECT_EQ(splash.className, "Splash Screen Window Class");
    EXPECT_EQ(splash.style, WS_POPUP);
    EXPECT_EQ(splash.exStyle, WS_EX_TOOLWINDOW | WS_EX_NOACTIVATE) << "it takes no keyboard focus";
    EXPECT_EQ(splash.showCommand, SW_SHOWNORMAL);
    // Without a frame the window rectangle is the client rectangle.
    RECT rect{splash.x, splash.y, splash.x + 640, splash.y + 480};
    AdjustWindowRectEx(&rect, splash.style, FALSE, splash.exStyle);
    EXPECT_EQ(rect.left, 640);
    EXPECT_EQ(rect.top, 300);
}

// Ignores the path and always succeeds, so the picture doesn't depend on what the file holds.
bool ReadTestImage(const char*, NSplashImage& out)
{
    // 5 x 2 pixels of 3 bytes: rows of 15 bytes, stored 16 apart.
    out.width = 5;
    out.height = 2;
    out.bytesPerPixel = 3;
    out.stride = 16;
    out.pixels.assign(32, 0);
    // Rows are stored bottom-up, so the second stored row, at offset 16, is the top one. Green is
    // the middle byte of a pixel, the same in RGB and BGR order.
    out.pixels[16 + 1] = 255; // top row, first pixel green
    return true;
}

// The splash of the test image, from a folder that holds a "splash.bmp".
std::unique_ptr<NWin32Window> ShowTestSplash()
{
    TempFolder folder;
    folder.WriteFile("splash.bmp", "BM");
    NStreamMgr::GetInstance()->AddDirectorySource(folder.Path().c_str());
    std::unique_ptr<NWin32Window> splash(ShowSplashScreen("splash.bmp", &ReadTestImage));
    // Dropping the manager here removes the source before the folder goes out of scope; the splash
    // stays up without either.
    NStreamMgr::DestroyInstance();
    return splash;
}

TEST_F(NWin32WindowTest, TheSplashShowsThePictureCentredOnTheScreen)
{
    // The reader would succeed, so the null result comes from the failed lookup of the file.
    EXPECT_EQ(ShowSplashScreen("splash.bmp", &ReadTestImage), nullptr); // no source holds it
    const std::unique_ptr<NWin32Window> splash = ShowTestSplash();
    ASSERT_NE(splash, nullptr);
    const HWND handle = splash->GetHandle();
    EXPECT_TRUE(FindWin32Window(handle)->visible);
    EXPECT_EQ(GetForegroundWindow(), handle);
    POINT origin{0, 0};
    ClientToScreen(handle, &origin);
    EXPECT_EQ(origin.x, (GetSystemMetrics(SM_CXSCREEN) - 5) / 2);
    EXPECT_EQ(origin.y, (GetSystemMetrics(SM_CYSCREEN) - 2) / 2);
    SDL_Surface* surface = SDL_GetWindowSurface(FindWin32Window(handle)->sdl);
    ASSERT_NE(surface, nullptr);
    // Zeroed because a surface pixel may have fewer than four bytes, and the copy fills only
    // those.
    Uint32 value = 0;
    memcpy(&value, surface->pixels, surface->format->BytesPerPixel);
    Uint8 r = 0;
    Uint8 g = 0;
    Uint8 b = 0;
    SDL_GetRGB(value, surface->format, &r, &g, &b);
    // Green in the top left corner shows the rows were flipped correctly; drawn upside down, this
    // pixel would be black.
    EXPECT_EQ(g, 255);
    EXPECT_EQ(r, 0);
    // The bitmap and its memory context were freed.
    for (const auto& entry : GetWin32State().gdi)
    {
        EXPECT_NE(entry.second->kind, Win32GdiObject::kBitmap);
        EXPECT_NE(entry.second->kind, Win32GdiObject::kMemoryDC);
    }
}

// While the game starts the splash is the window the player sees: closing it
// (Alt+F4 on it, the session's end) asks the program to end.
TEST_F(NWin32WindowTest, ClosingTheSplashAsksTheProgramToEnd)
{
    const std::unique_ptr<NWin32Window> splash = ShowTestSplash();
    ASSERT_NE(splash, nullptr);
    MSG message{};
    // Empties the queue of messages left from creating the window, so the list below holds only
    // what WM_CLOSE sets off.
    while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE))
        ASSERT_NE(message.message, WM_QUIT);
    PostMessageA(splash->GetHandle(), WM_CLOSE, 0, 0);
    std::vector<UINT> taken;
    // PeekMessageA returns true for WM_QUIT too, unlike GetMessageA, so the quit message is
    // recorded and the loop ends only on an empty queue.
    while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE))
    {
        taken.push_back(message.message);
        DispatchMessageA(&message);
    }
    EXPECT_EQ(taken, (std::vector<UINT>{WM_CLOSE, WM_QUIT}));
    // It stays until start-up ends.
    EXPECT_NE(FindWin32Window(splash->GetHandle()), nullptr);
}

int gClicks = 0;
std::string gChanged;
int gTabSelection = 0;

void CountClick(NWin32Window*)
{
    ++gClicks;
}

void RecordChange(NWin32Window*, const NString& text)
{
    gChanged = text.GetText();
}

// Answers the selection query from gTabSelection, so the case can pick a tab without a real tab
// control.
LRESULT TabControlProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == TCM_GETCURSEL)
        return gTabSelection;
    return DefWindowProcA(window, message, wParam, lParam);
}

TEST_F(NWin32WindowTest, TheDefaultHandlingRunsTheControlsCallbacks)
{
    std::unique_ptr<NWin32Window> parent(NWin32Window::Create(Describe("Wrapper Test", 0, 0, 100, 100, WS_CAPTION)));
    NWindowDescription controlDescription = Describe("Control Test", 0, 0, 10, 10, WS_CHILD);
    controlDescription.parent = parent->GetHandle();
    controlDescription.title = "typed";
    controlDescription.procedure = &TabControlProc;
    std::unique_ptr<NWin32Window> control(NWin32Window::Create(controlDescription));
    controlDescription.title = "";
    std::unique_ptr<NWin32Window> page0(NWin32Window::Create(controlDescription));
    std::unique_ptr<NWin32Window> page1(NWin32Window::Create(controlDescription));
    const HWND handle = control->GetHandle();
    NWindowMaps& maps = GetWindowMaps();
    // The maps are keyed by the control's handle, although the messages below go to its parent.
    maps.clicks[handle] = &CountClick;
    maps.changes[handle] = &RecordChange;
    maps.tabs[handle] = {page0.get(), page1.get()};

    const HWND target = parent->GetHandle();
    // The high word of wParam is the notification code: 0 is a button click, EN_CHANGE an edited
    // text. lParam names the control whose callback runs.
    NWin32Window::HandleMessage(target, WM_COMMAND, MAKEWPARAM(1, 0), reinterpret_cast<LPARAM>(handle));
    EXPECT_EQ(gClicks, 1);
    NWin32Window::HandleMessage(target, WM_COMMAND, MAKEWPARAM(1, EN_CHANGE), reinterpret_cast<LPARAM>(handle));
    EXPECT_EQ(gChanged, "typed");

    NMHDR header{handle, 1, TCN_SELCHANGE};
    // Set before the message is sent, since the handler asks the control for its selection while
    // handling it.
    gTabSelection = 1;
    NWin32Window::HandleMessage(target, WM_NOTIFY, 1, reinterpret_cast<LPARAM>(&header));
    EXPECT_FALSE(FindWin32Window(page0->GetHandle())->visible);
    EXPECT_TRUE(FindWin32Window(page1->GetHandle())->visible);
    // A selection one past the pages shows nothing and reads nothing past them.
    gTabSelection = 2;
    NWin32Window::HandleMessage(target, WM_NOTIFY, 1, reinterpret_cast<LPARAM>(&header));
    // Page 1 is still visible from the previous step; index 2 equals the page count and leaves it
    // shown.
    EXPECT_TRUE(FindWin32Window(page1->GetHandle())->visible);
}
} // namespace
