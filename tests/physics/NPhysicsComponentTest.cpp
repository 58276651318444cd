// The physics component's constants: derived values, named sets, the inertia
// bank, loading from definitions and saved state, and saving.

#include "entity/EZNode.h"
#include "entity/NDataComponent.h"
#include "tests/physics/PhysicsTestFixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace
{
class NPhysicsComponentTest : public PhysicsTestFixture
{
protected:
    // Spawns an entity of the Physics block given, after the blocks before it.
    NPhysicsComponent* SpawnPhysics(const std::string& name, const std::string& physicsBlock,
                                    const std::string& blocksBefore = "")
    {
        // The blocks before go first within the same entity, so that Physics can find what they
        // define when it is read.
        NEntity* entity = SpawnXml(name + ".ndd", "<E>" + blocksBefore + physicsBlock + "</E>");
        // Null when the spawn fails; callers assert on it before use.
        return entity != nullptr ? Physics(entity) : nullptr;
    }
};

// Sets only the heights and the jump time; the other constants keep their defaults.
NPhysicsConstants Heights(std::initializer_list<float> heights, float jumpTime)
{
    NPhysicsConstants set;
    for (float h : heights)
        set.JumpHeights.Add(h);
    set.JumpTime = jumpTime;
    return set;
}

TEST_F(NPhysicsComponentTest, ANewComponentHasTheDefaultSetLive)
{
    NPhysicsComponent physics;
    EXPECT_EQ(physics.MaxJumps, 0);
    EXPECT_EQ(physics.JumpsRemaining, -1);
    EXPECT_FLOAT_EQ(physics.SHORT_JUMP_SCALAR, 1.0f);
    EXPECT_FLOAT_EQ(physics.CANON_GRAV_FASTFALL_MULT, 1.0f);
    EXPECT_FLOAT_EQ(physics.WALLJUMP_FORCE_DURATION, 0.4f);
    EXPECT_FLOAT_EQ(physics.TERMINAL_VELOCITY, 0.0f);
    EXPECT_FLOAT_EQ(physics.WallGripTimer, 0.15f);
    ASSERT_EQ(physics.GetInertiaTaps().GetCount(), 1u);
    EXPECT_EQ(physics.GroundNormal, Vec3(0, 0, 1));
    EXPECT_EQ(physics.LiveSetName, gNullNameId);
}

TEST_F(NPhysicsComponentTest, DerivedValuesOfTheLiveSet)
{
    struct Case
    {
        NPhysicsConstants set;
        float up, gravity, shortGravity, heightSum, terminal;
    };
    NPhysicsConstants twoJumps = Heights({2.0f, 1.5f}, 0.5f);
    twoJumps.MovingJumpDelta = 0.5f;
    twoJumps.FastFallGravMult = 2.0f;
    NPhysicsConstants shortJump = Heights({2.0f}, 0.5f);
    shortJump.ShortJumpScalar = 0.5f;
    // With height 2 and time 0.5 the jump speed is 2 * 2 / 0.5 = 8 and gravity 2 * 2 / 0.25 = 16;
    // a short jump scalar of 0.5 divides gravity, giving 32. The height sum adds MovingJumpDelta
    // for each jump: 2 + 1.5 + 2 * 0.5 = 4.5. Terminal speed is that of a fall over the sum, times
    // FastFallGravMult: sqrt(2 * 16 * 4.5) = 12, doubled to 24.
    const Case cases[] = {
        {Heights({2.0f}, 0.5f), 8.0f, 16.0f, 16.0f, 2.0f, 8.0f},
        {twoJumps, 8.0f, 16.0f, 16.0f, 4.5f, 24.0f},
        {shortJump, 8.0f, 16.0f, 32.0f, 2.0f, 8.0f},
        {Heights({}, 0.5f), 0.0f, 0.0f, 0.0f, 0.0f, 0.0f}, // no heights: nothing falls or jumps
        {Heights({2.0f}, 0.0f), 0.0f, 0.0f, 0.0f, 2.0f, 0.0f}, // no jump time
    };
    for (const Case& c : cases)
    {
        NPhysicsComponent physics;
        physics.ApplyConstants(c.set, false);
        EXPECT_FLOAT_EQ(physics.CANON_JUMP_UP, c.up);
        EXPECT_FLOAT_EQ(physics.CANON_GRAV_DOWN, c.gravity);
        EXPECT_FLOAT_EQ(physics.CANON_GRAV_DOWN_SHORT, c.shortGravity);
        EXPECT_FLOAT_EQ(physics.MULTI_JUMP_HEIGHT_SUM, c.heightSum);
        EXPECT_FLOAT_EQ(physics.TERMINAL_VELOCITY, c.terminal);
        // With no jump time the speeds come out as 0 instead of a division by zero, but the
        // heights are still counted.
        EXPECT_EQ(physics.NUM_JUMPS, static_cast<int32_t>(c.set.JumpHeights.GetCount()));
    }
}

TEST_F(NPhysicsComponentTest, EffectsThresholdIgnoresTheSignOfItsKey)
{
    NPhysicsComponent physics;
    NPhysicsConstants set = Heights({2.0f}, 0.5f);
    // Height 2 and time 0.5 make the jump speed 8 and gravity 16, from which a threshold of 0.5
    // comes out as -4. A key of -0.5 must give the same, not +4.
    set.EffectsThreshold = -0.5f;
    physics.ApplyConstants(set, false);
    EXPECT_FLOAT_EQ(physics.EFFECTS_THRESHOLD, -4.0f);
}

TEST_F(NPhysicsComponentTest, MaxJumpsKeepsASmallerCountAndTakesTheDataBonus)
{
    NPhysicsComponent physics;
    // A MaxJumps below the number of heights stays as it is, and one above is cut down to it: with
    // three heights 1 stays 1 and 5 becomes 3.
    physics.MaxJumps = 1;
    physics.ApplyConstants(Heights({1, 1, 1}, 0.5f), false);
    EXPECT_EQ(physics.MaxJumps, 1);
    physics.MaxJumps = 5;
    physics.ApplyConstants(Heights({1, 1, 1}, 0.5f), false);
    EXPECT_EQ(physics.MaxJumps, 3);

    // The two heights give 2 jumps and the bonus of 1.5 counts as 2, so 4 in all: the fraction is
    // rounded, not cut off. The foot speed bonus is a Bool, and true adds 1 to 10.
    NPhysicsComponent* bonused = SpawnPhysics("Bonus", R"(<Physics><Constants Default="true" FootSpeed="10" JumpTime="0.5">
    <Jump Height="1"/><Jump Height="1"/></Constants></Physics>)",
                                              R"(<Data><Datum Name="MaxJumpsBonus" Type="Float" Value="1.5"/>
    <Datum Name="FootSpeedBonus" Type="Bool" Value="true"/></Data>)");
    ASSERT_NE(bonused, nullptr);
    EXPECT_EQ(bonused->MaxJumps, 4);
    EXPECT_FLOAT_EQ(bonused->MOVEMENT_SPEED, 11.0f);
}

