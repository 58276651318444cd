#pragma once
// The depth backdrop's drawing: one triangle that covers the whole screen at
// the far depth (NDepthBackdropQuad), drawn first in the scene with
// NDepthBackdropMaterial ("__VELK_Depth_Backdrop.fxo", "BackdropTech"), whose
// "BackdropColor" is [Video] BackgroundColor read at every draw, so a new
// colour shows in the next frame. The entity that shows it is ui/NDepthBackdrop.
//
// The quad owns its buffers (they survive a renderer reset) and its material,
// which it takes from the application when it is made. Main thread only.

#include "render/NMaterial.h"
#include "render/NRenderable.h"

class NDepthBackdropMaterial : public NRTTIClass<NMaterial, "NDepthBackdropMaterial">
{
public:
    NDepthBackdropMaterial();
    ~NDepthBackdropMaterial() override;

    bool SetShaderParam(NEffectParam* parameter, NHashedString techniqueId, NShaderParamSource* origin) override;
};

class NDepthBackdropQuad : public NRTTIClass<NMesh, "NDepthBackdropQuad">
{
public:
    // Positions (-1, 1, 1), (3, 1, 1), (-1, -3, 1) with texture coordinates
    // (0, 0), (1, 0), (0, 1); indices 0, 2, 1.
    NDepthBackdropQuad();
    // Deletes its material and releases its buffers.
    ~NDepthBackdropQuad() override;
};
