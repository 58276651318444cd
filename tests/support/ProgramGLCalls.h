#pragma once
// A call counter (GLCallCounter.h) on the running program's drawing device:
// the OpenGL device of Marrowby_TOSK, or, built with VELK_COUNT_DIRECT3D_CALLS
// into the Marrowby program, the device of our Direct3D layer.

#include "render/NRenderer.h"
#include "tests/support/GLCallCounter.h"
#ifdef VELK_COUNT_DIRECT3D_CALLS
#include "d3d9/backend/render/ND3D9Device.h"
#include "d3d9/layer/d3d/D3D9Layer.h"
#else
#include "render/gl/NGLDevice.h"
#endif

#include <memory>

// Null when the program draws without OpenGL.
inline std::unique_ptr<GLCallCounter> CountProgramGLCalls()
{
    NRenderBackend* backend = NRenderer::GetInstance()->GetBackend();
#ifdef VELK_COUNT_DIRECT3D_CALLS
    auto* device = dynamic_cast<ND3D9Device*>(backend);
    D3D9GLEntryPoints* table = device ? D3D9GetGLEntryPoints(device->GetDevice()) : nullptr;
    return table ? std::make_unique<GLCallCounter>(*table) : nullptr;
#else
    NGLDevice* device = backend ? backend->AsGLDevice() : nullptr;
    return device ? std::make_unique<GLCallCounter>(*device) : nullptr;
#endif
}
