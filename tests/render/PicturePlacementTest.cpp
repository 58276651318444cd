// The "wvpMat" placements of the calibration, title and logo pictures, against
// values worked out by hand: with A the screen aspect and P the picture's, a
// picture narrower than 4:3 screens is squeezed into the 4:3 area, a wider
// screen moves the menu slide by 4:3 / A, and the title never grows wider than
// 95 % of the 4:3 area.

#include "core/NMatrix.h"
#include "render/NPictureMaterials.h"

#include <gtest/gtest.h>

#include <array>

namespace
{
constexpr float kSixteenNinths = 1.7777778f;
constexpr float kFiveFourths = 1.25f;

struct PlacementCase
{
    const char* mName;
    float mAspect;
    float mPictureAspect;
    float mSlide;
    // Every other element is that of the identity.
    float mScaleX, mScaleY, mScaleZ, mX, mY;
};

void ExpectScaledAndMoved(const NMatrix& matrix, const PlacementCase& c)
{
    std::array<float, 16> expected{c.mScaleX, 0, 0, 0, 0, c.mScaleY, 0, 0, 0, 0, c.mScaleZ, 0, c.mX, c.mY, 0, 1};
    for (int i = 0; i < 16; ++i)
        EXPECT_NEAR(matrix.m[i], expected[i], 2e-6f) << c.mName << " element " << i;
}

TEST(PicturePlacement, CalibrationScalesByTheEnginesConstantAndFitsThe4By3Area)
{
    // S 0.4, Y 0.35. 16:9, P 2: sx 1.125, f 0.75 moves the slide 0.3 to 0.225.
    // 5:4, P 2: sx 1.6, f 0.9375 gives sx 1.5, sy 0.9375 and Y 0.328125; the
    // slide stays. At exactly 4:3 nothing is squeezed: P 1 gives sx 0.75.
    const PlacementCase cases[] = {
        {"16:9", kSixteenNinths, 2.0f, 0.3f, 0.45f, 0.4f, 0.4f, 0.225f, 0.35f},
        {"5:4", kFiveFourths, 2.0f, 0.3f, 0.6f, 0.375f, 0.4f, 0.3f, 0.328125f},
        {"4:3", kFourThirds, 1.0f, -0.5f, 0.3f, 0.4f, 0.4f, -0.5f, 0.35f},
    };
    for (const PlacementCase& c : cases)
        ExpectScaledAndMoved(ComputeCalibrationPlacement(c.mAspect, c.mPictureAspect, 0.4f, 0.35f, c.mSlide), c);
}

TEST(PicturePlacement, TitleShrinksToNinetyFivePercentOfThe4By3Width)
{
    // S 0.5, Y 0.35, slide 0.2.
    // 16:9, P 2: sx 1.125, f 0.75, k = 0.5 x 1.5 / 0.95 < 1: as it is.
    // 16:9, P 4: sx 2.25, k = 0.5 x 3 / 0.95 = 1.5789474: sx 1.425, sy 0.6333333,
    //   a width of 0.7125, which is 0.95 x 0.75 (the 4:3 area on a 16:9 screen).
    // 5:4, P 4: sx 3.2 x 0.9375 = 3, sy 0.9375, Y 0.328125, k 1.5789474:
    //   sx 1.9, sy 0.59375, a width of 0.95.
    const PlacementCase cases[] = {
        {"16:9 fits", kSixteenNinths, 2.0f, 0.2f, 0.5625f, 0.5f, 0.5f, 0.15f, 0.35f},
        {"16:9 too wide", kSixteenNinths, 4.0f, 0.2f, 0.7125f, 0.31666667f, 0.5f, 0.15f, 0.35f},
        {"5:4 too wide", kFiveFourths, 4.0f, 0.2f, 0.95f, 0.296875f, 0.5f, 0.2f, 0.328125f},
    };
    for (const PlacementCase& c : cases)
        ExpectScaledAndMoved(ComputeTitlePlacement(c.mAspect, c.mPictureAspect, 0.5f, 0.35f, c.mSlide), c);
}

TEST(PicturePlacement, LogoTurnsAQuarterAndScalesByTheGoldenRatio)
{
    // RotationZ(-pi/2) has m[1] = 1 and m[4] = -1, so the product with
    // Scaling(a, b, 0.618) has m[1] = b and m[4] = -a.
    // 16:9, P 0.5: sx 0.28125, sy 1. 5:4, P 0.5: sx 0.4 x 0.9375 = 0.375, sy 0.9375.
    const struct
    {
        float mAspect;
        float mM1;
        float mM4;
    } cases[] = {{kSixteenNinths, 0.618f, -0.1738125f}, {kFiveFourths, 0.579375f, -0.23175f}};
    for (const auto& c : cases)
    {
        const NMatrix matrix = ComputeLogoPlacement(c.mAspect, 0.5f);
        const std::array<float, 16> expected{0, c.mM1, 0, 0, c.mM4, 0, 0, 0, 0, 0, 0.618f, 0, 0, 0, 0, 1};
        for (int i = 0; i < 16; ++i)
            EXPECT_NEAR(matrix.m[i], expected[i], 2e-6f) << c.mAspect << " element " << i;
    }
}
} // namespace
