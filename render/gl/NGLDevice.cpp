#include "render/gl/NGLDevice.h"

#include "app/NWindow.h"
#include "core/NCoreApp.h"
#include "core/NLog.h"

#include <GL/glew.h>
#include <SDL.h>

namespace
{
void LogDeviceLine(const char* text)
{
    if (NCoreApp::ShouldLog())
        NLog::GetInstance()->Write(text);
}
} // namespace

NGLDevice::~NGLDevice()
{
    Shutdown();
}

bool NGLDevice::Init(NWindow* window, int width, int height)
{
    if (!window)
        return false;
    mWindow = window;
    SDL_Window* sdlWindow = static_cast<SDL_Window*>(window->GetNativeHandle());
    // No profile is requested: the device needs the compatibility profile.
    mContext = SDL_GL_CreateContext(sdlWindow);
    if (!mContext)
    {
        LogDeviceLine("OpenGL context creation failed");
        mWindow = nullptr;
        return false;
    }
    SDL_GL_MakeCurrent(sdlWindow, static_cast<SDL_GLContext>(mContext));
    glewExperimental = GL_TRUE;
    glewInit();
    mHasArbFramebuffer = GLEW_ARB_framebuffer_object != 0;
    mHasExtFramebuffer = GLEW_EXT_framebuffer_object != 0;
    LogDeviceLine("setParams");
    LogDeviceLine("setDefaultState");
    // The size first: the default state's viewport and scissor box use it.
    mBackBufferWidth = width;
    mBackBufferHeight = height;
    SetDefaultState();
    LogDeviceLine("init succeeded");
    mInitialised = true;
    return true;
}

void NGLDevice::SetDefaultState()
{
    glFrontFace(GL_CCW);
    glCullFace(GL_BACK);
    glEnable(GL_CULL_FACE);
    glDepthMask(GL_TRUE);
    glEnable(GL_DEPTH_TEST);
    glEnable(GL_SCISSOR_TEST);
    // Tightly packed texture rows of any width are read and written as they are.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glViewport(0, 0, mBackBufferWidth, mBackBufferHeight);
    glScissor(0, 0, mBackBufferWidth, mBackBufferHeight);
}

void NGLDevice::Shutdown()
{
    if (!mContext)
        return;
    SDL_GL_MakeCurrent(nullptr, nullptr);
    SDL_GL_DeleteContext(static_cast<SDL_GLContext>(mContext));
    mContext = nullptr;
    mWindow = nullptr;
    mInitialised = false;
}

void NGLDevice::Reset(NWindow* window, int width, int height)
{
    mWindow = window;
    if (!mDeviceLost)
    {
        for (Callback callback : mPreReset)
            callback();
    }
    mDeviceLost = false;
    mBackBufferWidth = width;
    mBackBufferHeight = height;
    SetDefaultState();
    for (Callback callback : mPostReset)
        callback();
}

void NGLDevice::Clear(bool clearColor, bool clearDepth, const uint8_t rgba[4], float depth)
{
    GLbitfield mask = 0;
    if (clearColor)
        mask |= GL_COLOR_BUFFER_BIT;
    if (clearDepth)
        mask |= GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT;
    const float scale = 0.003921568859368563f;
    GLboolean colorMask[4];
    GLboolean depthMask = GL_TRUE;
    GLint stencilMask = 0;
    glGetBooleanv(GL_COLOR_WRITEMASK, colorMask);
    glGetBooleanv(GL_DEPTH_WRITEMASK, &depthMask);
    glGetIntegerv(GL_STENCIL_WRITEMASK, &stencilMask);
    glDepthMask(GL_TRUE);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glClearColor(rgba[0] * scale, rgba[1] * scale, rgba[2] * scale, rgba[3] * scale);
    glClearDepth(depth);
    glClearStencil(0);
    glClear(mask);
    glDepthMask(depthMask);
    glColorMask(colorMask[0], colorMask[1], colorMask[2], colorMask[3]);
    glStencilMask(static_cast<GLuint>(stencilMask));
}

void NGLDevice::MakeCurrent()
{
    if (mWindow && mContext)
        SDL_GL_MakeCurrent(static_cast<SDL_Window*>(mWindow->GetNativeHandle()), static_cast<SDL_GLContext>(mContext));
}

void NGLDevice::Present()
{
    if (mWindow)
        SDL_GL_SwapWindow(static_cast<SDL_Window*>(mWindow->GetNativeHandle()));
}

void NGLDevice::SetSwapInterval(int interval)
{
    SDL_GL_SetSwapInterval(interval);
}

void NGLDevice::AddResetCallbacks(Callback preReset, Callback postReset, Callback lostDevice)
{
    if (preReset)
        mPreReset.AddUnique(preReset);
    if (postReset)
        mPostReset.AddUnique(postReset);
    if (lostDevice)
        mLostDevice.AddUnique(lostDevice);
}
