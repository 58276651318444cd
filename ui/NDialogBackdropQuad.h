#pragma once
// What the dialog backdrop entity (NDialogBackdrop, filed as "Dialog Backdrop")
// draws: a quad from -1 to 1 with texture coordinates 0 to 1, which the entity
// places onto the dialog's rectangle through the "wvpMat" it answers, drawn
// with NDialogBackdropMaterial ("Backdrop" of "__VELK_Dialog_Backdrop.fxo": a
// translucent panel with a light frame; "BackdropOpacity" 1).
//
// The quad owns its buffers (they survive a renderer reset) and its material.
// Main thread only.

#include "render/NMaterial.h"
#include "render/NRenderable.h"

class NDialogBackdropMaterial : public NRTTIClass<NMaterial, "NDialogBackdropMaterial">
{
public:
    // Loads the effect (or takes another reference to it) and its technique.
    NDialogBackdropMaterial();
    ~NDialogBackdropMaterial() override;

    bool SetShaderParam(NEffectParam* parameter, NHashedString techniqueId, NShaderParamSource* origin) override;
};

class NDialogBackdropQuad : public NRTTIClass<NMesh, "NDialogBackdropQuad">
{
public:
    // Makes the buffers and the material.
    NDialogBackdropQuad();
    // Deletes its material and releases its buffers.
    ~NDialogBackdropQuad() override;
};
