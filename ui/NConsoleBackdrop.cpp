#include "ui/NConsoleBackdrop.h"

#include "render/NEffect.h"
#include "render/NRenderer.h"
#include "render/NVertexBuffer.h"

const float NConsoleBackdrop::kPositions[kVertexCount][3] = {
    {-1.0f, 0.0f, 0.0f},
    {1.0f, 0.0f, 0.0f},
    {-1.0f, 1.0f, 0.0f},
    {1.0f, 1.0f, 0.0f},
};

const uint8_t NConsoleBackdrop::kConsoleColors[kVertexCount][4] = {
    {0, 0, 0, 255},
    {0, 0, 0, 192},
    {32, 32, 32, 255},
    {32, 32, 32, 192},
};

const uint16_t NConsoleBackdrop::kIndices[kIndexCount] = {0, 2, 1, 1, 2, 3};

NConsoleBackdrop::NConsoleBackdrop()
{
    NRenderer* renderer = NRenderer::GetInstance();
    NArray<NVertexElement> elements;
    elements.Add(NVertexElement{kPositions, 4, 3, kVertexUsagePosition, 0});
    elements.Add(NVertexElement{kConsoleColors, 1, 4, kVertexUsageColor, 0});
    mVertexBuffer = new NVertexBuffer();
    renderer->CreateVertexBufferFromDesc(*mVertexBuffer, elements, kVertexCount);
    mIndexBuffer = new NIndexBuffer();
    renderer->CreateIndexBuffer(kIndexCount, *mIndexBuffer, kIndices);
    mPrimitiveType = kPrimitiveTriangleList;
}

bool NConsoleBackdrop::SetShaderParam(NEffectParam* parameter, NHashedString techniqueId, NShaderParamSource* origin)
{
    static const NHashedString matrixId = NHashedString::FromText("wvpMat");
    if (parameter->mNameId == matrixId)
    {
        parameter->SetMatrix(mMatrix);
        return true;
    }
    return NMesh::SetShaderParam(parameter, techniqueId, origin);
}
