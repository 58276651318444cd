#pragma once
// Draws the entity as a sprite from a palette-indexed sheet: the sprite
// render object shows the anim component's current frame, placed by the
// spatial component's pixel-snapped world matrix and the camera component's
// view-projection; three sub-palette slots of the sheet are replaced by the
// entity's sub-palette colours (the palette's colour keys), which a named
// sub-palette or, while set, an override sub-palette (the hurt flash, the
// "setpal"/"setsubpal" verbs) chooses. The render object's effect parameters
// are answered here.
//
// The render object is made by the renderer's sprite maker (a service the
// renderer installs) and belongs to the entity's renderable component.
// Short name "Sprite"; saves the two sub-palette names. Main thread only.

#include "components/ShaderParamAnswer.h"
#include "core/NTreeMap.h"
#include "entity/NSerialComponent.h"

#include <cstdint>

class NRenderObject;

struct NSubpalette
{
    uint32_t Keys[3] = {0xFF000001u, 0xFF000002u, 0xFF000003u};
};

// Named sub-palettes; the engine itself adds none.
extern NTreeMap<NHashedString, NSubpalette> gSubpalettes;

// What the renderer does for a sprite component: makes its render object for
// the sheet (texture file, texture id) in the render group, loading the sheet
// with the sub-palette hook unless noPalette, with the component as the
// object's parameter source; and tells the pixel size of an object's sheet.
struct NSpriteMaker
{
    NRenderObject* (*makeSprite)(class NSpriteComponent* component, const NString& sheet,
                                        NHashedString textureId, NHashedString group, bool noPalette) = nullptr;
    bool (*sheetSize)(NRenderObject* sprite, int32_t& width, int32_t& height) = nullptr;
};
NSpriteMaker& GetSpriteMaker();

// The texture hook of palette-indexed sheets: palette entries 0, 16 and 32
// (blue, green, red, reserved) become pure red, green and blue, the slots the
// sprite effect replaces. Entries beyond count are left alone.
void ApplySubpaletteHook(uint8_t (*entries)[4], int32_t count);

class NSpriteComponent : public NRTTIClass<NSerialComponent, "NSpriteComponent">
{
public:
    void Load(const NDefNode& block, NArray<NString>& strings, bool fromSave) override;
    // Applies the sub-palette.
    void PostLoad(NHandle spawner, bool restored) override;
    NHashedString GetComponentName() const override;
    void Save(NDefNode& node, NArray<NString>& strings) override;

    // Copies the override's colours (or, without one, the named
    // sub-palette's) when the table holds that name.
    void ApplySubpalette();
    void SetSubpaletteName(NHashedString name) { mSubpaletteName = name; }
    void SetSubpaletteOverride(NHashedString name);

    // "SubPalColorR/G/B", "bMirror", "wvpMat", "uvMat".
    bool AnswerShaderParam(NHashedString parameter, NShaderParamAnswer& out) const;
    // Attached to the sprite, so the sprite asks the component.
    NShaderParamSource* GetParamSource() { return &mParamSource; }
    // The sheet's pixel size; 0 without a sprite or texture.
    void GetSheetSize(int32_t& width, int32_t& height) const;

    NRenderObject* GetSprite() const { return mSprite; }
    NHashedString GetSubpaletteName() const { return mSubpaletteName; }
    NHashedString GetSubpaletteOverride() const { return mSubpaletteOverrideName; }
    const uint32_t* GetSubpaletteKeys() const { return mSubpalette; }
    bool IsNoPalette() const { return mNoPalette; }
    // The names the application's sprite-sheet and sprite-material hooks are asked for.
    NHashedString GetSpriteTemplateName() const { return mSpriteTemplateName; }
    NHashedString GetSpriteMaterialName() const { return mSpriteMaterialName; }

private:
    NComponentParamSource<NSpriteComponent> mParamSource{this};
    NRenderObject* mSprite = nullptr; // owned by the renderable component
    uint32_t mSubpalette[3] = {0xFF000001u, 0xFF000002u, 0xFF000003u};
    NHashedString mSubpaletteName = gNullNameId;
    NHashedString mSubpaletteOverrideName = gNullNameId;
    bool mNoPalette = false;
    NHashedString mSpriteTemplateName = FixedName<"SpriteTemplate">();
    NHashedString mSpriteMaterialName = FixedName<"SpriteMat">();
};
