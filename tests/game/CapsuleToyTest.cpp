// Capsule toys and their rules: the kind draw and the colour for given draws
// of the random source, the bomb's fuse and flashing, the contact sounds and
// the momentum hand-over, the warning's place at the screen edge, and the
// explosion's particles.

#include "game/BrackwinPlayer.h"
#include "game/CapsuleToy.h"
#include "game/Explosion.h"

#include "components/NCamera.h"
#include "core/Random.h"
#include "render/NParticleEmitter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace
{
struct WeightCase
{
    const char* name;
    ToyKindDrawInput input;
    float cherry, strawberry, oneUp, bomb; // bomb < 0: not offered
};

ToyKindDrawInput Input(bool player, int32_t strikes, bool healthKnown, float health, int32_t bombs,
                       int32_t instruction, int32_t strawberries = 0, int32_t oneUps = 0)
{
    ToyKindDrawInput input;
    input.mPlayerPresent = player;
    input.mStrikes = strikes;
    input.mHealthKnown = healthKnown;
    input.mHealth = health;
    input.mCounts[kToyBomb] = bombs;
    input.mCounts[kToyStrawberry] = strawberries;
    input.mCounts[kToyOneUp] = oneUps;
    input.mInstructionIndex = instruction;
    return input;
}

TEST(CapsuleToyRules, TheKindWeightsFollowThePlayerTheTreeAndTheToysInPlay)
{
    const WeightCase cases[] = {
        {"no player", Input(false, 2, false, 0, 0, 5), 1.0f, 0.2f, 0.04f, -1.0f},
        {"fresh game", Input(true, 0, true, 8, 0, 0), 1.0f, 0.2f, 0.04f, -1.0f},
        {"one instruction shown", Input(true, 0, true, 8, 0, 1), 1.0f, 0.2f, 0.04f, -1.0f},
        {"bombs allowed, none in play", Input(true, 0, true, 8, 0, 2), 1.0f, 0.2f, 0.04f, 1.25f},
        {"a bomb in play", Input(true, 0, true, 8, 1, 6), 1.0f, 0.2f, 0.04f, 0.35f},
        {"two strikes", Input(true, 2, true, 8, 0, 2), 1.0f, 0.2f, 0.16f, 1.25f},
        {"tree at health 2", Input(true, 0, true, 2, 0, 0), 1.0f, 0.4f, 0.04f, -1.0f},
        {"tree at health 2.5", Input(true, 0, true, 2.5f, 0, 0), 1.0f, 0.2f, 0.04f, -1.0f},
        {"no tree", Input(true, 0, false, 0, 0, 0), 1.0f, 0.2f, 0.04f, -1.0f},
        {"a strawberry and a one-up in play", Input(true, 1, true, 1, 0, 0, 1, 1), 1.0f, 0.2f, 0.04f, -1.0f},
    };
    for (const WeightCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        NArray<NWeightedEntry> weights;
        CapsuleToy::BuildKindWeights(c.input, weights);
        ASSERT_EQ(weights.GetCount(), c.bomb < 0.0f ? 3u : 4u);
        const int32_t kinds[] = {kToyCherry, kToyStrawberry, kToyOneUp, kToyBomb};
        const float expected[] = {c.cherry, c.strawberry, c.oneUp, c.bomb};
        for (uint32_t i = 0; i < weights.GetCount(); ++i)
        {
            EXPECT_EQ(weights[i].mValue, static_cast<uint32_t>(kinds[i]));
            EXPECT_NEAR(weights[i].mWeight, expected[i], 1e-6f) << i;
        }
    }
}

TEST(CapsuleToyRules, TheDrawPicksTheFirstRunningSumAboveItsShare)
{
    // Without a player: cherry 1/1.24, strawberry 0.2/1.24, one-up 0.04/1.24.
    const ToyKindDrawInput plain = Input(false, 0, false, 0, 0, 0);
    const struct
    {
        int draw;
        int32_t kind;
    } plainCases[] = {{0, kToyCherry}, {26425, kToyCherry}, {26427, kToyStrawberry}, {31710, kToyStrawberry},
                      {31712, kToyOneUp}, {32767, kToyOneUp}};
    for (const auto& c : plainCases)
        EXPECT_EQ(CapsuleToy::DrawKind(plain, c.draw), c.kind) << c.draw;

    // With the bomb allowed and none in play the bomb takes the last 1.25 of 2.49.
    const ToyKindDrawInput bombs = Input(true, 0, true, 8, 0, 2);
    EXPECT_EQ(CapsuleToy::DrawKind(bombs, 0), kToyCherry);
    EXPECT_EQ(CapsuleToy::DrawKind(bombs, 16000), kToyOneUp);
    EXPECT_EQ(CapsuleToy::DrawKind(bombs, 16400), kToyBomb);
    EXPECT_EQ(CapsuleToy::DrawKind(bombs, 32767), kToyBomb);
}

TEST(CapsuleToyRules, TheColourIndexSplitsTheDrawsIntoFifths)
{
    const struct
    {
        int draw;
        int32_t index;
    } cases[] = {{0, 0}, {6553, 0}, {6554, 1}, {13107, 2}, {26214, 4}, {32767, 4}};
    for (const auto& c : cases)
        EXPECT_EQ(CapsuleToy::ColourIndex(c.draw), c.index) << c.draw;
    const Vec4 third = CapsuleToy::CapsuleColour(2);
    EXPECT_EQ(third.x, 0.875f);
    EXPECT_EQ(third.y, 0.3125f);
    EXPECT_EQ(third.z, 0.625f);
    EXPECT_EQ(third.w, 1.0f);
    const Vec4 first = CapsuleToy::CapsuleColour(0);
    EXPECT_EQ(first.x, 0.125f);
    EXPECT_EQ(first.y, 0.625f);
    EXPECT_EQ(first.z, 0.875f);
}

TEST(CapsuleToyRules, ABombWarnsFromSevenAndAHalfSecondsFlashingFasterAfterTwelve)
{
    const struct
    {
        float age, rate;
    } cases[] = {{0.0f, 0.0f}, {7.4f, 0.0f}, {7.5f, 0.0f}, {7.51f, 2.0f}, {12.0f, 2.0f}, {12.01f, 5.0f},
                 {15.0f, 5.0f}};
    for (const auto& c : cases)
        EXPECT_EQ(CapsuleToy::FlashRate(c.age), c.rate) << c.age;

    // Three pictures a period: plain, orange, red.
    const struct
    {
        float t, rate;
        int32_t index;
        const char* texture;
    } flashes[] = {{0.0f, 2.0f, 0, "Toy Texture Bomb"},         {0.2f, 2.0f, 1, "Toy Texture Bomb Orange"},
                   {0.4f, 2.0f, 2, "Toy Texture Bomb Red"},     {0.5f, 2.0f, 0, "Toy Texture Bomb"},
                   {0.1f, 5.0f, 1, "Toy Texture Bomb Orange"},  {0.15f, 5.0f, 2, "Toy Texture Bomb Red"}};
    for (const auto& f : flashes)
    {
        SCOPED_TRACE(f.t);
        EXPECT_EQ(CapsuleToy::FlashIndex(f.t, f.rate), f.index);
        EXPECT_EQ(CapsuleToy::PictureTexture(kToyBomb, f.index), NHashedString::FromText(f.texture));
    }
    EXPECT_EQ(CapsuleToy::PictureTexture(kToyStrawberry, 2), NHashedString::FromText("Toy Texture Strawberry"));
    EXPECT_EQ(CapsuleToy::PictureTexture(kToyOneUp, 0), NHashedString::FromText("Toy Texture 1Up"));

    // The pulse: dark red at the trough, orange at the crest; the text grows by a quarter.
    const Vec4 crest = CapsuleToy::BombPulseColour(0.125f, 2.0f);
    EXPECT_NEAR(crest.x, 1.0f, 1e-5f);
    EXPECT_NEAR(crest.y, 0.65f, 1e-5f);
    const Vec4 trough = CapsuleToy::BombPulseColour(0.375f, 2.0f);
    EXPECT_NEAR(trough.x, 0.5f, 1e-5f);
    EXPECT_NEAR(trough.y, 0.0f, 1e-5f);
    EXPECT_NEAR(CapsuleToy::WarningScale(0.125f, 2.0f), 1.25f, 1e-5f);
    EXPECT_NEAR(CapsuleToy::WarningScale(0.05f, 5.0f), 1.25f, 1e-5f);
    EXPECT_NEAR(CapsuleToy::WarningScale(0.0f, 2.0f), 1.125f, 1e-5f);
}

TEST(CapsuleToyRules, ImpactsNeedTwoUnitsPerSecondAndAreFullAtTwenty)
{
    const struct
    {
        float a, volume;
    } cases[] = {{0.0f, 0.0f}, {-2.0f, 0.0f}, {-11.0f, 0.5f}, {-20.0f, 1.0f}, {-40.0f, 1.0f}, {5.0f, 0.0f}};
    for (const auto& c : cases)
        EXPECT_NEAR(CapsuleToy::ImpactVolume(c.a), c.volume, 1e-6f) << c.a;
}

TEST(CapsuleToyRules, TheTouchedToyTakesTheVelocityAlongTheContactNormal)
{
    const struct
    {
        Vec3 velocity, normal, expected;
    } cases[] = {
        {{10, 0, 0}, {-1, 0, 0}, {10, 0, 0}},
        {{10, 5, 0}, {-1, 0, 0}, {10, 0, 0}},
        {{3, 4, 0}, {-0.6f, -0.8f, 0}, {3, 4, 0}},
        {{0, 8, 2}, {0, 0.70710678f, 0.70710678f}, {0, 5, 5}},
        {{0, 8, 0}, {1, 0, 0}, {0, 0, 0}},
    };
    for (const auto& c : cases)
    {
        const Vec3 v = CapsuleToy::HandOverVelocity(c.velocity, c.normal);
        EXPECT_NEAR(v.x, c.expected.x, 1e-5f);
        EXPECT_NEAR(v.y, c.expected.y, 1e-5f);
        EXPECT_NEAR(v.z, c.expected.z, 1e-5f);
    }
}

TEST(CapsuleToyRules, TheBombWarningStaysOnTheBorderOnTheBombsSideAsItPassesBehindTheCamera)
{
    // At the origin looking along +x, left +y, up +z, the game's 60 degrees at 16:9.
    NCamera camera(60.0f, 16.0f / 9.0f, 0.01f, 1000.0f);
    const struct
    {
        Vec3 mBomb;
        bool mShown;
        Vec2 mAt;
    } kCases[] = {
        {{10, 0, 0}, false, {0, 0}},              // in view: no warning
        {{0.01f, 1, 0}, true, {-0.9f, 0}},        // level, just ahead on the left
        {{-0.001f, 1, 0}, true, {-0.9f, 0}},      // just behind: the same spot, no jump
        {{-1, 1, 0}, true, {-0.9f, -0.446f}},     // behind on the left, sinking towards the bottom
        {{-1, -1, 0}, true, {0.9f, -0.446f}},     // its mirror on the right
        {{-1, 0.2f, 0}, true, {-0.286f, -0.9f}},  // nearly straight behind: the bottom edge
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(testing::Message() << c.mBomb.x << "," << c.mBomb.y << "," << c.mBomb.z);
        Vec2 at;
        ASSERT_EQ(CapsuleToy::PlaceWarning(c.mBomb, camera, at), c.mShown);
        EXPECT_NEAR(at.x, c.mAt.x, 1e-3f);
        EXPECT_NEAR(at.y, c.mAt.y, 1e-3f);
    }
}

TEST(CapsuleToyRules, AWarningAtTheScreensEdgeMovesInToShowWhole)
{
    // A 4:3 screen is 1440 HUD units wide; the place 0.9 out from the middle
    // lies 72 units from the side, less than half of a 200-unit warning.
    // The warning keeps the HUD's 32-unit margin, its shadow (3) included.
    const struct
    {
        Vec2 place;
        float width, height, hudWidth;
        Vec2 corner;
    } cases[] = {
        {{0.0f, 0.0f}, 200.0f, 50.0f, 1440.0f, {620.0f, 515.0f}},   // in the middle: centred on its place
        {{-0.9f, 0.0f}, 200.0f, 50.0f, 1440.0f, {32.0f, 515.0f}},   // the left side
        {{0.9f, 0.0f}, 200.0f, 50.0f, 1440.0f, {1205.0f, 515.0f}},  // the right: 1440 - 32 - 200 - 3
        {{0.0f, 0.9f}, 200.0f, 50.0f, 1440.0f, {620.0f, 32.0f}},    // the top
        {{0.0f, -0.9f}, 200.0f, 50.0f, 1440.0f, {620.0f, 995.0f}},  // the bottom: 1080 - 32 - 50 - 3
        {{0.8f, 0.0f}, 200.0f, 50.0f, 1920.0f, {1628.0f, 515.0f}},  // 16:9, further in: 1728 - 100
        {{0.9f, 0.0f}, 2000.0f, 50.0f, 1440.0f, {32.0f, 515.0f}},   // wider than the screen: its start shows
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.place.x << "," << c.place.y << " width " << c.width << " of "
                                        << c.hudWidth);
        const Vec2 corner = CapsuleToy::WarningCorner(c.place, c.width, c.height, c.hudWidth, 1048.0f);
        EXPECT_NEAR(corner.x, c.corner.x, 1e-3f);
        EXPECT_NEAR(corner.y, c.corner.y, 1e-3f);
    }
}

