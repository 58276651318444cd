#pragma once
// The picture materials of the title screen, the brightness calibration and
// the maker's logo: each loads one effect, one technique and one picture and
// places a unit quad (drawn by the menus and the logo cinematic) in the 4:3
// area of the screen through "wvpMat". The title and calibration pictures
// fade with the menus ("OpacityColor").
//
// Placement, with A the chosen resolution's aspect, P the picture's width
// over its height and X the menu manager's slide:
//   calibration  Scaling(P/A·S, S, S) x Translation(X, Y, 0), squeezed to the
//                4:3 area when A < 4:3 (S 0.4 and Y 0.35 from the application);
//   title        the same with the title's scale and offset, shrunk so that
//                the picture stays within 95 % of the 4:3 area's width;
//   logo         RotationZ(-pi/2) x Scaling(P/A·0.618, 0.618, 0.618).
// All three load their resources when made and release them by id when
// deleted. Main thread only.

#include "core/NMatrix.h"
#include "render/NMaterial.h"

class NEffect;
class NTexture;

// The aspect of 4:3 as a 32-bit float, as the placements compare it.
inline constexpr float kFourThirds = 1.3333334f;

NMatrix ComputeCalibrationPlacement(float aspect, float pictureAspect, float scale, float offsetY, float slide);
NMatrix ComputeTitlePlacement(float aspect, float pictureAspect, float scale, float offsetY, float slide);
NMatrix ComputeLogoPlacement(float aspect, float pictureAspect);

class NCalibrationImageInterface : public NRTTIClass<NMaterial, "NCalibrationImageInterface">
{
public:
    // The shown picture's width over its height.
    virtual float GetImageAspect() const = 0;
};

class NDefaultCalibrationMaterial : public NRTTIClass<NCalibrationImageInterface, "NDefaultCalibrationMaterial">
{
public:
    NDefaultCalibrationMaterial();
    ~NDefaultCalibrationMaterial() override;

    // 0 without a picture.
    float GetImageAspect() const override;
    bool SetShaderParam(NEffectParam* parameter, NHashedString techniqueId, NShaderParamSource* origin) override;

    NTexture* mTexture = nullptr;
};

class NDefaultTitleScreenMaterial : public NRTTIClass<NMaterial, "NDefaultTitleScreenMaterial">
{
public:
    NDefaultTitleScreenMaterial();
    ~NDefaultTitleScreenMaterial() override;

    bool SetShaderParam(NEffectParam* parameter, NHashedString techniqueId, NShaderParamSource* origin) override;

    NTexture* mTexture = nullptr;
};

class NVUXMaterial : public NRTTIClass<NMaterial, "NVUXMaterial">
{
public:
    NVUXMaterial();
    ~NVUXMaterial() override;

    bool SetShaderParam(NEffectParam* parameter, NHashedString techniqueId, NShaderParamSource* origin) override;

    NTexture* mTexture = nullptr;
};
