/*
 * Fills the sprite component's table of function pointers, so that the component can get a sprite
 * and its sheet size through plain calls. MakeSprite builds the object from the application's
 * services and the names the component gives; SheetSize reads the size back from the texture it
 * was given.
 */
#include "components/SpriteMaker.h"

#include "components/GameplayAppServices.h"
#include "components/NSpriteComponent.h"
#include "render/NBmpImage.h"
#include "render/NMaterial.h"
#include "render/NRenderer.h"
#include "render/NSprite.h"

namespace
{
// Palette images only: entries are stored blue, green, red, reserved.
void SubpaletteTextureHook(NBmpImage& image)
{
    if (image.mPalette == nullptr || image.mPaletteSize <= 0)
        return;
    ApplySubpaletteHook(reinterpret_cast<uint8_t(*)[4]>(image.mPalette), image.mPaletteSize);
}

NRenderObject* MakeSprite(NSpriteComponent* component, const NString& sheet, NHashedString textureId,
                          NHashedString group, bool noPalette)
{
    NGameplayAppServices* services = GetGameplayAppServices();
    auto* sprite = new NSprite();
    // Without services the sprite is still made, grouped and textured, but has no source or
    // material.
    sprite->SetSource(services != nullptr ? services->SpriteSheet(component->GetSpriteTemplateName()) : nullptr);
    sprite->mMaterial = services != nullptr ? services->SpriteMaterial(component->GetSpriteMaterialName()) : nullptr;
    sprite->AddParamSource(component->GetParamSource());
    // Joining a group marks it for sorting; a group the path lacks leaves it undrawn.
    NRenderer::GetInstance()->AddToRenderGroup(sprite, group);
    // A null hook leaves the sheet's palette as loaded.
    sprite->SetTexture(sheet.GetText(), textureId, noPalette ? nullptr : &SubpaletteTextureHook);
    return sprite;
}

bool SheetSize(NRenderObject* object, int32_t& width, int32_t& height)
{
    const auto* sprite = dynamic_cast<NSprite*>(object);
    // A null object fails the cast too; width and height are then left unwritten.
    if (sprite == nullptr || sprite->mTexture == nullptr)
        return false;
    width = sprite->mTexture->mWidth;
    height = sprite->mTexture->mHeight;
    return true;
}
} // namespace

void InstallSpriteMaker()
{
    NSpriteMaker& maker = GetSpriteMaker();
    maker.makeSprite = &MakeSprite;
    maker.sheetSize = &SheetSize;
}