// The HUD's rows at the bottom (the strikes line, the tree's bar under it)
// start at 1048 - 4 lines; a warning at the bottom edge ends above them, at
// every screen size (the HUD is 1080 units high at each).
TEST(CapsuleToyRules, AWarningAtTheBottomEdgeStaysAboveTheHudsBars)
{
    const float lineHeight = 40.0f;
    const float floor = BrackwinPlayer::StrikesTop(lineHeight) - 8.0f; // 880
    EXPECT_FLOAT_EQ(floor, 880.0f);
    for (float hudWidth : {1440.0f, 1920.0f})
    {
        SCOPED_TRACE(hudWidth);
        const Vec2 bottom = CapsuleToy::WarningCorner({0.0f, -0.9f}, 200.0f, 50.0f, hudWidth, floor);
        EXPECT_FLOAT_EQ(bottom.y + 50.0f + 3.0f, floor) << "its shadow ends at the floor";
        EXPECT_FLOAT_EQ(bottom.x, hudWidth * 0.5f - 100.0f);
        const Vec2 corner = CapsuleToy::WarningCorner({-0.9f, -0.9f}, 200.0f, 50.0f, hudWidth, floor);
        EXPECT_FLOAT_EQ(corner.y, 827.0f);
        EXPECT_FLOAT_EQ(corner.x, 32.0f);
        // Higher up the side the floor changes nothing.
        EXPECT_FLOAT_EQ(CapsuleToy::WarningCorner({-0.9f, 0.0f}, 200.0f, 50.0f, hudWidth, floor).y, 515.0f);
    }
}

