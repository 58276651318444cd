#include "platform/sdl/PlatformSdlGL.h"

#include "platform/sdl/PlatformSdlX11.h"

#if defined(SDL_VIDEO_DRIVER_X11)
#include <GL/gl.h>
#include <GL/glx.h>

#include <cstdlib>
#endif

void PlatformSdlTakeUpWindowAnew(SDL_Window* window, SDL_GLContext context)
{
#if defined(SDL_VIDEO_DRIVER_X11)
    Display* display = nullptr;
    Window handle = 0;
    if (!context || !X11Of(window, display, handle))
        return;
    const GLXContext current = glXGetCurrentContext();
    Display* drawing = glXGetCurrentDisplay();
    if (current != static_cast<GLXContext>(context) || !drawing || glXGetCurrentDrawable() != handle)
        return;
    // Only a context of OpenGL 3.0 on may be current on no drawable.
    const char* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
    if (!version || std::atoi(version) < 3)
        return;
    // Off the window, then on it again: GLX takes a make-current of what is
    // current already for nothing.
    if (glXMakeCurrent(drawing, None, current))
        glXMakeCurrent(drawing, handle, current);
#else
    (void)window;
    (void)context;
#endif
}
