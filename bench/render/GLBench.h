#pragma once
// What the renderer's benchmarks stand on: SDL, a small window, the OpenGL
// device and the renderer on it, ended in the program's order; a device that
// leaves the frame's calls out; and their main, which reports nothing without
// an X display (run under xvfb-run).

#include "app/NWindow.h"
#include "app/tosk/NSDLPlatform.h"
#include "render/NRenderer.h"
#include "render/NTexture.h"
#include "render/gl/NGLDevice.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>

struct GLBenchContext
{
    // The renderer drawing into a width x height window without waiting for
    // the display; false when SDL, the window or the context fails.
    bool Start(const char* title, int width, int height)
    {
        if (!platform.Init())
            return false;
        window = platform.CreateGameWindow(title, width, height, width, height);
        renderer = NRenderer::GetInstance();
        renderer->SetBackend(&device);
        if (!window || !renderer->Init(window, width, height))
            return false;
        renderer->SetSwapInterval(0);
        return true;
    }

    // Textures, renderer, window, SDL; the benchmark's own objects go first.
    void Finish()
    {
        if (renderer)
        {
            NTextureMgr::DestroyInstance();
            NRenderer::DestroyInstance();
            renderer = nullptr;
        }
        delete window;
        window = nullptr;
        platform.Shutdown();
    }

    NSDLPlatform platform;
    NWindow* window = nullptr;
    NGLDevice device;
    NRenderer* renderer = nullptr;
};

// The OpenGL device with the frame's calls left out: what the renderer costs
// by itself (walking the tree, sorting, choosing runs, binding scopes). It
// has no context of its own, so it is no OpenGL device to the state appliers.
class SilentDevice : public NGLDevice
{
public:
    NGLDevice* AsGLDevice() override { return nullptr; }
    void BindFramebuffer(const NGLResource*) override {}
    void SetViewport(int32_t, int32_t, int32_t, int32_t) override {}
    void SetDepthRange(float, float) override {}
    void Clear(bool, bool, const uint8_t[4], float) override {}
    void UseProgram(uint32_t) override {}
    void BindVertexStreams(const NVertexBuffer&, const NGLPass&) override {}
    void BindIndexBuffer(const NGLBuffer*) override {}
    void DrawIndexed(bool, uint32_t) override {}
    void BindTextureUnit(const NGLUniform&, const NGLTexture*) override {}
    void GenerateMipmaps() override {}
    void SetUniformInts(const NGLUniform&, const int32_t*, int32_t) override {}
    void SetUniformFloats(const NGLUniform&, const float*, int32_t) override {}
    void SetUniformVector(const NGLUniform&, const float[4]) override {}
    void SetUniformVectors(const NGLUniform&, const float*, int32_t) override {}
    void SetUniformMatrix(const NGLUniform&, const float[16]) override {}
    void SetUniformMatrices(const NGLUniform&, const float*, int32_t) override {}
};

// Runs the registered benchmarks between build and destroy (destroy also
// runs when build fails).
inline int RunGLBenchmarks(int argc, char** argv, const char* name, bool (*build)(), void (*destroy)())
{
    if (!getenv("DISPLAY"))
    {
        fprintf(stderr, "%s needs an X display (run it under xvfb-run)\n", name);
        return 0;
    }
    benchmark::Initialize(&argc, argv);
    if (!build())
    {
        fprintf(stderr, "%s: no OpenGL context\n", name);
        destroy();
        return 1;
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    destroy();
    return 0;
}
