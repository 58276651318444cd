#pragma once
// Finding a program's windows on the display, as the display server names
// them: for the end-to-end tests, and for the test builds of the programs,
// which ask on a connection of their own.

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <cstring>
#include <sys/types.h>

namespace e2e
{
// The process that made a window, as it announced itself; -1 when unknown.
inline long WindowPid(Display* display, Window window)
{
    const Atom pidAtom = XInternAtom(display, "_NET_WM_PID", True);
    if (pidAtom == None)
        return -1;
    Atom type = None;
    int format = 0;
    unsigned long count = 0;
    unsigned long after = 0;
    unsigned char* data = nullptr;
    long pid = -1;
    if (XGetWindowProperty(display, window, pidAtom, 0, 1, False, XA_CARDINAL, &type, &format, &count, &after,
                           &data) == Success &&
        data && format == 32 && count == 1)
        pid = *reinterpret_cast<long*>(data);
    if (data)
        XFree(data);
    return pid;
}

// The first window at or below window, depth first, that match answers true
// for; 0 when there is none.
template <class Match>
Window FindWindowWhere(Display* display, Window window, Match match)
{
    if (match(window))
        return window;
    Window root = 0;
    Window parent = 0;
    Window* children = nullptr;
    unsigned int count = 0;
    Window found = 0;
    if (XQueryTree(display, window, &root, &parent, &children, &count))
    {
        for (unsigned int i = 0; i < count && found == 0; ++i)
            found = FindWindowWhere(display, children[i], match);
        if (children)
            XFree(children);
    }
    return found;
}

// Whether the window is titled title.
inline bool HasTitle(Display* display, Window window, const char* title)
{
    char* name = nullptr;
    const bool titled = XFetchName(display, window, &name) && name && strcmp(name, title) == 0;
    if (name)
        XFree(name);
    return titled;
}

// The window titled title that process pid made. Other programs may share the
// display (tests run side by side), so the title alone is not enough.
inline Window FindWindowOf(Display* display, Window window, const char* title, pid_t pid)
{
    return FindWindowWhere(display, window, [&](Window candidate) {
        return HasTitle(display, candidate, title) && WindowPid(display, candidate) == pid;
    });
}
} // namespace e2e
