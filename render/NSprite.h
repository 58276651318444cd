#pragma once
// A sprite: an instance of a shared mesh that draws with a texture of its
// own, bound to its material's "DiffuseMap" parameter. Its owner (the sprite
// component) sets the source mesh, the material and the texture, attaches
// its own parameter source for the other parameters and puts the sprite into
// a render group. The sprite holds one reference to its texture in the
// texture registry and gives it back when it is deleted. Main thread only.

#include "render/NRenderable.h"
#include "render/NTexture.h"

class NSprite : public NRTTIClass<NRenderableInst, "NSprite">
{
public:
    // No source, no material of its own, no texture.
    NSprite();
    // Clears the parameter bindings of its material's effect, so no parameter
    // still refers to its texture, then releases the texture.
    ~NSprite() override;

    // Loads the texture file under id (the image callback sees a BMP image
    // before it is uploaded) and draws with it; the previous texture is
    // released.
    void SetTexture(const char* name, NHashedString id, NTexture::ImageCallback callback);

    // "DiffuseMap" gets the sprite's texture; every other parameter goes to
    // the attached sources.
    bool SetShaderParam(NEffectParam* parameter, NHashedString techniqueId, NShaderParamSource* origin) override;

    NHashedString mTextureId = gNullNameId;
    NTexture* mTexture = nullptr; // the registry's
};
