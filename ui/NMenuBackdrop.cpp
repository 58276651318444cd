/*
 * Recolours the inherited quad once, on construction, and turns a height into the matrix that
 * stretches it. Without a backend or a colour buffer the base class's colours stay.
 */
#include "ui/NMenuBackdrop.h"

#include "render/NRenderBackend.h"
#include "render/NRenderer.h"
#include "render/NVertexBuffer.h"

#include <cstring>

const uint8_t NMenuBackdrop::kMenuColors[kVertexCount][4] = {
    {0, 0, 0, 128},
    {0, 0, 0, 128},
    {0, 0, 0, 192},
    {0, 0, 0, 192},
};

NMenuBackdrop::NMenuBackdrop()
{
    NRenderBackend* backend = NRenderer::GetInstance()->GetBackend();
    NGLBuffer* colours = mVertexBuffer ? mVertexBuffer->mStreams[1] : nullptr;
    if (!backend || !colours)
        return;
    if (void* mapped = backend->MapBuffer(colours, true))
    {
        memcpy(mapped, kMenuColors, sizeof(kMenuColors));
        backend->UnmapBuffer(colours, sizeof(kMenuColors));
    }
}

void NMenuBackdrop::FitHeight(int32_t height)
{
    // The minus flips y: a height of 768 gives a y scale of -768.
    mMatrix = NMatrix::Scaling(Vec3(1.0f, -static_cast<float>(height), 0.0f));
}
