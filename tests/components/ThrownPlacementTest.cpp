// Where a thrown object lands: swept from beside its thrower towards its
// spawn place through a one-sided wall (x = 0.5, facing -x, in group 2); and
// the same placement when an anim frame throws an object whose definition
// asks for the collision test.

#include "components/NAnimComponent.h"
#include "components/NSpriteComponent.h"
#include "components/ThrownPlacement.h"
#include "entity/ComponentAccess.h"
#include "physics/NSpatialComponent.h"
#include "tests/components/GameplayTestFixture.h"

#include <gtest/gtest.h>

namespace
{
constexpr float kWallX = 0.5f;
// The gap kept between a stopped sphere and the wall: the centre ends at kWallX minus the radius
// minus this value.
constexpr float kSkin = 0.015f;

class ThrownPlacementTest : public GameplayTestFixture
{
protected:
    void SetUp() override
    {
        GameplayTestFixture::SetUp();
        const float h = 10.0f;
        // Two triangles form a 20 by 20 square. With this order of corners (v1 - v0) x (v2 - v0)
        // points to -x; reversing the indices would turn the one-sided wall round and change which
        // throws it stops.
        AddWorldMesh({Vec3(kWallX, -h, -h), Vec3(kWallX, -h, h), Vec3(kWallX, h, h), Vec3(kWallX, h, -h)},
                     {0, 1, 2, 0, 2, 3});
        UseTestSprites(16, 16);
    }

    void TearDown() override
    {
        // Objects thrown by an anim frame are recorded in the world and no test deletes them
        // itself, so they have to go before the base fixture is torn down.
        for (NEntity* spawned : World().objects)
            DeleteEntity(spawned);
        GameplayTestFixture::TearDown();
    }
};

TEST_F(ThrownPlacementTest, TheThrowStartsBesideTheThrowerAndStopsAtTheWall)
{
    NEntity* none = SpawnXml("Plain.ndd", R"(<Plain/>)");
    NEntity* right = SpawnXml("Right.ndd", R"(<Right><Facing Facing="right"/></Right>)");
    NEntity* left = SpawnXml("Left.ndd", R"(<Left><Facing Facing="left"/></Left>)");
    ASSERT_TRUE(none && right && left);
    Define("Rock.ndd", R"(<Rock><Spatial/><Collision>
  <Primitive Name="Rock" Type="Sphere" Default="true"><Shape Radius="2"/></Primitive></Collision></Rock>)");
    struct Case
    {
        const char* what;
        NEntity* thrower;
        Vec3 start;
        Vec3 target;
        Vec3 expected;
    };
    // A sphere of radius 2 is 4 wide: a facing moves the start by 2 to the
    // thrower's far side, and 2 down.
    const Case cases[] = {
        {"a free path", none, Vec3(-5.0f, 0.0f, 0.0f), Vec3(-3.0f, 0.0f, 1.0f), Vec3(-3.0f, 0.0f, 1.0f)},
        {"through the wall", none, Vec3(-5.0f, 3.0f, 0.0f), Vec3(6.0f, 0.0f, 1.0f),
         Vec3(kWallX - 2.0f - kSkin, 0.0f, 1.0f)},
        {"thrower facing right", right, Vec3(0.0f, 0.0f, 0.0f), Vec3(6.0f, 0.0f, 1.0f),
         Vec3(kWallX - 2.0f - kSkin, 0.0f, 1.0f)},
        {"thrower facing left: starts behind the wall", left, Vec3(0.0f, 0.0f, 0.0f), Vec3(6.0f, 0.0f, 1.0f),
         Vec3(6.0f, 0.0f, 1.0f)},
    };
    // For the thrower facing right the start moves from x = 0 to -2, in front of the wall, and the
    // rock stops at 0.5 - 2 - 0.015 = -1.515. Facing left, it starts at x = 2 and meets the wall
    // from its open side, so it reaches 6. The wall holds back x alone: y and z still arrive at
    // the target's values, even from a start at y = 3.
    for (const Case& c : cases)
    {
        NEntity* rock = Spawn({"Rock.ndd"});
        ASSERT_NE(rock, nullptr);
        NSpatialComponent* spatial = GetComponent<NSpatialComponent>(rock);
        // The rock stands at its target before the call, as if just spawned there. A placement
        // that did nothing would therefore fail both cases that end at the wall.
        spatial->GetCurrent().mPosition = c.target;
        PlaceThrownObject(rock, c.start, c.target, c.thrower->GetHandle());
        ExpectNear3(spatial->GetCurrent().mPosition, c.expected, 1e-3f);
        Delete(rock);
    }
}

TEST_F(ThrownPlacementTest, AThrowingFrameAsksForTheCollisionTest)
{
    Define("Rock.ndd", R"(<Rock><Throw DoCollisionTest="true"/><Spatial/><Collision>
  <Primitive Name="Rock" Type="Sphere" Default="true"><Shape Radius="0.5"/></Primitive></Collision></Rock>)");
    // The pebble has the same shape and location as the rock but no Throw element, so any
    // difference in where they land comes from DoCollisionTest.
    Define("Pebble.ndd", R"(<Pebble><Spatial/><Collision>
  <Primitive Name="Pebble" Type="Sphere" Default="true"><Shape Radius="0.5"/></Primitive></Collision></Pebble>)");
    NEntity* thrower = SpawnXml("Thrower.ndd", R"(<Thrower><Render/><Sprite Sheet="t.dds" Name="T"/>
  <Spatial><Position><Vector X="-3"/></Position></Spatial><Facing Facing="right"/>
  <Collision><Primitive Name="Body" Type="Sphere" Default="true"><Shape Radius="0.5"/></Primitive></Collision>
  <Anim><AttachTemp Name="Rock" AutoSpawn="Rock.ndd"/><AttachTemp Name="Pebble" AutoSpawn="Pebble.ndd"/>
    <Sequence Name="Throw" Duration="1" StartPlaying="True"><Frame>
      <AttachInst Template="Rock"><Location><Vector X="6"/></Location></AttachInst>
      <AttachInst Template="Pebble"><Location><Vector X="6"/></Location></AttachInst></Frame></Sequence></Anim></Thrower>)");
    ASSERT_NE(thrower, nullptr);
    // Both objects exist as soon as this call returns; no Step is needed for the frame to spawn
    // them.
    GetComponent<NAnimComponent>(thrower)->PlaySequence(Id("Throw"), true, -1.0f);
    ASSERT_EQ(World().objects.size(), 2u);
    // The objects are recorded in the order of the frame's AttachInst elements, rock first.
    const NSpatialComponent* rock = GetComponent<NSpatialComponent>(World().objects[0]);
    const NSpatialComponent* pebble = GetComponent<NSpatialComponent>(World().objects[1]);
    // The thrower stands at x = -3 and the attachment adds 6, so both aim for x = 3 behind the
    // wall. The rock's centre stops at 0.5 - 0.5 - 0.015 = -0.015.
    EXPECT_NEAR(rock->GetCurrent().mPosition.x, kWallX - 0.5f - kSkin, 1e-3f) << "stopped by the wall";
    // The render position has to follow the swept position, or the rock would be drawn away from
    // where it really is.
    EXPECT_EQ(rock->GetRender().mPosition, rock->GetCurrent().mPosition) << "snapped after the placement";
    EXPECT_FLOAT_EQ(pebble->GetCurrent().mPosition.x, 3.0f) << "no collision test asked for";
}
} // namespace
