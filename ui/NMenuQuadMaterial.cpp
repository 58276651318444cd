/*
 * Sets up the material that draws the quads behind menu items: the constructor names its effect,
 * technique and texture, CreateMenuQuadMaterial loads them, and a parameter query is answered here
 * for the opacity colour or else by the base class.
 */
#include "ui/NMenuQuadMaterial.h"

#include "render/NEffect.h"

NMenuQuadMaterial::NMenuQuadMaterial()
{
    mEffectFile = "__VELK_Default_Menu_Quad.fxo";
    mEffectId = FixedName<"__Default_Menu_Quad Shader">();
    mTechniqueId = FixedName<"HUD">();
    mElementTextureFile = "menu_quad.dds";
    mElementTextureId = FixedName<"MENU_QUAD_TEXTURE">();
}

bool NMenuQuadMaterial::SetShaderParam(NEffectParam* parameter, NHashedString techniqueId,
                                       NShaderParamSource* origin)
{
    static const NHashedString kOpacityColor = NHashedString::FromText("OpacityColor");
    if (parameter->mNameId != kOpacityColor)
        return NSingleHUDMaterial_Menu::SetShaderParam(parameter, techniqueId, origin);
    float rgba[4];
    GetMenuOpacityColour(rgba);
    parameter->SetVector(rgba[0], rgba[1], rgba[2], rgba[3]);
    return true;
}

NMenuQuadMaterial* CreateMenuQuadMaterial()
{
    auto* material = new NMenuQuadMaterial();
    // Loading comes after the constructor, which only fills in the names.
    material->LoadResources();
    return material;
}
