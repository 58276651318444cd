// The audio and walk components: positional volume and pan against a
// listener's camera, and footstep, jump and landing sounds with their
// volumes, also as the physics component's lists call them while a ball
// walks and jumps on a floor. The audio manager only queues here; no pass
// runs.

#include "audio/NAudioMgr.h"
#include "audio/NSound.h"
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
#include "data/NStreamMgr.h"
#include "platform/Platform.h"
#include "tests/physics/PhysicsTestFixture.h"
#include "tests/support/ScriptServiceFakes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace
{
// Drives the audio and walk components and judges them by the number of entries queued in the
// audio manager and by the volume, pan and stride values the components keep. One fixture calls
// the components directly, with a game clock that moves only when a test changes the variable
// below. The other lets real physics steps reach them through a spawned walker. Both destroy the
// manager during set-up, because the expected counts are totals that start from an empty queue.
float gTime = 0.0f;

// The application's verb entries: the sounds' bus only.
class SfxBusApp final : public NAppVerbServices
{
public:
    void ScriptText(const NString&) override {}
    void ScriptDialogStart(int32_t) override {}
    void UnlockAchievement(NHashedString) override {}
    NHashedString SfxBusId() override { return NHashedString::FromText("SFX"); }
};

// Refers to the current state only; the previous and render states stay as they were. Tests call
// this repeatedly on one entity, so it relies on CreateComponent handing back the component that
// is already there.
Vec3& PositionOf(NEntity* entity)
{
    return CreateComponent<NSpatialComponent>(entity)->GetCurrent().mPosition;
}

class AudioComponentsTest : public testing::Test
{
protected:
    // Both service tables are copied before the fakes go in, so that TearDown can put back exactly
    // what was there. The fixed seed makes random choices repeat from run to run.
    void SetUp() override
    {
        mScriptBefore = GetScriptServices();
        mVerbsBefore = GetVerbServices();
        mAppScript.fixedGameTime = [] { return gTime; };
        GetScriptServices().app = &mAppScript;
        GetVerbServices().app = &mApp;
        gTime = 0.0f;
        NAudioMgr::DestroyInstance();
        PlatformSrand(1);
    }

    void TearDown() override
    {
        GetScriptServices() = mScriptBefore;
        GetVerbServices() = mVerbsBefore;
        // The listener is shared by all audio components and names an entity local to the test
        // body, which is gone by now; left set, it would carry over into the next test.
        NAudioComponent::SetListener(NHandle());
        NAudioMgr::DestroyInstance();
    }

    NScriptServices mScriptBefore;
    NVerbServices mVerbsBefore;
    SfxBusApp mApp;
    FakeAppScript mAppScript;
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
    // The third source is 5 units to the right, yet expects pan 0 and full volume: close sources
    // stay centred. The last is directly overhead, so it has no sideways part, and at 200 units it
    // is silent.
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
    // One update adds one entry even though it carries both volume and pan, so four cases give
    // four.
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

// Takes away one requirement at a time: first the listener's camera component, then the camera
// inside it, then the listener's position. Only the last update has them all.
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
    // The skipped updates must not touch the remembered values either. The clock stands at 0 and
    // the last update time lies within the quarter second before it, so the send at the end goes
    // through on the large change from -1000, not on elapsed time.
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
    // A move of zero length uses up no stride, so the volume keeps its starting value of 1.
    NWalkComponent::OnGroundMove(&walker, still);
    EXPECT_EQ(walk->GetFootstepVolume(), 1.0f);
    // The part above 0.6 shrinks by a factor of about 0.7788 per footstep: 0.4 becomes 0.3115,
    // then 0.2426.
    const float expected[] = {0.9115f, 0.8426f};
    for (float volume : expected)
    {
        // 6.2 units in small steps: one footstep at the end.
        for (int step = 0; step < 31; ++step)
            NWalkComponent::OnGroundMove(&walker, stride);
        // 31 steps of 0.2 add up to 6.2 only within rounding; this small extra move makes sure
        // that the stride is completed.
        NWalkComponent::OnGroundMove(&walker, last);
        EXPECT_NEAR(walk->GetFootstepVolume(), volume, 1e-4f);
    }
    EXPECT_EQ(audio->GetQueuedCount(), 6u); // voice, volume, play per footstep
    physics->bGrounded = false;
    // 40 steps of 0.2 make 8 units, more than a whole stride, so a footstep would sound here if
    // the walker were grounded.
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
    // Each move is a full stride, which brings the volume down close to its floor of 0.6.
    for (int i = 0; i < 20; ++i)
        NWalkComponent::OnGroundMove(&walker, stride);
    EXPECT_NEAR(walk->GetFootstepVolume(), 0.6f, 0.01f);
    // The landing is judged by the previous velocity, as the current one is already zero. Only the
    // fall counts: 8 of a terminal 10 gives 0.8, while the full speed including the sideways 3
    // would give about 0.85.
    spatial->GetPrevious().mVelocity = Vec3(3.0f, 0.0f, -8.0f);
    spatial->GetCurrent().mVelocity = Vec3();
    physics->TERMINAL_VELOCITY = 10.0f;
    const uint32_t before = NAudioMgr::GetInstance()->GetQueuedCount();
    NWalkComponent::OnLand(&walker, NCollisionHit(), true);
    EXPECT_NEAR(walk->GetFootstepVolume(), 0.8f, 1e-5f);
    EXPECT_EQ(walk->GetStrideCountdown(), walk->GetStrideLength());
    // The landing voice: made, volume, pan, start, play.
    EXPECT_EQ(NAudioMgr::GetInstance()->GetQueuedCount(), before + 5);
    // A jump adds six entries, for the whoosh and the footstep that goes with it.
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
    // This entity has neither a walk nor a physics component, so the callbacks must cope with
    // finding nothing. The move is longer than a stride, so distance is not what keeps it quiet.
    NWalkComponent::OnGroundMove(&other, moved);
    NWalkComponent::OnJump(&other, 0);
    EXPECT_EQ(NAudioMgr::GetInstance()->GetQueuedCount(), 0u);
}

// The walk component follows a ball that the physics component moves.
class WalkOnTheFloorTest : public PhysicsTestFixture
{
protected:
    // The manager is replaced after the base set-up, so nothing queued there can enter the counts.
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
    // The volume first drops from 1 when a footstep plays, which marks the end of the first
    // stride. The step limit keeps a silent walker from looping forever.
    while (walk->GetFootstepVolume() == 1.0f && steps < 600)
    {
        Step();
        ++steps;
    }
    // 6.2 units at running speed 4.
    EXPECT_NEAR(static_cast<float>(steps) * kStep * 4.0f, 6.2f, 0.1f);
    EXPECT_EQ(audio->GetQueuedCount(), 3u) << "one footstep: voice, volume, play";

    SetControl("MoveRight", 0.0f);
    // The jump is held for a single step and then released, so that one press gives one jump.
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
TEST_F(WalkOnTheFloorTest, TheEnginesWalkSoundsAreThereUnderTheNamesTheyArePlayedBy)
{
    // The package must be known before the walker is spawned, because loading the walk component
    // is what registers the sounds.
    NStreamMgr::GetInstance()->AddPackageSource(VELK_PACKAGE_DIR "/Engine.npk");
    MakeFlatFloor();
    SpawnNamed("Stepper", Walker("", "", "<Walk/>", R"(Z="0.6")"));
    NAudioMgr* audio = NAudioMgr::GetInstance();
    const struct
    {
        const char* format;
        int count;
    } sets[] = {{"footstep_concrete_walk_%02d.wav", 22}, {"whoosh_swish_med_%02d.wav", 5},
                {"footstep_concrete_land_v2_%02d.wav", 6}};
    int registered = 0;
    for (const auto& set : sets)
    {
        // Variants count from 1 with two digits, so the first name is
        // footstep_concrete_walk_01.wav.
        for (int variant = 1; variant <= set.count; ++variant)
        {
            char name[64];
            snprintf(name, sizeof(name), set.format, variant);
            const uint32_t handle = audio->FindSound(NHashedString::FromText(name));
            ASSERT_NE(handle, 0u) << name;
            auto* sound = dynamic_cast<NStaticSound*>(audio->GetObject(handle));
            ASSERT_NE(sound, nullptr) << name << " is kept in memory";
            const NAudioRegion data = sound->GetBuffer();
            int loudest = 0;
            // Joins two bytes, low byte first, into a signed 16-bit sample: 0x18 and 0xFC give
            // 0xFC18, which is -1000. Widening to int before abs keeps -32768 in range. The bound
            // skips an odd last byte, and an empty buffer leaves the peak at 0, which fails the
            // check.
            for (uint32_t i = 0; i + 1 < data.mSize; i += 2)
                loudest = std::max(loudest, std::abs(int(int16_t(uint16_t(data.mData[i] | data.mData[i + 1] << 8)))));
            EXPECT_GT(loudest, 1000) << name << " is heard";
            ++registered;
        }
    }
    EXPECT_EQ(registered, 33);
    // A second walker finds them registered.
    SpawnNamed("Follower", Walker("", "", "<Walk/>", R"(Z="0.6" X="3")"));
    // The total equals 22 + 5 + 6, so the second walker added no duplicates and nothing else is
    // registered.
    EXPECT_EQ(audio->GetSoundCount(), 33u);
}
} // namespace
