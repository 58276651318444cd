#pragma once
// The platform window wrapper of the game window and the splash window. The
// engine only talks to this interface; the SDL program's window layer (and a
// later Win32 one) implements it. Deleting a window destroys the platform
// window. Main thread only.

class NWindow
{
public:
    virtual ~NWindow() = default;

    virtual void Show() = 0;
    virtual void Hide() = 0;
    // Above the other windows, without taking the keyboard focus; a window
    // drawn without the drawing device shows its picture again.
    virtual void Raise() = 0;
    virtual void SetSize(int width, int height) = 0;
    // The client area as the window system has it, which need not be the
    // size last asked for.
    virtual void GetSize(int& width, int& height) const = 0;
    virtual void SetPosition(int x, int y) = 0;
    virtual void GetPosition(int& x, int& y) const = 0;
    // The display the window stands on; negative when unknown.
    virtual int GetDisplayIndex() const = 0;
    // Borderless window covering its display (sized and placed over it by
    // the engine, where the window system does not do it itself), or a plain
    // window; false when the window system turned the request down. A window
    // system may also leave the window as it was, or give it another size,
    // without saying so: its size tells.
    virtual bool SetFullscreenDesktop(bool fullscreen) = 0;
    // Confines the mouse to the window, or frees it.
    virtual void SetGrab(bool grab) = 0;

    // What the window system's news means for the window, looked at once a
    // pump after the news is read. A window manager answers the program's
    // requests in its own time and in order: what the window shows answers
    // them only once it has handled every one (settled). The mode is to be
    // asked for anew when a window manager came, went or took another's
    // place, or refused the fullscreen asked of it (the window then covers
    // the display by its place). The desktop changed the window's mode (the
    // manager's fullscreen key, a pager, a tiling manager's command) with no
    // request of the program's waiting: the player chose fullscreen or a
    // window (desktopFullscreen) through it.
    struct Look
    {
        bool settled = true;
        bool askAnew = false;
        bool desktopChanged = false;
        bool desktopFullscreen = false;
    };
    virtual Look LookAtNews() { return Look{}; }
    // The client area's size as the display server shows it now, which the
    // picture is drawn for; GetSize where the window system has no other.
    virtual void GetShownSize(int& width, int& height) const { GetSize(width, height); }
    // The platform's own window (SDL_Window* in the SDL program).
    virtual void* GetNativeHandle() const = 0;
};