TEST_F(NPhysicsComponentTest, ConstantsBlocksBuildNamedSets)
{
    // Blocks are read in order, and a later block of the same name adds to the set already there:
    // the second Walk changes only the foot speed, the second Run only the frictions.
    NPhysicsComponent* physics = SpawnPhysics("Sets", R"(<Physics>
  <Constants Name="Walk" Default="true" FootSpeed="4" JumpTime="0.5"><Jump Height="2"/></Constants>
  <Constants Name="Run" FootSpeed="9" JumpTime="0.25"><Jump Height="1"/><Jump Height="3"/></Constants>
  <Constants Name="Run" AirFriction="0" GroundFriction="-1"/>
  <Constants Name="Walk" FootSpeed="5"/>
  <Constants Name="Swim" Delta="true" FootSpeed="2"/>
</Physics>)");
    ASSERT_NE(physics, nullptr);
    // A block named like the live set applies at once, without "Default".
    EXPECT_EQ(physics->LiveSetName, NHashedString::FromText("Walk"));
    EXPECT_FLOAT_EQ(physics->MOVEMENT_SPEED, 5.0f);
    EXPECT_FLOAT_EQ(physics->DefConstants.FootSpeed, 5.0f);

    const NPhysicsConstants& run = physics->FindOrAddConstantSet(NHashedString::FromText("Run"));
    EXPECT_FLOAT_EQ(run.FootSpeed, 9.0f);
    ASSERT_EQ(run.JumpHeights.GetCount(), 2u);
    // A friction of 0 is a value given; a negative one counts as not given.
    EXPECT_TRUE(run.bHasAirFriction);
    EXPECT_FALSE(run.bHasGroundFriction);
    // A "Delta" block starts from the defaults.
    const NPhysicsConstants& swim = physics->FindOrAddConstantSet(NHashedString::FromText("Swim"));
    // The defaults at that point are those of Walk, so the jump time 0.5 and the single height
    // come from there and only the foot speed is the block's own.
    EXPECT_FLOAT_EQ(swim.FootSpeed, 2.0f);
    EXPECT_FLOAT_EQ(swim.JumpTime, 0.5f);
    ASSERT_EQ(swim.JumpHeights.GetCount(), 1u);

    // "setphysconsts" makes a set live without touching the defaults.
    GetVerbServices().physics->UsePhysicsConstantsSet(physics->GetOwner(), NHashedString::FromText("Run"));
    EXPECT_FLOAT_EQ(physics->MOVEMENT_SPEED, 9.0f);
    // Uses the first height alone: 2 * 1 / 0.25 = 8, whatever the second height of 3.
    EXPECT_FLOAT_EQ(physics->CANON_JUMP_UP, 8.0f);
    EXPECT_FLOAT_EQ(physics->DefConstants.FootSpeed, 5.0f);
}

