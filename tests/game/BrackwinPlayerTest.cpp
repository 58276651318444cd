#include "game/BrackwinPlayer.h"

#include "core/MathUtil.h"
#include "core/NCoreApp.h"

#include <gtest/gtest.h>

#include <cmath>

TEST(BrackwinPlayerRules, APocketedBallPopsOutOfTheOppositePocketTowardTheCentre)
{
    // Movement speed 40, launch 24 (the player's definition).
    const struct
    {
        Vec3 radar, position;
        float sx, sy;
    } cases[] = {
        {{50.858f, 25.858f, -5.0625f}, {-50.858f, -25.858f, -2.3125f}, 1.0f, 1.0f},
        {{-50.858f, 25.858f, -5.0625f}, {50.858f, -25.858f, -2.3125f}, -1.0f, 1.0f},
        {{50.858f, -25.858f, -5.0625f}, {-50.858f, 25.858f, -2.3125f}, 1.0f, -1.0f},
        {{-50.858f, -25.858f, -5.0625f}, {50.858f, 25.858f, -2.3125f}, -1.0f, -1.0f},
        {{0.0f, 27.25f, -5.0625f}, {0.0f, -27.25f, -2.3125f}, 0.0f, 1.0f},
        {{0.0f, -27.25f, -5.0625f}, {0.0f, 27.25f, -2.3125f}, 0.0f, -1.0f},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.radar.x << "," << c.radar.y);
        const Vec3 position = BrackwinPlayer::RelaunchPosition(c.radar);
        EXPECT_NEAR(position.x, c.position.x, 1e-5f);
        EXPECT_NEAR(position.y, c.position.y, 1e-5f);
        EXPECT_NEAR(position.z, c.position.z, 1e-5f);
        // The direction is (sx, sy, z) made unit; its z is dropped for the launch.
        const float length = std::sqrt(c.sx * c.sx + c.sy * c.sy + c.radar.z * c.radar.z);
        const Vec3 velocity = BrackwinPlayer::RelaunchVelocity(c.radar, 40.0f, 24.0f);
        EXPECT_NEAR(velocity.x, 40.0f * c.sx / length, 1e-4f);
        EXPECT_NEAR(velocity.y, 40.0f * c.sy / length, 1e-4f);
        EXPECT_EQ(velocity.z, 24.0f);
    }
    // A radar at the centre gives no horizontal push and no NaN.
    const Vec3 still = BrackwinPlayer::RelaunchVelocity(Vec3(), 40.0f, 24.0f);
    EXPECT_EQ(still, Vec3(0.0f, 0.0f, 24.0f));
}

TEST(BrackwinPlayerRules, BlastImpulseIsOneUnderThreeUnitsAndThreeFromFifteen)
{
    const struct
    {
        float distance, length;
    } cases[] = {{0.5f, 1.0f}, {2.9f, 1.0f}, {3.0f, 1.0f}, {9.0f, 2.0f}, {15.0f, 3.0f}, {40.0f, 3.0f}};
    for (const auto& c : cases)
    {
        const Vec3 impulse = BrackwinPlayer::BlastImpulse(Vec3(1.0f, 2.0f + c.distance, 3.0f), Vec3(1.0f, 2.0f, 3.0f));
        EXPECT_NEAR(Vec3Length(impulse), c.length, 1e-5f) << c.distance;
        EXPECT_GT(impulse.y, 0.0f) << c.distance; // away from the bomb
    }
    // A bomb at the ball's own centre has no direction to push.
    EXPECT_EQ(BrackwinPlayer::BlastImpulse(Vec3(4.0f, 4.0f, 4.0f), Vec3(4.0f, 4.0f, 4.0f)), Vec3());
}

TEST(BrackwinPlayerRules, TheStrikesLineAlwaysShowsThreeMarks)
{
    const struct
    {
        int32_t strikes;
        const char* line;
    } cases[] = {{0, "Strikes ooo"}, {1, "Strikes xoo"}, {2, "Strikes xxo"}, {3, "Strikes xxx"}, {4, "Strikes xxx"}};
    for (const auto& c : cases)
        EXPECT_STREQ(BrackwinPlayer::StrikesLine(c.strikes, "Strikes", "o", "x").GetText(), c.line) << c.strikes;
}

TEST(BrackwinPlayerRules, InstructionsFadeAndSlideInDuringTheSecondSecondAndOutDuringTheEighth)
{
    const struct
    {
        float timer, alpha, top;
    } cases[] = {
        {0.5f, 0.0f, 112.0f}, {1.0f, 0.0f, 112.0f},  {1.5f, 0.5f, 32.0f + 80.0f * 2.0f * 0.103515625f},
        {2.0f, 1.0f, 32.0f},  {4.0f, 1.0f, 32.0f},   {7.0f, 1.0f, 32.0f},
        {7.75f, 0.25f, 32.0f + 80.0f * 2.0f * 0.2752075195f}, {8.0f, 0.0f, 112.0f},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.timer);
        const float alpha = BrackwinPlayer::InstructionAlpha(c.timer);
        EXPECT_NEAR(alpha, c.alpha, 1e-6f);
        EXPECT_NEAR(BrackwinPlayer::InstructionTop(alpha), c.top, 1e-3f);
    }
}

TEST(BrackwinPlayerRules, SixInstructionsTakeFortyEightSecondsOfFixedSteps)
{
    BrackwinPlayer player;
    // A frame's late tick only draws: the timeline is game state.
    player.LateTick(9.0f, 4);
    EXPECT_EQ(player.mInstructionTimer, 0.0f);
    const float dt = 1.0f / 60.0f;
    int frames = 0;
    while (player.mInstructionIndex < BrackwinPlayer::kInstructionCount && frames < 100000)
    {
        player.Tick(dt, 2);
        ++frames;
    }
    // Each instruction is up for just over 8 s of its own timer.
    EXPECT_NEAR(frames * dt, 48.0f, 6 * dt + 1e-3f);
    // Then nothing runs any more.
    player.Tick(1.0f, 2);
    EXPECT_EQ(player.mInstructionIndex, 6);
    EXPECT_EQ(player.mInstructionTimer, 0.0f);
    // Asking for the application in the late tick may have made one.
    NCoreApp::DestroyInstance(false);
}

TEST(BrackwinPlayerRules, BumpVolumeGrowsWithTheSpeedIntoTheWall)
{
    const struct
    {
        float a, volume;
    } cases[] = {{0.0f, 0.0f}, {-5.0f, 0.0f}, {-12.5f, 0.5f}, {-20.0f, 1.0f}, {-50.0f, 1.0f}, {3.0f, 0.0f}};
    for (const auto& c : cases)
        EXPECT_NEAR(BrackwinPlayer::BumpVolume(c.a), c.volume, 1e-6f) << c.a;
}
