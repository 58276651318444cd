/*
 * Provides the textured quad for the dialog backdrop and the material it is drawn with. The quad
 * creates the material after its buffers and deletes it itself, while the effect behind the
 * material is held by a reference taken and released under one shared id.
 */
#include "ui/NDialogBackdropQuad.h"

#include "render/NEffect.h"
#include "render/NShaderMgr.h"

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
    LoadMaterialEffect(*this, EffectId(), "__VELK_Dialog_Backdrop.fxo", "Backdrop");
}

NDialogBackdropMaterial::~NDialogBackdropMaterial()
{
    ReleaseMaterialEffect(EffectId());
}

bool NDialogBackdropMaterial::SetShaderParam(NEffectParam* parameter, NHashedString techniqueId,
                                             NShaderParamSource* origin)
{
    static const NHashedString kOpacity = NHashedString::FromText("BackdropOpacity");
    if (parameter->mNameId != kOpacity)
        return NMaterial::SetShaderParam(parameter, techniqueId, origin);
    // The opacity is constant here; other parameters have already gone to the base class.
    parameter->SetFloat(1.0f);
    return true;
}

NDialogBackdropQuad::NDialogBackdropQuad()
{
    static const float kPositions[] = {-1.0f, 1.0f, 0.0f, 1.0f, 1.0f, 0.0f, -1.0f, -1.0f, 0.0f, 1.0f, -1.0f, 0.0f};
    // V runs against y: the first vertex, at (-1, 1), takes (0, 0), so the texture's first row
    // lies along the top edge.
    static const float kTexCoords[] = {0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 1.0f, 1.0f, 1.0f};
    static const uint16_t kIndices[] = {0, 2, 1, 1, 2, 3};
    CreateBuffers(kPositions, kTexCoords, kIndices);
    mMaterial = new NDialogBackdropMaterial();
}

NDialogBackdropQuad::~NDialogBackdropQuad()
{
    delete mMaterial;
    mMaterial = nullptr;
    ReleaseDeviceResources();
}