TEST_F(NPhysicsComponentTest, ANamelessBlockIsLiveAtOnceAndBecomesTheDefaults)
{
    NPhysicsComponent* physics = SpawnPhysics("Nameless", R"(<Physics>
  <Constants FootSpeed="3" JumpTime="0.5"><Jump Height="2"/><ClearJumps/></Constants>
</Physics>)");
    ASSERT_NE(physics, nullptr);
    EXPECT_FLOAT_EQ(physics->MOVEMENT_SPEED, 3.0f);
    EXPECT_FLOAT_EQ(physics->DefConstants.FootSpeed, 3.0f);
    // "ClearJumps" empties before the "Jump" children are read.
    EXPECT_EQ(physics->NUM_JUMPS, 1);
}

TEST_F(NPhysicsComponentTest, UnitsScaleOnlyTheLengthKeys)
{
    // The converter knows Feet and the block says feet; the lengths are multiplied by 12 only if
    // both spellings hash alike.
    AddUnitConverter([](NHashedString unit) { return unit == NHashedString::FromText("Feet") ? 12.0f : 1.0f; });
    NPhysicsComponent* physics = SpawnPhysics("Units", R"(<Physics>
  <Constants Default="true" Units="feet" FootSpeed="2" JumpTime="0.5" EffectsThreshold="0.5" MovingJumpDelta="1"
             FastFallGravMult="2" TermVelScalar="3" GroundFriction="4" RollVelThreshold="5"><Jump Height="1"/></Constants>
</Physics>)");
    ASSERT_NE(physics, nullptr);
    const NPhysicsConstants& c = physics->MyConstants;
    EXPECT_FLOAT_EQ(c.FootSpeed, 24.0f);
    EXPECT_FLOAT_EQ(c.JumpHeights[0], 12.0f);
    // EffectsThreshold counts as a length, 0.5 * 12 = 6, whereas the RollVelThreshold key, checked
    // last, does not and stays 5.
    EXPECT_FLOAT_EQ(c.EffectsThreshold, 6.0f);
    EXPECT_FLOAT_EQ(c.MovingJumpDelta, 12.0f);
    EXPECT_FLOAT_EQ(c.JumpTime, 0.5f);
    EXPECT_FLOAT_EQ(c.FastFallGravMult, 2.0f);
    EXPECT_FLOAT_EQ(c.TermVelScalar, 3.0f);
    EXPECT_FLOAT_EQ(c.GroundFriction, 4.0f);
    EXPECT_FLOAT_EQ(c.RollBounceSlideVelocityThreshold, 5.0f);
}

TEST_F(NPhysicsComponentTest, InertiaTapsAscendGeometrically)
{
    struct Case
    {
        int32_t count;
        float min, max;
        std::vector<float> frictions;
    };
    // The bank holds a first tap without friction and then count taps from min to max, each larger
    // than the last by the same factor: for 3 taps from 1 to 4 that is the square root of 4,
    // giving 1, 2, 4. Input that allows no such series leaves the frictionless tap alone.
    const Case cases[] = {
        {3, 1.0f, 4.0f, {0, 1, 2, 4}},
        {2, 0.5f, 8.0f, {0, 0.5f, 8}},
        {1, 1.0f, 4.0f, {0}},  // fewer than two
        {3, 0.0f, 4.0f, {0}},  // no positive minimum
        {3, 4.0f, 4.0f, {0}},  // no span
    };
    for (const Case& c : cases)
    {
        NPhysicsComponent physics;
        physics.SetupInertiaTaps(c.count, c.min, c.max);
        ASSERT_EQ(physics.GetInertiaTaps().GetCount(), c.frictions.size());
        for (size_t i = 0; i < c.frictions.size(); ++i)
            EXPECT_NEAR(physics.GetInertiaTaps()[static_cast<uint32_t>(i)].friction, c.frictions[i], 1e-5f);
    }
}

