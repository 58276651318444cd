#pragma once
// The renderer on the OpenGL device, on a real SDL window under the test's X
// display (Xvfb with Mesa's software OpenGL). Each test starts SDL, opens its
// own window, starts the renderer, and ends all of it again, in the
// program's order: textures, renderer, window, SDL.

#include "app/tosk/NSDLPlatform.h"
#include "app/tosk/NSDLWindow.h"
#include "render/NGLResource.h"
#include "render/NRenderer.h"
#include "render/NShaderMgr.h"
#include "render/NTexture.h"
#include "render/gl/NGLDevice.h"
#include "tests/support/ScopedEnv.h"

#include <gtest/gtest.h>

#include <GL/glew.h>
#include <SDL.h>

#include <array>
#include <cstdint>
#include <cstdlib>

// Reads one pixel of the bound read framebuffer.
inline std::array<int, 4> ReadPixel(int x, int y)
{
    uint8_t rgba[4] = {};
    glReadPixels(x, y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
    return {rgba[0], rgba[1], rgba[2], rgba[3]};
}

// Red, green and blue within 1 (software rasterisers may round a converted
// colour either way; the default framebuffer may have no alpha).
inline void ExpectPixelColour(int x, int y, const uint8_t rgba[4])
{
    const std::array<int, 4> pixel = ReadPixel(x, y);
    for (int channel = 0; channel < 3; ++channel)
        EXPECT_NEAR(pixel[channel], rgba[channel], 1) << "pixel " << x << "," << y << " channel " << channel;
}

// Corners and centre of a width x height framebuffer.
inline void ExpectFilled(int width, int height, const uint8_t rgba[4])
{
    ExpectPixelColour(0, 0, rgba);
    ExpectPixelColour(width - 1, 0, rgba);
    ExpectPixelColour(0, height - 1, rgba);
    ExpectPixelColour(width - 1, height - 1, rgba);
    ExpectPixelColour(width / 2, height / 2, rgba);
}

inline std::array<int, 4> GetInts(GLenum name)
{
    GLint values[4] = {-1, -1, -1, -1};
    glGetIntegerv(name, values);
    return {values[0], values[1], values[2], values[3]};
}

// A technique pass that fills what it draws with the vertex colour, positions
// in pixels of the 317 x 213 test screen (x to the right, y up from the
// top-left): text and glyph quads drawn without their atlas.
inline constexpr const char* kVertexColourVertexShader = R"(#version 120
attribute vec3 position;
attribute vec4 colour;
varying vec4 vColour;
void main()
{
    gl_Position = vec4(position.x * (2.0 / 317.0) - 1.0, position.y * (2.0 / 213.0) + 1.0, 0.0, 1.0);
    vColour = colour;
}
)";

inline constexpr const char* kVertexColourFragmentShader = R"(#version 120
varying vec4 vColour;
void main()
{
    gl_FragColor = vec4(vColour.rgb, 1.0);
}
)";

class GLRendererTest : public ::testing::Test
{
protected:
    // Odd sizes, width != height, so swapped or stale sizes show.
    static constexpr int kWidth = 317;
    static constexpr int kHeight = 213;

    void SetUp() override
    {
        if (!getenv("DISPLAY"))
            GTEST_SKIP() << "no X display; run under xvfb-run";
        ASSERT_TRUE(mPlatform.Init()) << SDL_GetError();
        // No least size: the tests size the window freely.
        mWindow = mPlatform.CreateGameWindow("GLRendererTest", kWidth, kHeight, 1, 1);
        ASSERT_NE(mWindow, nullptr) << SDL_GetError();
        mRenderer = NRenderer::GetInstance();
        mRenderer->SetBackend(&mDevice);
        ASSERT_TRUE(mRenderer->Init(mWindow, kWidth, kHeight)) << SDL_GetError();
        mWindow->Show();
        glReadBuffer(GL_BACK);
    }

    void TearDown() override
    {
        // As the engine's teardown: the effects still registered go before the device.
        NShaderMgr::DestroyInstance();
        NTextureMgr::DestroyInstance();
        NRenderer::DestroyInstance();
        EXPECT_EQ(GetGLResourceList().GetCount(), 0u) << "device objects left behind";
        delete mWindow;
        mWindow = nullptr;
        mPlatform.Shutdown();
    }

    // No session bus: SDL's start must not launch or keep one for the test.
    ScopedEnv mNoSessionBus{"DBUS_SESSION_BUS_ADDRESS", "disabled:"};
    NSDLPlatform mPlatform;
    NWindow* mWindow = nullptr;
    NGLDevice mDevice;
    NRenderer* mRenderer = nullptr;
};
