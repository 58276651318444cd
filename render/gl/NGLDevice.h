#pragma once
// The OpenGL device of the Marrowby_TOSK program: the context on the game's
// SDL window, the OpenGL functions beyond 1.1 through GLEW, the default
// device state, clears, presentation and the swap interval. The rest of the
// device layer (buffers, textures, render targets) comes with the renderer.

#include "app/NRenderDevice.h"
#include "core/NArray.h"

class NGLDevice : public NRenderDevice
{
public:
    ~NGLDevice() override;

    bool Init(NWindow* window, int width, int height) override;
    void Shutdown() override;
    void Reset(NWindow* window, int width, int height) override;
    bool IsInitialised() const override { return mInitialised; }
    bool IsDeviceLost() const override { return mDeviceLost; }
    void Clear(bool clearColor, bool clearDepth, const uint8_t rgba[4], float depth) override;
    void MakeCurrent() override;
    void Present() override;
    void SetSwapInterval(int interval) override;
    void AddResetCallbacks(Callback preReset, Callback postReset, Callback lostDevice) override;

    int GetBackBufferWidth() const { return mBackBufferWidth; }
    int GetBackBufferHeight() const { return mBackBufferHeight; }

private:
    void SetDefaultState();

    NWindow* mWindow = nullptr;
    void* mContext = nullptr;          // SDL_GLContext
    bool mHasArbFramebuffer = false;   // as GLEW reports them; recorded only
    bool mHasExtFramebuffer = false;
    bool mDeviceLost = false;          // never set in this build
    bool mInitialised = false;
    int mBackBufferWidth = 0;
    int mBackBufferHeight = 0;
    NArray<Callback> mPreReset;
    NArray<Callback> mPostReset;
    NArray<Callback> mLostDevice;
};
