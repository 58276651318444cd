#pragma once
// The material of the logo splash's 3-D logo: the "VUXMeshTech" technique
// of "__VELK_VUX_Mesh.fxo" with a grid texture revealed through a mask that
// slides with the splash's zoom progress. The camera, colour and placement
// parameters come from the sources attached to it (the splash's). Main
// thread only.

#include "render/NMaterial.h"

class VUX_Mesh_Material : public NRTTIClass<NMaterial, "VUX_Mesh_Material">
{
public:
    // Loads the effect and both textures.
    VUX_Mesh_Material();
    // Gives back the effect and both textures by id.
    ~VUX_Mesh_Material() override;
    VUX_Mesh_Material(const VUX_Mesh_Material&) = delete;
    VUX_Mesh_Material& operator=(const VUX_Mesh_Material&) = delete;

    // "VUXMeshTexture", "VUXMeshMaskTexture" and "MaskOffset"; every other
    // parameter goes to the attached sources.
    bool SetShaderParam(NEffectParam* parameter, NHashedString techniqueId, NShaderParamSource* origin) override;

    // The mask's offset (k, k) for a progress: k = 0.75 - 1.4 c, c the
    // progress clamped to [0, 1].
    static float MaskOffset(float progress);

    float mProgress = 0.0f; // written by the splash
};
