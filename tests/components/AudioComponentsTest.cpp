// The audio and walk components: positional volume and pan against a
// listener's camera, and footstep, jump and landing sounds with their
// volumes, also as the physics component's lists call them while a ball
// walks and jumps on a floor. The audio manager only queues here; no pass
// runs.

#include "audio/NAudioMgr.h"
#include "components/NAudioComponent.h"
#include "components/NCamera.h"
#include "components/NCameraComponent.h"
#include "components/NWalkComponent.h"
#include "entity/ComponentAccess.h"
#include "entity/NEntity.h"
#include "entity/ScriptServices.h"
#include "entity/VerbServices.h"
#include "physics/NCollisionHit.h"
#include "physics/NPhysicsComponent.h"
#include "physics/NSpatialComponent.h"
#include "platform/Platform.h"
#include "tests/physics/PhysicsTestFixture.h"

#include <gtest/gtest.h>

namespace
{
float gTime = 0.0f;

Vec3& PositionOf(NEntity* entity)
{
    return CreateComponent<NSpatialComponent>(entity)->GetCurrent().mPosition;
}

class AudioComponentsTest : public testing::Test
{
protected:
    void SetUp() override
    {
        mScriptBefore = GetScriptServices();
        mVerbsBefore = GetVerbServices();
        GetScriptServices().fixedGameTime = [] { return gTime; };
        GetVerbServices().sfxBusId = [] { return NHashedString::FromText("SFX"); };
        gTime = 0.0f;
        NAudioMgr::DestroyInstance();
        PlatformSrand(1);
    }

    void TearDown() override
    {
        GetScriptServices() = mScriptBefore;
        GetVerbServices() = mVerbsBefore;
        NAudioComponent::SetListener(NHandle());
        NAudioMgr::DestroyInstance();
    }

    NScriptServices mScriptBefore;
    NVerbServices mVerbsBefore;
};

TEST_F(AudioComponentsTest, VolumeFollowsTheDistanceAndPanTheCameraSide)
{
    // Looking along +x, the camera's left axis is +y.
    NCamera camera(60.0f, 1.0f, 0.01f, 1000.0f);
    NEntity listener;
    CreateComponent<NCameraComponent>(&listener)->SetCamera(&camera);
    NEntity source;
    NAudioComponent* audio = CreateComponent<NAudioComponent>(&source);
    NAudioComponent::SetListener(HandleOf(&listener));
    PositionOf(&listener) = Vec3(0.0f, 0.0f, 0.0f);

    struct Case
    {
        Vec3 at;
        float volume;
        float pan;
    };
    const Case cases[] = {
        {Vec3(96.0f, 0.0f, 0.0f), 0.1625f, 0.0f},
        {Vec3(0.0f, 20.0f, 0.0f), 0.8768f, -1.0f}, // along the camera's left axis
        {Vec3(0.0f, -5.0f, 0.0f), 1.0f, 0.0f},
        {Vec3(0.0f, 0.0f, 200.0f), 0.0f, 0.0f},
    };
    for (const Case& c : cases)
    {
        PositionOf(&source) = c.at;
        gTime += 1.0f; // past the quarter second: always sent
        audio->UpdatePositional(5);
        EXPECT_NEAR(audio->GetLastVolume(), c.volume, 1e-4f) << c.at.x << " " << c.at.y;
        EXPECT_NEAR(audio->GetLastPan(), c.pan, 1e-5f) << c.at.x << " " << c.at.y;
    }
    EXPECT_EQ(NAudioMgr::GetInstance()->GetQueuedCount(), 4u);
    // Small changes within a quarter second are not sent again.
    PositionOf(&source) = Vec3(0.0f, 0.0f, 199.0f);
    gTime += 0.1f;
    audio->UpdatePositional(5);
    EXPECT_EQ(NAudioMgr::GetInstance()->GetQueuedCount(), 4u);

    // The camera turned to look along +y: the source at +y is straight ahead.
    camera.Yaw(1.5707964f);
    PositionOf(&source) = Vec3(0.0f, 20.0f, 0.0f);
    gTime += 1.0f;
    audio->UpdatePositional(5);
    EXPECT_NEAR(audio->GetLastPan(), 0.0f, 1e-4f);
}

TEST_F(AudioComponentsTest, WithoutListenerCameraOrBodiesNothingIsSent)
{
    NCamera camera(60.0f, 1.0f, 0.01f, 1000.0f);
    NEntity listener;
    NEntity source;
    NAudioComponent* audio = CreateComponent<NAudioComponent>(&source);
    NAudioComponent::SetListener(HandleOf(&listener));
    PositionOf(&listener) = Vec3();
    PositionOf(&source) = Vec3(50.0f, 0.0f, 0.0f);
    audio->UpdatePositional(5);
    NCameraComponent* cameraComponent = CreateComponent<NCameraComponent>(&listener);
    audio->UpdatePositional(5);
    EXPECT_EQ(NAudioMgr::GetInstance()->GetQueuedCount(), 0u) << "a camera component without a camera";
    NEntity bodiless;
    CreateComponent<NCameraComponent>(&bodiless)->SetCamera(&camera);
    NAudioComponent::SetListener(HandleOf(&bodiless));
    audio->UpdatePositional(5);
    EXPECT_EQ(NAudioMgr::GetInstance()->GetQueuedCount(), 0u) << "a listener without a spatial component";
    EXPECT_EQ(audio->GetLastVolume(), -1000.0f);
    EXPECT_LE(audio->GetLastUpdateTime(), 0.0f);
    EXPECT_GT(audio->GetLastUpdateTime(), -0.25f);
    cameraComponent->SetCamera(&camera);
    NAudioComponent::SetListener(HandleOf(&listener));
    audio->UpdatePositional(5);
    EXPECT_EQ(NAudioMgr::GetInstance()->GetQueuedCount(), 1u);
}

TEST_F(AudioComponentsTest, FootstepsEveryStrideAtFallingVolumes)
{
    NEntity walker;
    NWalkComponent* walk = CreateComponent<NWalkComponent>(&walker);
    NPhysicsComponent* physics = CreateComponent<NPhysicsComponent>(&walker);
    physics->bGrounded = true;
    NAudioMgr* audio = NAudioMgr::GetInstance();
    Vec3 still;
    Vec3 stride(0.2f, 0.0f, 0.0f);
    Vec3 last(0.001f, 0.0f, 0.0f);
    NWalkComponent::OnGroundMove(&walker, still);
    EXPECT_EQ(walk->GetFootstepVolume(), 1.0f);
    const float expected[] = {0.9115f, 0.8426f};
    for (float volume : expected)
    {
        // 6.2 units in small steps: one footstep at the end.
        for (int step = 0; step < 31; ++step)
            NWalkComponent::OnGroundMove(&walker, stride);
        NWalkComponent::OnGroundMove(&walker, last);
        EXPECT_NEAR(walk->GetFootstepVolume(), volume, 1e-4f);
    }
    EXPECT_EQ(audio->GetQueuedCount(), 6u); // voice, volume, play per footstep
    physics->bGrounded = false;
    for (int step = 0; step < 40; ++step)
        NWalkComponent::OnGroundMove(&walker, stride);
    EXPECT_EQ(audio->GetQueuedCount(), 6u);
}

TEST_F(AudioComponentsTest, HardLandingRaisesTheFootstepVolume)
{
    NEntity walker;
    NWalkComponent* walk = CreateComponent<NWalkComponent>(&walker);
    NPhysicsComponent* physics = CreateComponent<NPhysicsComponent>(&walker);
    NSpatialComponent* spatial = CreateComponent<NSpatialComponent>(&walker);
    physics->bGrounded = true;
    Vec3 stride(6.2f, 0.0f, 0.0f);
    for (int i = 0; i < 20; ++i)
        NWalkComponent::OnGroundMove(&walker, stride);
    EXPECT_NEAR(walk->GetFootstepVolume(), 0.6f, 0.01f);
    spatial->GetPrevious().mVelocity = Vec3(3.0f, 0.0f, -8.0f);
    spatial->GetCurrent().mVelocity = Vec3();
    physics->TERMINAL_VELOCITY = 10.0f;
    const uint32_t before = NAudioMgr::GetInstance()->GetQueuedCount();
    NWalkComponent::OnLand(&walker, NCollisionHit(), true);
    EXPECT_NEAR(walk->GetFootstepVolume(), 0.8f, 1e-5f);
    EXPECT_EQ(walk->GetStrideCountdown(), walk->GetStrideLength());
    // The landing voice: made, volume, pan, start, play.
    EXPECT_EQ(NAudioMgr::GetInstance()->GetQueuedCount(), before + 5);
    NWalkComponent::OnJump(&walker, 0);
    EXPECT_EQ(NAudioMgr::GetInstance()->GetQueuedCount(), before + 11);
}

TEST_F(AudioComponentsTest, WalkWithoutPhysicsDoesNothing)
{
    NEntity walker;
    NWalkComponent* walk = CreateComponent<NWalkComponent>(&walker);
    walk->PostLoad(NHandle(), false);
    NEntity other;
    Vec3 moved(10.0f, 0.0f, 0.0f);
    NWalkComponent::OnGroundMove(&other, moved);
    NWalkComponent::OnJump(&other, 0);
    EXPECT_EQ(NAudioMgr::GetInstance()->GetQueuedCount(), 0u);
}

// The walk component follows a ball that the physics component moves.
class WalkOnTheFloorTest : public PhysicsTestFixture
{
protected:
    void SetUp() override
    {
        PhysicsTestFixture::SetUp();
        NAudioMgr::DestroyInstance();
        PlatformSrand(1);
    }

