/*
 * Picks the technique binding for an id, clears texture bindings on the effects in use, and routes
 * one chosen shader parameter to a texture.
 */
#include "render/NMaterial.h"

#include "render/NEffect.h"

NTechniqueBinding* NMaterialInterface::GetTechnique(NHashedString) const
{
    return nullptr;
}

NAssetCreator* NMaterialInterface::CreateCopy() const
{
    return new NMaterialInterface();
}

NTechniqueBinding* NMaterial::GetTechnique(NHashedString techniqueId) const
{
    // A mapped id returns its entry even if that is null; the default answers only for ids without
    // an entry.
    if (const auto* node = mTechniques.FindNode(techniqueId))
        return node->GetValue();
    return mDefaultBinding;
}

void NMaterial::ResetBindings()
{
    if (mDefaultBinding && mDefaultBinding->mEffect)
        mDefaultBinding->mEffect->ClearTextureBindings();
    for (const auto* node = mTechniques.GetFirst(); node != nullptr; node = node->Successor())
    {
        NTechniqueBinding* binding = node->GetValue();
        if (binding && binding->mEffect)
            binding->mEffect->ClearTextureBindings();
    }
}

NAssetCreator* NMaterial::CreateCopy() const
{
    auto* copy = new NMaterial();
    // The table holds pointers, so both materials refer to the same bindings.
    copy->mTechniques = mTechniques;
    return copy;
}

bool NPostMaterial::SetShaderParam(NEffectParam* parameter, NHashedString techniqueId, NShaderParamSource* origin)
{
    // A null parameter is passed on to the base as well.
    if (parameter && parameter->mNameId == mSourceParamId)
    {
        parameter->SetTexture(mSourceTextureId);
        return true;
    }
    return NMaterial::SetShaderParam(parameter, techniqueId, origin);
}
