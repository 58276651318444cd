// The game materials' values that need no device: the particles' view scale,
// the beam's column, the class ids and the screen size they are drawn at.

#include "game/GameMaterials.h"
#include "tests/game/BrackwinAppFixture.h"

#include <gtest/gtest.h>

#include <numbers>

namespace
{
TEST(GameMaterials, CloudViewScaleAtSixtyDegreesAndSixteenByNine)
{
    const Vec4 scale = ComputeParticleViewScale(std::numbers::pi_v<float> / 3.0f, 16.0f / 9.0f);
    EXPECT_NEAR(scale.x, 0.4871393f, 1e-6f);
    EXPECT_NEAR(scale.y, 0.8660254f, 1e-6f);
    EXPECT_EQ(scale.z, 0.0f);
    EXPECT_EQ(scale.w, 0.0f);
}

// A point as a row vector times the matrix.
Vec3 RowTimes(const Vec3& p, const NMatrix& m)
{
    return {p.x * m.m[0] + p.y * m.m[4] + p.z * m.m[8] + m.m[12], p.x * m.m[1] + p.y * m.m[5] + p.z * m.m[9] + m.m[13],
            p.x * m.m[2] + p.y * m.m[6] + p.z * m.m[10] + m.m[14]};
}

TEST(GameMaterials, TheBeamStandsOnTheOriginSixteenHigh)
{
    const NMatrix beam = ComputeBeamWorldMatrix();
    const struct
    {
        Vec3 mFrom;
        Vec3 mTo;
    } kCases[] = {
        {{0, 0, 0}, {0, 0, 8}},
        {{1, 0, 0}, {1.5f, 0, 8}},
        {{0, 0, -1}, {0, 0, 0}},
        {{0, 1, 1}, {0, 1.5f, 16}},
    };
    for (const auto& c : kCases)
    {
        const Vec3 to = RowTimes(c.mFrom, beam);
        EXPECT_NEAR(to.x, c.mTo.x, 1e-6f);
        EXPECT_NEAR(to.y, c.mTo.y, 1e-6f);
        EXPECT_NEAR(to.z, c.mTo.z, 1e-6f);
    }
}

TEST(GameMaterials, EachClassIsItsOwnMaterial)
{
    EXPECT_EQ(TableMaterial_Pocket::StaticTypeId(), NHashedString::FromText("TableMaterial_Pocket"));
    EXPECT_EQ(TwelveBallMaterial::StaticTypeId(), NHashedString::FromText("TwelveBallMaterial"));
    EXPECT_TRUE(CloudMaterial::StaticIsA(NMaterial::StaticTypeId()));
    EXPECT_TRUE(CloudMaterial::StaticIsA(NMaterialInterface::StaticTypeId()));
    EXPECT_FALSE(CloudMaterial::StaticIsA(ExplosionMaterial::StaticTypeId()));
    // The shadow alone finds its technique before its texture.
    EXPECT_TRUE(kShadowMaterialInfo.mTechniqueBeforeTextures);
    EXPECT_FALSE(kTableMaterialInfo.mTechniqueBeforeTextures);
}
class GameMaterialsScreen : public BrackwinAppTest
{
};

TEST_F(GameMaterialsScreen, TheScreenIsTheChosenResolutionNotTheDisplayItIsShownOn)
{
    // 960 x 720 in fullscreen on a 1280 x 720 display.
    mApp->SetScreenSizes(960, 720, 1280, 720);
    const GameShaderState state = ReadGameShaderState();
    EXPECT_EQ(state.mWidth, 960.0f);
    EXPECT_EQ(state.mHeight, 720.0f);
    EXPECT_FLOAT_EQ(state.mAspect, 4.0f / 3.0f);
}
} // namespace
