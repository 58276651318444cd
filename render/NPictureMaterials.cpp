/*
 * Loads the title, calibration and logo pictures and works out the matrix that places each on the
 * screen. Each material loads its effect and texture under a shared id pair when constructed and
 * releases them by that pair when destroyed. At binding time, SetShaderParam reads the current
 * screen aspect, passes it with the picture's aspect to the matching Compute function, and sets
 * the result as "wvpMat". The Compute functions use nothing but their arguments, so a change of
 * resolution needs no cached state to be renewed.
 */
#include "render/NPictureMaterials.h"

#include "app/NAppDrawing.h"
#include "app/NAppScreen.h"
#include "app/NAppServices.h"
#include "render/NDefaultHUDMaterial.h"
#include "render/NEffect.h"
#include "render/NRenderer.h"
#include "render/NShaderMgr.h"
#include "render/NTexture.h"

namespace
{
NHashedString Id(const char* text)
{
    return NHashedString::FromText(text);
}

// One pair per picture. Loading, binding and releasing must all use the same pair, so each is kept
// in a single function-local static below.
struct PictureResources
{
    NHashedString mEffectId;
    NHashedString mTextureId;
};

// Loads the effect (its technique becoming the default binding) and the picture.
NTexture* LoadPicture(NMaterial& material, const PictureResources& ids, const char* effectFile, NHashedString technique,
                      const char* pictureFile)
{
    LoadMaterialEffect(material, ids.mEffectId, effectFile, technique);
    return NRenderer::GetInstance()->LoadTexture(pictureFile, ids.mTextureId, nullptr);
}

void ReleasePicture(const PictureResources& ids)
{
    ReleaseMaterialEffect(ids.mEffectId);
    // A material can outlive the renderer, so the texture is released only if one still exists;
    // GetInstance, as used for loading, is not called here.
    if (NRenderer* renderer = NRenderer::GetExisting())
        renderer->ReleaseTexture(ids.mTextureId);
}

// A 1024 x 512 picture gives 2. A missing texture or zero height gives 0, which makes the
// placement's x scale 0, so the quad has no width.
float AspectOf(const NTexture* texture)
{
    return texture && texture->mHeight > 0 ? static_cast<float>(texture->mWidth) / static_cast<float>(texture->mHeight)
                                           : 0.0f;
}

// The chosen resolution's aspect and the menus' slide.
void Screen(float& aspect, float& slide)
{
    const NAppScreen* screen = NAppScreen::Get();
    aspect = screen ? screen->GetLayout().aspect : kFourThirds;
    const NAppServices* services = NAppServices::Get();
    slide = services && services->menus ? services->menus->SlideOffset() : 0.0f;
}

// "OpacityColor" as the menus' fade colour; false for any other parameter.
bool SetOpacity(NEffectParam* parameter)
{
    static const NHashedString kOpacityColor = Id("OpacityColor");
    if (parameter->mNameId != kOpacityColor)
        return false;
    float rgba[4];
    GetMenuOpacityColour(rgba);
    parameter->SetVector(rgba[0], rgba[1], rgba[2], rgba[3]);
    return true;
}

const PictureResources& CalibrationIds()
{
    static const PictureResources ids{Id("__Default_Calibration Shader"), Id("__Default_Calibration Texture")};
    return ids;
}

const PictureResources& TitleIds()
{
    static const PictureResources ids{Id("__Default_Title Shader"), Id("__Default_Title Texture")};
    return ids;
}

const PictureResources& LogoIds()
{
    static const PictureResources ids{Id("__Default_VUX Shader"), Id("__Default_VUX Texture")};
    return ids;
}

// x and y enter the translation as given, so callers must squeeze them beforehand. The scale also
// applies to z.
NMatrix Placement(float sx, float sy, float scale, float x, float y)
{
    return NMatrix::Scaling(Vec3(sx * scale, sy * scale, scale)) * NMatrix::Translation(Vec3(x, y, 0.0f));
}
} // namespace