// Warnings of bombs in one direction would cover each other; each later one
// stands beside the ones before it, along its edge towards the middle.
TEST(CapsuleToyRules, WarningsInOneDirectionStandSideBySide)
{
    const float w = 200.0f;
    const float h = 50.0f;
    const Vec4 area = CapsuleToy::WarningArea(w, h, 1920.0f, 880.0f); // x 32..1685, y 32..827
    const struct
    {
        const char* what;
        Vec2 place;
        Vec2 corner;              // where the warning alone goes
        std::vector<Vec4> placed; // warnings before it
        Vec2 expected;
    } cases[] = {
        {"alone", {-0.9f, 0.2f}, {32.0f, 403.0f}, {}, {32.0f, 403.0f}},
        {"left side, upper half: below the first",
         {-0.9f, 0.2f}, {32.0f, 403.0f}, {{32.0f, 400.0f, 235.0f, 453.0f}}, {32.0f, 461.0f}},
        {"left side, lower half: above the first",
         {-0.9f, -0.2f}, {32.0f, 619.0f}, {{32.0f, 620.0f, 235.0f, 673.0f}}, {32.0f, 559.0f}},
        {"a third one passes both",
         {-0.9f, 0.2f},
         {32.0f, 403.0f},
         {{32.0f, 400.0f, 235.0f, 453.0f}, {32.0f, 461.0f, 235.0f, 514.0f}},
         {32.0f, 522.0f}},
        {"bottom edge, left half: to the right",
         {-0.3f, -0.9f}, {572.0f, 827.0f}, {{560.0f, 827.0f, 763.0f, 880.0f}}, {771.0f, 827.0f}},
        {"bottom edge, right half: to the left",
         {0.3f, -0.9f}, {1148.0f, 827.0f}, {{1150.0f, 827.0f, 1353.0f, 880.0f}}, {939.0f, 827.0f}},
        {"apart already", {-0.9f, 0.2f}, {32.0f, 403.0f}, {{32.0f, 600.0f, 235.0f, 653.0f}}, {32.0f, 403.0f}},
        {"held on the screen at the end of the edge",
         {-0.9f, -0.8f}, {32.0f, 800.0f}, {{32.0f, 60.0f, 235.0f, 827.0f}}, {32.0f, 32.0f}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        NArray<Vec4> placed;
        for (const Vec4& box : c.placed)
            placed.Add(box);
        const Vec2 at = CapsuleToy::KeepApart(c.corner, w, h, c.place, placed, area);
        EXPECT_NEAR(at.x, c.expected.x, 1e-3f);
        EXPECT_NEAR(at.y, c.expected.y, 1e-3f);
    }
}

TEST(ExplosionRules, TheColourRampRunsWhiteYellowOrangeRedBlack)
{
    const struct
    {
        float t;
        NColor32 colour;
    } cases[] = {
        {0.0f, NColor32(255, 255, 255, 0)},   {0.35f, NColor32(255, 255, 0, 89)},
        {0.5f, NColor32(255, 128, 0, 127)},   {0.65f, NColor32(255, 0, 0, 165)},
        {0.9f, NColor32(0, 0, 0, 229)},       {1.0f, NColor32(0, 0, 0, 255)},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.t);
        const NColor32 colour = Explosion::RampColour(c.t);
        EXPECT_EQ(colour.r, c.colour.r);
        EXPECT_EQ(colour.g, c.colour.g);
        EXPECT_EQ(colour.b, c.colour.b);
        EXPECT_EQ(colour.a, c.colour.a);
    }
    EXPECT_EQ(Explosion::RampSize(0.0f), 1.0f);
    EXPECT_EQ(Explosion::RampSize(1.0f), 5.0625f);
}

