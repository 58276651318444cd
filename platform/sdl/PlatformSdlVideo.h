#pragma once
// Starting SDL's video for a program that shows its window on the player's
// desktop, shared by both programs' window layers. Without a display server
// (no X11, no Wayland) SDL falls back on drivers that show nothing there
// ("offscreen", "dummy") or take over the console ("KMSDRM"); a game run on
// one unasked would run unseen. So such a driver is used only when
// SDL_VIDEODRIVER names it.

#include <cstdint>
#include <string>

struct SDL_Window;

// SDL_InitSubSystem of SDL_INIT_VIDEO and flags, with the window system's
// raw events asked for (NSdlKeyTimes reads its key times from them), and
// SDL's signal handlers left out when the program catches the requests to
// end it itself (PlatformCatchQuitSignals). On X11
// a request the display server refuses is said on stderr and the program
// goes on, where Xlib would end it. False, with SDL's video
// stopped again and the reason in error (naming the video subsystem, and the
// driver SDL_VIDEODRIVER asked for), when it cannot start or only a driver
// without a display server was found unasked.
bool PlatformStartSdlVideo(uint32_t flags, std::string& error);

// The video driver SDL runs on ("x11", "wayland", ...); empty before it starts.
std::string PlatformSdlVideoDriver();

// The client area of window as the display server has it. SDL answers with
// the size it asked for, which the window system may have refused: on X11
// without a window manager a fullscreen request changes nothing, while SDL
// reports the display's size. Elsewhere SDL's own answer.
void PlatformSdlWindowSize(SDL_Window* window, int& width, int& height);
