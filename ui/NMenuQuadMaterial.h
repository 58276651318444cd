#pragma once
// The material of the quads behind menu items: "menu_quad.dds" (bound to
// "MENU_QUAD_TEXTURE") through the "HUD" technique of
// "__VELK_Default_Menu_Quad.fxo", placed and slid with the menus (the menu
// HUD material's screen parameters), tinted by each item's "SelectionColor"
// and faded by the menu manager's "OpacityColor".

#include "render/NDefaultHUDMaterial.h"

class NMenuQuadMaterial : public NRTTIClass<NSingleHUDMaterial_Menu, "NMenuQuadMaterial">
{
public:
    NMenuQuadMaterial();

    // "OpacityColor"; the rest as the base.
    bool SetShaderParam(NEffectParam* parameter, NHashedString techniqueId, NShaderParamSource* origin) override;
};

// A new material with its resources loaded; the caller owns it.
NMenuQuadMaterial* CreateMenuQuadMaterial();