TEST_F(NPhysicsComponentTest, CountsFromDataAreCapped)
{
    std::string jumps;
    for (int i = 0; i < 100; ++i)
        jumps += R"(<Jump Height="1"/>)";
    // The data asks for 100 heights and a hundred million taps; loading must stop at the limits
    // instead of reserving what is asked.
    NPhysicsComponent* physics = SpawnPhysics("Huge", R"(<Physics><Constants Default="true" JumpTime="1">)" + jumps +
                                                          R"(</Constants><Inertia NumTaps="100000000" MinFriction="1" MaxFriction="2"/></Physics>)");
    ASSERT_NE(physics, nullptr);
    EXPECT_EQ(physics->MyConstants.JumpHeights.GetCount(), NPhysicsConstants::kMaxJumpHeights);
    // One more than the limit, for the frictionless tap at the front.
    EXPECT_EQ(physics->GetInertiaTaps().GetCount(), static_cast<uint32_t>(NPhysicsComponent::kMaxInertiaTaps) + 1);

    // Saved state naming a huge or negative series, and a jump count far
    // beyond the heights kept.
    NDefNode state;
    EZNode::SetInt(state, NHashedString::FromText("MyConstants.JumpHeights.size"), 1000000000);
    // A negative size gives an empty series; turned to unsigned unchecked it would be over four
    // billion.
    EZNode::SetInt(state, NHashedString::FromText("DefConstants.JumpHeights.size"), -5);
    EZNode::SetInt(state, NHashedString::FromText("NUM_JUMPS"), 2000000000);
    // The largest int32_t: adding even one jump to it would overflow.
    EZNode::SetInt(state, NHashedString::FromText("MaxJumps"), 2147483647);
    EZNode::SetInt(state, NHashedString::FromText("JumpsRemaining"), 2147483647);
    NArray<NString> strings;
    physics->Load(state, strings, true);
    EXPECT_EQ(physics->MyConstants.JumpHeights.GetCount(), NPhysicsConstants::kMaxJumpHeights);
    EXPECT_EQ(physics->DefConstants.JumpHeights.GetCount(), 0u);
    EXPECT_LE(physics->MaxJumps, 1024);
    EXPECT_LE(physics->NUM_JUMPS, 1024);
    // A jump index past the heights kept keeps the previous jump's values.
    physics->THIS_JUMP_HEIGHT = 7.0f;
    // Index 500 is beyond the list, so nothing may be read from it; the 7 set above must survive.
    physics->PrepareJump(500);
    EXPECT_FLOAT_EQ(physics->THIS_JUMP_HEIGHT, 7.0f);
    physics->StartJump(); // spends from a capped count without overflowing
    EXPECT_LE(physics->JumpsRemaining, 1025);
}

TEST_F(NPhysicsComponentTest, ValuesThatAreNoNumbersNeverBecomeMovement)
{
    // 1e-30 is a valid float, but its square in the gravity formula is not: 1e-60 falls below the
    // range and becomes 0, and dividing by it gives infinity.
    NPhysicsComponent* physics = SpawnPhysics("Nan", R"(<Physics>
  <Constants Default="true" FootSpeed="nan" JumpTime="1e-30"><Jump Height="inf"/><Jump Height="3"/></Constants>
</Physics>)");
    ASSERT_NE(physics, nullptr);
    // A foot speed that is no number becomes 0, but an infinite height is dropped from the list
    // altogether, so only the 3 is left.
    EXPECT_FLOAT_EQ(physics->MyConstants.FootSpeed, 0.0f);
    ASSERT_EQ(physics->MyConstants.JumpHeights.GetCount(), 1u);
    // A jump time near 0 gives gravity beyond any float: those values are 0.
    for (float value : {physics->CANON_JUMP_UP, physics->CANON_GRAV_DOWN, physics->TERMINAL_VELOCITY,
                        physics->CANON_GRAV_DOWN_SHORT, physics->EFFECTS_THRESHOLD})
        EXPECT_TRUE(std::isfinite(value));
}

