#pragma once
// What both programs' OpenGL device layers share of the drawing context on
// an SDL window beyond SDL itself.

#include <SDL.h>

// The drawing context, current on window, takes the window up as a new one,
// so that the window's back buffer has the size the window has now at the
// window system. A driver may read a window's size only as it presents or
// takes up another window (Mesa's software rasteriser on X11), never at a
// make-current of what is current already nor at a viewport: a frame drawn
// after the window was resized would be cut to its old size, or stand in a
// corner of it. Nothing when context is not current on window, or cannot be
// current without a window (OpenGL before 3.0), or off X11.
void PlatformSdlTakeUpWindowAnew(SDL_Window* window, SDL_GLContext context);
