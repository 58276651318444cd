/*
 * Ties one texture reference to an instance's life: SetTexture takes it, SetShaderParam passes its
 * id to the material's parameter, and the destructor gives it back after clearing the bindings.
 */
#include "render/NSprite.h"

#include "render/NEffect.h"
#include "render/NMaterial.h"
#include "render/NRenderer.h"

NSprite::NSprite() : NRTTIClass(nullptr)
{
}

NSprite::~NSprite()
{
    if (NMaterialInterface* material = GetMaterial())
    {
        NTechniqueBinding* binding = material->GetTechnique(gNullNameId);
        if (binding && binding->mEffect)
            binding->mEffect->ClearTextureBindings();
    }
    if (NRenderer* renderer = NRenderer::GetExisting())
        renderer->ReleaseTexture(mTextureId);
    mTexture = nullptr;
}

void NSprite::SetTexture(const char* name, NHashedString id, NTexture::ImageCallback callback)
{
    NRenderer* renderer = NRenderer::GetInstance();
    // The new reference first, so setting the same texture again keeps it loaded.
    NTexture* texture = renderer->LoadTexture(name, id, callback);
    // With the same id and a single reference the count goes 1, 2, 1; released first, it would
    // reach 0 and the texture would be deleted and loaded again.
    renderer->ReleaseTexture(mTextureId);
    mTextureId = id;
    mTexture = texture;
}

bool NSprite::SetShaderParam(NEffectParam* parameter, NHashedString techniqueId, NShaderParamSource* origin)
{
    static const NHashedString diffuseMap = NHashedString::FromText("DiffuseMap");
    if (parameter->mNameId != diffuseMap)
        return NRenderableInst::SetShaderParam(parameter, techniqueId, origin);
    parameter->SetTexture(mTextureId);
    return true;
}