TEST_F(NPhysicsComponentTest, SavedStateRoundTripsAndSavedHeightsResizeTheirOwnRecord)
{
    NPhysicsComponent* physics = SpawnPhysics("Saved", R"(<Physics>
  <Constants Default="true" FootSpeed="4" JumpTime="0.5"><Jump Height="2"/></Constants>
  <Bounce Remaining="3" Dampening="0.5" Threshold="1"/>
</Physics>)");
    ASSERT_NE(physics, nullptr);
    physics->bGrounded = true;
    physics->GroundNormal = Vec3(0, 0.6f, 0.8f);
    physics->GroundMaterial_Surface = NHashedString::FromText("Felt");
    physics->bCanWallJump = true;
    NDefNode saved;
    NArray<NString> strings;
    physics->Save(saved, strings);
    // Edits the saved state so the two records differ in length: three heights for the defaults,
    // one for the live set. Loading has to size each from its own key.
    EZNode::SetInt(saved, NHashedString::FromText("DefConstants.JumpHeights.size"), 3);
    EZNode::SetFloat(saved, NHashedString::FromText("DefConstants.JumpHeights[1]"), 5.0f);
    EZNode::SetFloat(saved, NHashedString::FromText("DefConstants.JumpHeights[2]"), 6.0f);

    NPhysicsComponent restored;
    restored.Load(saved, strings, true);
    EXPECT_EQ(restored.BouncesRemaining, 3);
    EXPECT_FLOAT_EQ(restored.BounceDampening, 0.5f);
    EXPECT_TRUE(restored.bGrounded);
    EXPECT_TRUE(restored.bCanWallJump);
    EXPECT_EQ(restored.GroundNormal, Vec3(0, 0.6f, 0.8f));
    EXPECT_EQ(restored.GroundMaterial_Surface, NHashedString::FromText("Felt"));
    EXPECT_FLOAT_EQ(restored.MOVEMENT_SPEED, 4.0f);
    // The speed of a fall from height 2 under gravity 16: sqrt(2 * 16 * 2) = 8.
    EXPECT_FLOAT_EQ(restored.TERMINAL_VELOCITY, 8.0f);
    EXPECT_FLOAT_EQ(restored.MyConstants.FootSpeed, 4.0f);
    ASSERT_EQ(restored.MyConstants.JumpHeights.GetCount(), 1u);
    ASSERT_EQ(restored.DefConstants.JumpHeights.GetCount(), 3u);
    // Only entries 1 and 2 were written by hand; entry 0 is still the 2 that Save stored.
    EXPECT_FLOAT_EQ(restored.DefConstants.JumpHeights[0], 2.0f);
    EXPECT_FLOAT_EQ(restored.DefConstants.JumpHeights[1], 5.0f);
    EXPECT_FLOAT_EQ(restored.DefConstants.JumpHeights[2], 6.0f);
    // Taps are not saved: a restored entity keeps its own bank.
    EXPECT_EQ(restored.GetInertiaTaps().GetCount(), 1u);
}

TEST_F(NPhysicsComponentTest, InitPhysicsMakesOneJumpLive)
{
    NPhysicsComponent physics;
    // Height 32 and time 0.3 give 2 * 32 / 0.3 = 213.333 for the jump and 2 * 32 / 0.09 = 711.111
    // for gravity. A fall over the same height ends at the jump speed again.
    physics.InitPhysics(0.0f, 32.0f, 0.3f, 1.0f, 0.0f);
    EXPECT_NEAR(physics.CANON_JUMP_UP, 213.333f, 1e-3f);
    EXPECT_NEAR(physics.CANON_GRAV_DOWN, 711.111f, 1e-2f);
    EXPECT_NEAR(physics.TERMINAL_VELOCITY, 213.333f, 1e-3f);
    // The defaults are left alone and still have no heights.
    EXPECT_EQ(physics.DefConstants.JumpHeights.GetCount(), 0u);
}

TEST_F(NPhysicsComponentTest, BlockAttributesSetTheSuppressFlags)
{
    // Both suppress keys set the same flag, and yes and on are read as true.
    NPhysicsComponent* physics = SpawnPhysics("Suppressed",
                                              R"(<Physics SuppressPhysics="false" Suppress="yes" SuppressTerminal="on"/>)");
    ASSERT_NE(physics, nullptr);
    EXPECT_TRUE(physics->bSuppressPhysics); // the second key wins
    EXPECT_TRUE(physics->bSuppressTerminalVelocity);
    EXPECT_FALSE(physics->bSkipInitialGrounding); // no grounding while suppressed
}
} // namespace
