#pragma once
// The X11 side of an SDL window, for the SDL layer's own files only: the
// window and connection behind it, window properties, and the window manager
// as the display server names it. Main thread only, on SDL's connection.

#include "platform/sdl/PlatformSdlWindowState.h"

#include <SDL.h>
#include <SDL_syswm.h>
#if defined(SDL_VIDEO_DRIVER_X11)
#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <algorithm>
#include <cstdio>
#include <vector>

// SDL's connection and the X11 window of window; false off X11.
inline bool X11Of(SDL_Window* window, Display*& display, Window& handle)
{
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!window || !SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11)
        return false;
    display = info.info.x11.display;
    handle = info.info.x11.window;
    return true;
}

// The watched windows' side that the rest of the SDL layer reads, inside
// Xlib too (the error handler): whether handle is a watched window, noting it
// gone; whether any is gone; those not known gone; SDL's connection as the
// first watched window told it (null before).
bool X11NoteWindowGone(unsigned long handle);
bool X11AnyWindowGone();
std::vector<unsigned long> X11WindowsNotKnownGone();
Display* X11WatchedDisplay();
// Whether the manager of display (SDL's) lists the fullscreen state.
bool X11ManagerFullscreens(Display* display);
// The program destroys window (gone: another client did first): it is no
// longer watched, and news of its end is no close by another.
void X11EndWatch(SDL_Window* window, bool gone);

// The X11 event a raw window-system event (SDL_SYSWMEVENT) carries; null for
// any other event.
inline const XEvent* RawX11Event(const SDL_Event& event)
{
    if (event.type != SDL_SYSWMEVENT || !event.syswm.msg || event.syswm.msg->subsystem != SDL_SYSWM_X11)
        return nullptr;
    return &event.syswm.msg->msg.x11.event;
}

// While one stands, a request on display the server refuses is no news: the
// requests then ask about another client's windows (a window manager's frame
// or the window it names itself by), which go when it does, their ids soon
// another window's. Main thread only.
class NAskingAboutOthers
{
public:
    explicit NAskingAboutOthers(Display* display);
    ~NAskingAboutOthers();
    NAskingAboutOthers(const NAskingAboutOthers&) = delete;
    NAskingAboutOthers& operator=(const NAskingAboutOthers&) = delete;

private:
    Display* mBefore;
};

// Reads up to length 32-bit items of owner's property of type, handing
// read their count and themselves (as longs, as Xlib gives them); false when
// owner has no such property.
template <typename Read>
bool ReadProperty(Display* display, Window owner, Atom property, Atom type, long length, Read read)
{
    Atom found = None;
    int format = 0;
    unsigned long count = 0;
    unsigned long after = 0;
    unsigned char* data = nullptr;
    const bool has = XGetWindowProperty(display, owner, property, 0, length, False, type, &found, &format, &count,
                                        &after, &data) == Success &&
                     found == type && format == 32;
    if (has)
        read(count, reinterpret_cast<const unsigned long*>(data));
    if (data)
        XFree(data);
    return has;
}

// The window a property of type WINDOW on owner names; 0 without one.
inline Window WindowProperty(Display* display, Window owner, Atom property)
{
    Window named = 0;
    ReadProperty(display, owner, property, XA_WINDOW, 1, [&named](unsigned long count, const unsigned long* items) {
        named = count == 1 ? items[0] : 0;
    });
    return named;
}

inline bool ListsAtom(Display* display, Window owner, Atom property, Atom wanted)
{
    bool listed = false;
    ReadProperty(display, owner, property, XA_ATOM, 4096, [&](unsigned long count, const unsigned long* atoms) {
        listed = std::find(atoms, atoms + count, wanted) != atoms + count;
    });
    return listed;
}

// The window an EWMH window manager names itself by on the root window
// (_NET_SUPPORTING_WM_CHECK), which names itself too: a name left by one
// that ended names nothing. 0 without one.
inline Window ManagerWindow(Display* display)
{
    const Atom check = XInternAtom(display, "_NET_SUPPORTING_WM_CHECK", False);
    const Window manager = WindowProperty(display, DefaultRootWindow(display), check);
    if (manager == 0)
        return 0;
    const NAskingAboutOthers others(display);
    return WindowProperty(display, manager, check) == manager ? manager : 0;
}

// Who manages display's windows: the owner of the screen's WM_Sn selection,
// which a window manager takes first as it sets itself up (one taking
// another's place too), and the window an EWMH one names itself by once it
// handles the windows' requests (ManagerWindow).
inline NManagerIdentity ManagerOf(Display* display)
{
    char name[16];
    snprintf(name, sizeof name, "WM_S%d", DefaultScreen(display));
    return {XGetSelectionOwner(display, XInternAtom(display, name, False)), ManagerWindow(display)};
}
#endif
