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

    // A window manager answers in its own time, in order, and one stopped a
    // while answers late every request it kept. Once a wait for its answer
    // ran out (a change of mode), what the window shows answers none of the
    // program's requests until the window manager has caught up with them:
    // whether the window waits so.
    virtual bool AwaitsWindowManager() const { return false; }
    // The window changed by itself: true when it is to wait for its window
    // manager to catch up (or go) before its mode is applied again; false
    // where the window system cannot tell when it has, the change then being
    // its answer.
    virtual bool AwaitWindowManager() { return false; }
    // Looked at once a pump, after the window system's news is read: true
    // once the window manager waited for (or one that took its place) has
    // caught up with every request, or is gone, what it said on the way read
    // as no answer; the window no longer waits then, and the program applies
    // its window mode anew.
    virtual bool WindowManagerCaughtUp() { return false; }
    // The platform's own window (SDL_Window* in the SDL program).
    virtual void* GetNativeHandle() const = 0;
};