NMatrix ComputeCalibrationPlacement(float aspect, float pictureAspect, float scale, float offsetY, float slide)
{
    // Dividing by the screen's aspect cancels its stretch, so the picture keeps its shape: a
    // picture of aspect 2 on a 16:9 screen gets sx 1.125 with sy 1.
    float sx = pictureAspect / aspect;
    float sy = 1.0f;
    if (aspect < kFourThirds)
    {
        // On a screen narrower than 4:3, both axes and the vertical offset shrink by the same
        // factor. At 5:4, f is 0.9375, and a picture of aspect 2 goes from sx 1.6 to 1.5 with sy
        // 0.9375, still 2 to 1 on the screen.
        const float f = aspect / kFourThirds;
        sx *= f;
        sy = f;
        offsetY *= f;
    }
    else
    {
        // On a wider screen the 4:3 area fills only part of the width, so the slide is cut to
        // match: at 16:9 it is multiplied by 0.75.
        slide *= kFourThirds / aspect;
    }
    return Placement(sx, sy, scale, slide, offsetY);
}

NMatrix ComputeTitlePlacement(float aspect, float pictureAspect, float scale, float offsetY, float slide)
{
    float sx = pictureAspect / aspect;
    float sy = 1.0f;
    float k = 0.0f;
    if (aspect < kFourThirds)
    {
        const float f = aspect / kFourThirds;
        sx *= f;
        sy = f;
        offsetY *= f;
        // Here the 4:3 area spans the full width, so k is the scaled width over 95 % of the
        // screen's.
        k = scale * sx / 0.95f;
    }
    else
    {
        const float f = kFourThirds / aspect;
        slide *= f;
        // Dividing sx by f measures the width against the 4:3 area instead of the whole screen. At
        // 16:9, with picture aspect 4 and scale 0.5, sx is 2.25, f is 0.75 and k is about 1.58.
        k = scale * (sx / f) / 0.95f;
    }
    // Wider than 95 % of the 4:3 area: shrink to fit.
    if (k > 1.0f)
    {
        // Both axes are divided so that the shape is kept. In the 16:9 example sx becomes 1.425,
        // and times the scale 0.5 that is 0.7125, which is 95 % of 0.75.
        sx /= k;
        sy /= k;
    }
    return Placement(sx, sy, scale, slide, offsetY);
}

NMatrix ComputeLogoPlacement(float aspect, float pictureAspect)
{
    float sx = pictureAspect / aspect;
    float sy = 1.0f;
    if (aspect < kFourThirds)
    {
        const float f = aspect / kFourThirds;
        sx *= f;
        sy = f;
    }
    // The order of the factors matters: a quarter turn and a scaling with different sx and sy do
    // not commute. There is no translation, so neither an offset nor the menus' slide moves the
    // logo.
    return NMatrix::RotationZ(-1.5707964f) * NMatrix::Scaling(Vec3(sx * 0.618f, sy * 0.618f, 0.618f));
}

NDefaultCalibrationMaterial::NDefaultCalibrationMaterial()
{
    const NAppDrawing* app = NAppDrawing::Get();
    mTexture = LoadPicture(*this, CalibrationIds(), "__VELK_Default_Calibration.fxo", FixedName<"CalibrationTech">(),
                           app ? app->GetCalibrationTextureName() : "default_calibration.dds");
}

NDefaultCalibrationMaterial::~NDefaultCalibrationMaterial()
{
    // The pointer is cleared first because the release may free the texture it points to.
    mTexture = nullptr;
    ReleasePicture(CalibrationIds());
}

float NDefaultCalibrationMaterial::GetImageAspect() const
{
    return AspectOf(mTexture);
}

