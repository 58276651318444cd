#include "render/NDepthBackdropMaterial.h"

#include "app/EngineSettings.h"
#include "app/NAppDrawing.h"
#include "render/NEffect.h"
#include "render/NRenderer.h"
#include "render/NShaderMgr.h"
#include "render/NVertexBuffer.h"

namespace
{
NHashedString EffectId()
{
    static const NHashedString id = NHashedString::FromText("__Depth_Backdrop Shader");
    return id;
}
} // namespace

NDepthBackdropMaterial::NDepthBackdropMaterial()
{
    if (NEffect* effect = NShaderMgr::GetInstance()->LoadEffect(EffectId(), "__VELK_Depth_Backdrop.fxo"))
    {
        if (NTechniqueBinding* binding = effect->FindParameter(NHashedString::FromText("BackdropTech")))
            mDefaultBinding = binding;
    }
}

NDepthBackdropMaterial::~NDepthBackdropMaterial()
{
    if (NShaderMgr* shaders = NShaderMgr::GetExisting())
        shaders->ReleaseEffect(EffectId());
}

bool NDepthBackdropMaterial::SetShaderParam(NEffectParam* parameter, NHashedString techniqueId,
                                            NShaderParamSource* origin)
{
    static const NHashedString kBackdropColor = NHashedString::FromText("BackdropColor");
    if (parameter->mNameId != kBackdropColor)
        return NMaterial::SetShaderParam(parameter, techniqueId, origin);
    const Vec4 colour = EngineSettings::kBackgroundColor.Get();
    parameter->SetVector(colour.x, colour.y, colour.z, colour.w);
    return true;
}

NDepthBackdropQuad::NDepthBackdropQuad()
{
    static const float kPositions[] = {-1.0f, 1.0f, 1.0f, 3.0f, 1.0f, 1.0f, -1.0f, -3.0f, 1.0f};
    static const float kTexCoords[] = {0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 1.0f};
    static const uint16_t kIndices[] = {0, 2, 1};
    const NVertexElement elements[] = {
        {kPositions, sizeof(float), 3, kVertexUsagePosition, 0},
        {kTexCoords, sizeof(float), 2, kVertexUsageTexCoord0, 0},
    };
    NRenderer* renderer = NRenderer::GetInstance();
    mVertexBuffer = new NVertexBuffer();
    renderer->CreateVertexBuffer(*mVertexBuffer, elements, 2, 3);
    mIndexBuffer = new NIndexBuffer();
    renderer->CreateIndexBuffer(3, *mIndexBuffer, kIndices);
    NAppDrawing* app = NAppDrawing::Get();
    mMaterial = app ? app->CreateDepthBackdropMaterial() : nullptr;
}

NDepthBackdropQuad::~NDepthBackdropQuad()
{
    delete mMaterial;
    mMaterial = nullptr;
    if (NRenderer* renderer = NRenderer::GetExisting())
        renderer->ReleaseMeshBuffers(*this);
    mPrimitiveType = kPrimitiveTriangleList;
}
