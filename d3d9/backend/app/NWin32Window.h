#pragma once
// Every top-level window of the Direct3D build: it registers its window
// class when needed, turns the requested client rectangle into the window
// rectangle, creates and shows the window with the shared dialog font, and
// handles what the game's own window procedure passes on. Two are made: the
// game window and the splash window.
//
// A process-wide map from window handle to window, and four maps from a
// control's handle to its callbacks, let the default handling find the
// objects behind a message; they are emptied at exit. Deleting a window
// destroys the Win32 window. Main thread only.

#include "app/NSplashImage.h"
#include "app/NWindow.h"
#include "core/NString.h"
#include "d3d9/layer/win32/Win32.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

class NWin32Window;

// What a window is made from, filled by its creator.
struct NWindowDescription
{
    HINSTANCE instance = nullptr;
    int showCommand = SW_SHOWNORMAL;
    int x = 0;          // client area's top-left corner, screen coordinates
    int y = 0;
    int width = 0;      // client area
    int height = 0;
    std::string className;
    std::string title;  // empty by default
    DWORD style = 0;    // 0: WS_OVERLAPPEDWINDOW
    DWORD exStyle = 0;
    WNDPROC procedure = nullptr; // null: NWin32Window::HandleMessage
    HWND parent = nullptr;
    HMENU menu = nullptr; // also leaves room for a menu bar
};

using NWindowClickCallback = void (*)(NWin32Window* control);
using NWindowChangeCallback = void (*)(NWin32Window* control, const NString& text);
using NWindowSliderCallback = void (*)(NWin32Window* control, int position, int minimum, int maximum);

struct NWindowMaps
{
    std::map<HWND, NWin32Window*> windows;
    std::map<HWND, NWindowClickCallback> clicks;
    std::map<HWND, NWindowChangeCallback> changes;
    std::map<HWND, NWindowSliderCallback> sliders;
    std::map<HWND, std::vector<NWin32Window*>> tabs; // a tab control's pages
};
NWindowMaps& GetWindowMaps();

class NWin32Window : public NWindow
{
public:
    // Makes the object and, in order, its font, class, rectangles, window and
    // shown state. A failure leaves a null handle.
    static NWin32Window* Create(NWindowDescription description);
    ~NWin32Window() override;
    NWin32Window(const NWin32Window&) = delete;
    NWin32Window& operator=(const NWin32Window&) = delete;

    // Fills the description's defaults and makes the shared font once.
    virtual void CreateDefaultFont(NWindowDescription& description);
    // Registers the class unless the instance has it already.
    virtual void RegisterClass(const NWindowDescription& description);
    virtual void ComputeWindowRect(const NWindowDescription& description);
    virtual void FillClassDefaults(const NWindowDescription& description, WNDCLASSEXA& out);
    virtual void CreateWindowHandle(const NWindowDescription& description);
    virtual void Show(const NWindowDescription& description);
    virtual bool AllowsMenu() const { return true; }
    virtual bool HasMenu() const;

    // The window's text (its title).
    NString GetText() const;
    // The default handling of a window's messages: the control callbacks of
    // the maps, then DefWindowProcA.
    static LRESULT HandleMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

    HWND GetHandle() const { return mHandle; }
    HDC GetDeviceContext() const { return mDeviceContext; }
    const RECT& GetWindowRectangle() const { return mWindowRect; }
    const RECT& GetClientRectangle() const { return mClientRect; }

    // The engine's window interface.
    using NWindow::Show;
    void Show() override; // shown normally and brought to the foreground
    void Hide() override;
    void Raise() override;
    void SetSize(int width, int height) override;
    void GetSize(int& width, int& height) const override;
    void SetPosition(int x, int y) override;
    void GetPosition(int& x, int& y) const override;
    int GetDisplayIndex() const override;
    bool SetFullscreenDesktop(bool fullscreen) override;
    void SetGrab(bool grab) override;
    void* GetNativeHandle() const override { return mHandle; }
    // The window manager's answers as the window layer has read them; the
    // layer places its windows anew itself when a manager changes.
    Look LookAtNews() override;
    void GetShownSize(int& width, int& height) const override;

protected:
    NWin32Window() = default;

private:
    // Leaves the map, then destroys the Win32 window.
    void Destroy();

    RECT mWindowRect{};    // after adjustment, screen coordinates
    RECT mClientRect{};    // as requested
    HWND mHandle = nullptr;
    HDC mDeviceContext = nullptr;
};

// The client area of window in screen coordinates.
RECT ClientRectOnScreen(HWND window);

// The splash window of an image on a screen: a borderless tool window of
// the image's size, centred, whose close asks the program to end.
NWindowDescription DescribeSplashWindow(int screenWidth, int screenHeight, int imageWidth, int imageHeight);
// Shows the picture in a borderless tool window centred on the primary
// screen, drawn before the window shows so that its first frame is the
// picture; null when no stream source holds the file or it cannot be read.
NWin32Window* ShowSplashScreen(const char* fileName, NSplashImageReader reader);
