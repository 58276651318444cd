#pragma once
// Another program on the test's display that takes the clipboard and then
// never hands its text over, as a program that hangs does: whoever reads the
// clipboard meanwhile waits for it in vain. It lets go when it ends.

#include <X11/Xlib.h>

class SilentClipboardOwner
{
public:
    SilentClipboardOwner()
    {
        mDisplay = XOpenDisplay(nullptr);
        if (!mDisplay)
            return;
        const Window window = XCreateSimpleWindow(mDisplay, DefaultRootWindow(mDisplay), 0, 0, 1, 1, 0, 0, 0);
        const Atom clipboard = XInternAtom(mDisplay, "CLIPBOARD", False);
        XSetSelectionOwner(mDisplay, clipboard, window, CurrentTime);
        // A round trip: the server has made it the owner once this answers.
        mOwns = XGetSelectionOwner(mDisplay, clipboard) == window;
    }
    ~SilentClipboardOwner()
    {
        if (mDisplay)
            XCloseDisplay(mDisplay);
    }
    SilentClipboardOwner(const SilentClipboardOwner&) = delete;
    SilentClipboardOwner& operator=(const SilentClipboardOwner&) = delete;

    // Whether it holds the clipboard.
    bool Owns() const { return mOwns; }

private:
    Display* mDisplay = nullptr;
    bool mOwns = false;
};
