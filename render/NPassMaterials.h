#pragma once
// The materials of the engine's two full-screen passes, made by the render
// path's "postmaterial" elements through CreateEnginePassMaterial.
//
// NPreHUDPassMaterial ("__VELK_PreHUD_Pass.fxo", "PreHUDPassTechnique") draws
// the scene from "__VELK_PreHUD_Pass_Texture" into the final texture before
// the HUD and menus: it answers "PreHUDPassBackbuffer", "rcpFrame" (one pixel
// of the chosen resolution) and "FadeOut" (the application's fade value).
//
// NFinalPassMaterial ("__VELK_Final_Pass.fxo") draws the final texture onto
// the back buffer: "FinalPassBackbuffer" and "Brightness" (the application's
// brightness factor). Its technique follows the settings (SelectTechnique):
// "FinalPassTechnique_Fast" in high-performance mode, "FinalPassTechnique"
// when [Video] Brightness is not 0, else "FinalPassTechnique_NoEffects".
//
// Both keep their effect loaded from construction to destruction. Main thread
// only.

#include "render/NMaterial.h"

class NDefNode;
class NEffect;

class NFinalPassMaterial : public NRTTIClass<NPostMaterial, "NFinalPassMaterial">
{
public:
    NFinalPassMaterial();
    ~NFinalPassMaterial() override;

    // The technique for the brightness setting and the fast flag; it becomes
    // the default binding and is returned, or null (nothing changed) when the
    // effect lacks it.
    NTechniqueBinding* SelectTechnique(float brightness, bool fast);

    bool SetShaderParam(NEffectParam* parameter, NHashedString techniqueId, NShaderParamSource* origin) override;

    NEffect* mEffect = nullptr;
};

class NPreHUDPassMaterial : public NRTTIClass<NPostMaterial, "NPreHUDPassMaterial">
{
public:
    NPreHUDPassMaterial();
    ~NPreHUDPassMaterial() override;

    bool SetShaderParam(NEffectParam* parameter, NHashedString techniqueId, NShaderParamSource* origin) override;
};

// The engine's entry of the material creators: "NPreHUDPassMaterial" (the
// application's, when it is a post-process material) and
// "NFinalPassMaterial"; null for any other class.
NMaterial* CreateEnginePassMaterial(NHashedString* materialClass, const NDefNode& node);
