#include "ui/NDialogBackdropQuad.h"

#include "render/NEffect.h"
#include "render/NRenderer.h"
#include "render/NShaderMgr.h"
#include "render/NVertexBuffer.h"

namespace
{
NHashedString EffectId()
{
    static const NHashedString id = NHashedString::FromText("__Dialog_Backdrop Shader");
    return id;
}
} // namespace

NDialogBackdropMaterial::NDialogBackdropMaterial()
{
    if (NEffect* effect = NShaderMgr::GetInstance()->LoadEffect(EffectId(), "__VELK_Dialog_Backdrop.fxo"))
    {
        if (NTechniqueBinding* binding = effect->FindParameter(NHashedString::FromText("Backdrop")))
            mDefaultBinding = binding;
    }
}

NDialogBackdropMaterial::~NDialogBackdropMaterial()
{
    if (NShaderMgr* shaders = NShaderMgr::GetExisting())
        shaders->ReleaseEffect(EffectId());
}

bool NDialogBackdropMaterial::SetShaderParam(NEffectParam* parameter, NHashedString techniqueId,
                                             NShaderParamSource* origin)
{
    static const NHashedString kOpacity = NHashedString::FromText("BackdropOpacity");
    if (parameter->mNameId != kOpacity)
        return NMaterial::SetShaderParam(parameter, techniqueId, origin);
    parameter->SetFloat(1.0f);
    return true;
}

NDialogBackdropQuad::NDialogBackdropQuad()
{
    static const float kPositions[] = {-1.0f, 1.0f, 0.0f, 1.0f, 1.0f, 0.0f, -1.0f, -1.0f, 0.0f, 1.0f, -1.0f, 0.0f};
    static const float kTexCoords[] = {0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 1.0f, 1.0f, 1.0f};
    static const uint16_t kIndices[] = {0, 2, 1, 1, 2, 3};
    const NVertexElement elements[] = {
        {kPositions, sizeof(float), 3, kVertexUsagePosition, 0},
        {kTexCoords, sizeof(float), 2, kVertexUsageTexCoord0, 0},
    };
    NRenderer* renderer = NRenderer::GetInstance();
    mVertexBuffer = new NVertexBuffer();
    renderer->CreateVertexBuffer(*mVertexBuffer, elements, 2, 4);
    mIndexBuffer = new NIndexBuffer();
    renderer->CreateIndexBuffer(6, *mIndexBuffer, kIndices);
    mMaterial = new NDialogBackdropMaterial();
}

NDialogBackdropQuad::~NDialogBackdropQuad()
{
    delete mMaterial;
    mMaterial = nullptr;
    if (NRenderer* renderer = NRenderer::GetExisting())
        renderer->ReleaseMeshBuffers(*this);
}
