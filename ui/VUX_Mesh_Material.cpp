/*
 * Holds an effect and two textures for the lifetime of the material and feeds three shader
 * parameters from the textures and mProgress. The id helpers give loading, binding and releasing
 * the same keys, each hashed once on first use.
 */
#include "ui/VUX_Mesh_Material.h"

#include "render/NEffect.h"
#include "render/NRenderer.h"
#include "render/NShaderMgr.h"

namespace
{
NHashedString Id(const char* text)
{
    return NHashedString::FromText(text);
}

NHashedString EffectId()
{
    static const NHashedString id = Id("__Default_VUX_Mesh Shader");
    return id;
}

NHashedString GridId()
{
    static const NHashedString id = Id("__Default_VUX_Mesh Texture");
    return id;
}

NHashedString MaskId()
{
    static const NHashedString id = Id("__Default_VUX_Mesh_Mask Texture");
    return id;
}
} // namespace

VUX_Mesh_Material::VUX_Mesh_Material()
{
    // When the effect can't be loaded, mDefaultBinding is left as the base class set it.
    if (NEffect* effect = NShaderMgr::GetInstance()->LoadEffect(EffectId(), "__VELK_VUX_Mesh.fxo"))
        mDefaultBinding = effect->FindParameter(FixedName<"VUXMeshTech">());
    NRenderer* renderer = NRenderer::GetInstance();
    renderer->LoadTexture("vux_grid.dds", GridId(), nullptr);
    renderer->LoadTexture("vux_grid_mask.dds", MaskId(), nullptr);
}

VUX_Mesh_Material::~VUX_Mesh_Material()
{
    // The shader manager and the renderer are tested here because either may no longer exist when
    // the material is destroyed.
    if (NShaderMgr* shaders = NShaderMgr::GetExisting())
        shaders->ReleaseEffect(EffectId());
    if (NRenderer* renderer = NRenderer::GetExisting())
    {
        renderer->ReleaseTexture(GridId());
        renderer->ReleaseTexture(MaskId());
    }
}

float VUX_Mesh_Material::MaskOffset(float progress)
{
    // Clamping keeps the result between 0.75 and -0.65: progress 0 gives 0.75, 0.5 gives 0.05, and
    // 2 counts as 1 and gives -0.65.
    const float c = progress < 0.0f ? 0.0f : (progress > 1.0f ? 1.0f : progress);
    return 0.75f - 1.4f * c;
}

bool VUX_Mesh_Material::SetShaderParam(NEffectParam* parameter, NHashedString techniqueId, NShaderParamSource* origin)
{
    static const NHashedString grid = Id("VUXMeshTexture");
    static const NHashedString mask = Id("VUXMeshMaskTexture");
    static const NHashedString offset = Id("MaskOffset");
    if (parameter->mNameId == grid)
        parameter->SetTexture(GridId());
    else if (parameter->mNameId == mask)
        parameter->SetTexture(MaskId());
    else if (parameter->mNameId == offset)
    {
        const float k = MaskOffset(mProgress);
        parameter->SetVector(k, k, 0.0f, 0.0f);
    }
    else
        return NMaterial::SetShaderParam(parameter, techniqueId, origin);
    return true;
}
