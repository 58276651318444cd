/*
 * Fills the screen's background with one oversized triangle, whose material answers a single
 * effect parameter with the configured colour and passes the others to NMaterial. The quad asks
 * the application for that material and deletes it itself.
 */
#include "render/NDepthBackdropMaterial.h"

#include "app/EngineSettings.h"
#include "app/NAppDrawing.h"
#include "render/NEffect.h"
#include "render/NShaderMgr.h"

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
    LoadMaterialEffect(*this, EffectId(), "__VELK_Depth_Backdrop.fxo", FixedName<"BackdropTech">());
}

NDepthBackdropMaterial::~NDepthBackdropMaterial()
{
    ReleaseMaterialEffect(EffectId());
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
    // The edge from (3, 1) to (-1, -3) runs through (1, -1), the screen's bottom-right corner, so
    // the triangle just contains the -1..1 square. At the top-right corner (1, 1) u has reached
    // 0.5.
    static const float kPositions[] = {-1.0f, 1.0f, 1.0f, 3.0f, 1.0f, 1.0f, -1.0f, -3.0f, 1.0f};
    static const float kTexCoords[] = {0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 1.0f};
    // This order runs counter-clockwise with y up.
    static const uint16_t kIndices[] = {0, 2, 1};
    CreateBuffers(kPositions, kTexCoords, kIndices);
    NAppDrawing* app = NAppDrawing::Get();
    mMaterial = app ? app->CreateDepthBackdropMaterial() : nullptr;
}

NDepthBackdropQuad::~NDepthBackdropQuad()
{
    delete mMaterial;
    mMaterial = nullptr;
    ReleaseDeviceResources();
}