// The matrix is computed anew at each request, so resolution and slide changes take effect at the
// next bind. Names not matched here fall through to NMaterial.
bool NDefaultCalibrationMaterial::SetShaderParam(NEffectParam* parameter, NHashedString techniqueId,
                                                 NShaderParamSource* origin)
{
    static const NHashedString kPlacement = Id("wvpMat");
    static const NHashedString kPicture = Id("CalibrationTex");
    if (parameter->mNameId == kPlacement)
    {
        const NAppDrawing* app = NAppDrawing::Get();
        float aspect = kFourThirds;
        float slide = 0.0f;
        Screen(aspect, slide);
        parameter->SetMatrix(ComputeCalibrationPlacement(aspect, GetImageAspect(),
                                                         app ? app->GetCalibrationConstant() : 0.4f,
                                                         app ? app->GetCalibrationOffsetY() : 0.35f, slide));
    }
    else if (parameter->mNameId == kPicture)
        parameter->SetTexture(CalibrationIds().mTextureId);
    else if (!SetOpacity(parameter))
        return NMaterial::SetShaderParam(parameter, techniqueId, origin);
    return true;
}

NDefaultTitleScreenMaterial::NDefaultTitleScreenMaterial()
{
    const NAppDrawing* app = NAppDrawing::Get();
    mTexture = LoadPicture(*this, TitleIds(), "__VELK_Default_Title.fxo", FixedName<"TitleTech">(),
                           app ? app->GetTitleTextureName() : "default_title.dds");
}

NDefaultTitleScreenMaterial::~NDefaultTitleScreenMaterial()
{
    mTexture = nullptr;
    ReleasePicture(TitleIds());
}

bool NDefaultTitleScreenMaterial::SetShaderParam(NEffectParam* parameter, NHashedString techniqueId,
                                                 NShaderParamSource* origin)
{
    static const NHashedString kPlacement = Id("wvpMat");
    static const NHashedString kPicture = Id("TitleTex");
    if (parameter->mNameId == kPlacement)
    {
        const NAppDrawing* app = NAppDrawing::Get();
        float aspect = kFourThirds;
        float slide = 0.0f;
        Screen(aspect, slide);
        NAppServices* services = NAppServices::Get();
        float titleOffset = 0.0f;
        // The menus' adjustment is added to the title's own offset before the placement is
        // computed, so on a screen narrower than 4:3 it is squeezed along with it. Without menu
        // services it stays 0.
        if (services && services->menus)
            services->menus->AdjustOffset(NMenuServices::kMenuOffsetTitleY, titleOffset);
        parameter->SetMatrix(ComputeTitlePlacement(aspect, AspectOf(mTexture), app ? app->GetTitleScale() : 0.5f,
                                                   (app ? app->GetTitleOffsetY() : 0.35f) + titleOffset, slide));
    }
    else if (parameter->mNameId == kPicture)
        parameter->SetTexture(TitleIds().mTextureId);
    else if (!SetOpacity(parameter))
        return NMaterial::SetShaderParam(parameter, techniqueId, origin);
    return true;
}

NVUXMaterial::NVUXMaterial()
{
    mTexture = LoadPicture(*this, LogoIds(), "__VELK_VUX.fxo", FixedName<"VUXTech">(), "vux.dds");
}

NVUXMaterial::~NVUXMaterial()
{
    mTexture = nullptr;
    ReleasePicture(LogoIds());
}

// Unlike the other two materials, this one does not answer "OpacityColor"; that name goes to
// NMaterial like any other unmatched one.
bool NVUXMaterial::SetShaderParam(NEffectParam* parameter, NHashedString techniqueId, NShaderParamSource* origin)
{
    static const NHashedString kPlacement = Id("wvpMat");
    static const NHashedString kPicture = Id("VUXTexture");
    if (parameter->mNameId == kPlacement)
    {
        float aspect = kFourThirds;
        float slide = 0.0f;
        Screen(aspect, slide);
        parameter->SetMatrix(ComputeLogoPlacement(aspect, AspectOf(mTexture)));
    }
    else if (parameter->mNameId == kPicture)
        parameter->SetTexture(LogoIds().mTextureId);
    else
        return NMaterial::SetShaderParam(parameter, techniqueId, origin);
    return true;
}