    void TearDown() override
    {
        PhysicsTestFixture::TearDown();
        NAudioMgr::DestroyInstance();
    }
};

TEST_F(WalkOnTheFloorTest, TheBallsStridesJumpAndLandingSound)
{
    MakeFlatFloor();
    NEntity* ball = SpawnNamed("Stepper", Walker("", "", "<Walk/>", R"(Z="0.6")"));
    NWalkComponent* walk = GetComponent<NWalkComponent>(ball);
    ASSERT_NE(walk, nullptr);
    ASSERT_TRUE(Physics(ball)->bGrounded);
    NAudioMgr* audio = NAudioMgr::GetInstance();

    SetControl("MoveRight", 1.0f);
    int steps = 0;
    while (walk->GetFootstepVolume() == 1.0f && steps < 600)
    {
        Step();
        ++steps;
    }
    // 6.2 units at running speed 4.
    EXPECT_NEAR(static_cast<float>(steps) * kStep * 4.0f, 6.2f, 0.1f);
    EXPECT_EQ(audio->GetQueuedCount(), 3u) << "one footstep: voice, volume, play";

    SetControl("MoveRight", 0.0f);
    SetJump(true, true);
    Step();
    SetJump(false, false);
    EXPECT_FALSE(Physics(ball)->bGrounded);
    EXPECT_EQ(audio->GetQueuedCount(), 9u) << "the whoosh and a soft footstep";
    for (int step = 0; step < 120 && !Physics(ball)->bGrounded; ++step)
        Step();
    ASSERT_TRUE(Physics(ball)->bGrounded);
    EXPECT_GT(audio->GetQueuedCount(), 9u) << "the landing";
    EXPECT_EQ(walk->GetStrideCountdown(), walk->GetStrideLength()) << "a landing with effects restarts the stride";
}
} // namespace