TEST(ExplosionRules, AParticleRisesSpinsAndKeepsItsLastLookPastItsEnd)
{
    NParticle particle;
    particle.mUser[0] = 30.0f; // velocity
    particle.mUser[2] = 0.0f;
    particle.mUser[3] = 0.9f; // phase
    Explosion::StepParticle(particle, 0.5f);
    // Drag halves x at dt 0.5; z gains 5; the position moves by the new velocity.
    EXPECT_NEAR(particle.mUser[0], 15.0f, 1e-5f);
    EXPECT_NEAR(particle.mUser[2], 5.0f, 1e-5f);
    EXPECT_NEAR(particle.mPosition.x, 7.5f, 1e-5f);
    EXPECT_NEAR(particle.mPosition.z, 2.5f, 1e-5f);
    EXPECT_NEAR(particle.mAngle, -2.0f * 3.14159265f, 1e-4f);
    EXPECT_EQ(particle.mHalfWidth, 5.0625f);
    EXPECT_EQ(particle.mHalfHeight, 5.0625f);
    EXPECT_EQ(particle.mColor, NColor32(0, 0, 0, 255));
    Explosion::StepParticle(particle, 0.5f);
    EXPECT_EQ(particle.mHalfWidth, 5.0625f);
    EXPECT_EQ(particle.mColor, NColor32(0, 0, 0, 255));
}
} // namespace
