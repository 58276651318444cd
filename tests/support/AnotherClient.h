#pragma once
// What another program does to a window of the test's: destroys it from a
// connection of its own to the display server, as xdotool windowclose does.

#include <X11/Xlib.h>

// False when the display server cannot be reached.
inline bool DestroyFromAnotherClient(Window window)
{
    Display* other = XOpenDisplay(nullptr);
    if (!other)
        return false;
    XDestroyWindow(other, window);
    XSync(other, False);
    XCloseDisplay(other);
    return true;
}
