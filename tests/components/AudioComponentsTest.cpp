// The audio and walk components: positional volume and pan against a
// listener's camera, and footstep, jump and landing sounds with their
// volumes. The audio manager only queues here; no pass runs.

#include "audio/NAudioMgr.h"
#include "components/NAudioComponent.h"
#include "components/NCameraComponent.h"
#include "components/NWalkComponent.h"
#include "entity/ComponentAccess.h"
#include "entity/NEntity.h"
#include "entity/ScriptServices.h"
#include "entity/VerbServices.h"
#include "platform/Platform.h"

#include <gtest/gtest.h>

#include <map>

namespace
{
std::map<NEntity*, Vec3> gPositions;
bool gGrounded = true;
float gTime = 0.0f;

bool Position(NEntity* entity, Vec3& out)
{
    if (gPositions.count(entity) == 0)
        return false;
    out = gPositions[entity];
    return true;
}

bool LeftAxis(const NCamera*, Vec3& out)
{
    out = Vec3(0.0f, 1.0f, 0.0f);
    return true;
}

class AudioComponentsTest : public testing::Test
{
protected:
    void SetUp() override
    {
        mScriptBefore = GetScriptServices();
        mVerbsBefore = GetVerbServices();
        NScriptServices& script = GetScriptServices();
        script.spatialPosition = &Position;
        script.isGrounded = [](NEntity*) { return gGrounded; };
        script.fixedGameTime = [] { return gTime; };
        GetVerbServices().sfxBusId = [] { return NHashedString::FromText("SFX"); };
        NAudioComponent::sCameraLeftAxis = &LeftAxis;
        gPositions.clear();
        gGrounded = true;
        gTime = 0.0f;
        NAudioMgr::DestroyInstance();
        PlatformSrand(1);
    }

    void TearDown() override
    {
        GetScriptServices() = mScriptBefore;
        GetVerbServices() = mVerbsBefore;
        NAudioComponent::sCameraLeftAxis = nullptr;
        NWalkComponent::sPhysics = NWalkComponent::PhysicsHooks();
        NAudioComponent::SetListener(NHandle());
        NAudioMgr::DestroyInstance();
    }

    NScriptServices mScriptBefore;
    NVerbServices mVerbsBefore;
};

TEST_F(AudioComponentsTest, VolumeFollowsTheDistanceAndPanTheCameraSide)
{
    NEntity listener;
    int cameraStandIn = 0;
    CreateComponent<NCameraComponent>(&listener)->SetCamera(reinterpret_cast<NCamera*>(&cameraStandIn));
    NEntity source;
    NAudioComponent* audio = CreateComponent<NAudioComponent>(&source);
    NAudioComponent::SetListener(HandleOf(&listener));
    gPositions[&listener] = Vec3(0.0f, 0.0f, 0.0f);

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
        gPositions[&source] = c.at;
        gTime += 1.0f; // past the quarter second: always sent
        audio->UpdatePositional(5);
        EXPECT_NEAR(audio->GetLastVolume(), c.volume, 1e-4f) << c.at.x << " " << c.at.y;
        EXPECT_NEAR(audio->GetLastPan(), c.pan, 1e-5f) << c.at.x << " " << c.at.y;
    }
    EXPECT_EQ(NAudioMgr::GetInstance()->GetQueuedCount(), 4u);
    // Small changes within a quarter second are not sent again.
    gPositions[&source] = Vec3(0.0f, 0.0f, 199.0f);
    gTime += 0.1f;
    audio->UpdatePositional(5);
    EXPECT_EQ(NAudioMgr::GetInstance()->GetQueuedCount(), 4u);
}

TEST_F(AudioComponentsTest, WithoutListenerCameraNothingIsSent)
{
    NEntity listener;
    NEntity source;
    NAudioComponent* audio = CreateComponent<NAudioComponent>(&source);
    NAudioComponent::SetListener(HandleOf(&listener));
    gPositions[&listener] = Vec3();
    gPositions[&source] = Vec3(50.0f, 0.0f, 0.0f);
    audio->UpdatePositional(5);
    EXPECT_EQ(NAudioMgr::GetInstance()->GetQueuedCount(), 0u);
    EXPECT_EQ(audio->GetLastVolume(), -1000.0f);
    EXPECT_LE(audio->GetLastUpdateTime(), 0.0f);
    EXPECT_GT(audio->GetLastUpdateTime(), -0.25f);
}

TEST_F(AudioComponentsTest, FootstepsEveryStrideAtFallingVolumes)
{
    NEntity walker;
    NWalkComponent* walk = CreateComponent<NWalkComponent>(&walker);
    NAudioMgr* audio = NAudioMgr::GetInstance();
    NWalkComponent::OnGroundMove(&walker, Vec3());
    EXPECT_EQ(walk->GetFootstepVolume(), 1.0f);
    const float expected[] = {0.9115f, 0.8426f};
    for (float volume : expected)
    {
        // 6.2 units in small steps: one footstep at the end.
        for (int step = 0; step < 31; ++step)
            NWalkComponent::OnGroundMove(&walker, Vec3(0.2f, 0.0f, 0.0f));
        NWalkComponent::OnGroundMove(&walker, Vec3(0.001f, 0.0f, 0.0f));
        EXPECT_NEAR(walk->GetFootstepVolume(), volume, 1e-4f);
    }
    EXPECT_EQ(audio->GetQueuedCount(), 6u); // voice, volume, play per footstep
    gGrounded = false;
    for (int step = 0; step < 40; ++step)
        NWalkComponent::OnGroundMove(&walker, Vec3(0.2f, 0.0f, 0.0f));
    EXPECT_EQ(audio->GetQueuedCount(), 6u);
}

TEST_F(AudioComponentsTest, HardLandingRaisesTheFootstepVolume)
{
    NEntity walker;
    NWalkComponent* walk = CreateComponent<NWalkComponent>(&walker);
    for (int i = 0; i < 20; ++i)
        NWalkComponent::OnGroundMove(&walker, Vec3(6.2f, 0.0f, 0.0f));
    EXPECT_NEAR(walk->GetFootstepVolume(), 0.6f, 0.01f);
    NWalkComponent::sPhysics.landingVelocities = [](NEntity*, Vec3& previous, Vec3& current, float& terminal) {
        previous = Vec3(3.0f, 0.0f, -8.0f);
        current = Vec3(0.0f, 0.0f, 0.0f);
        terminal = 10.0f;
        return true;
    };
    const uint32_t before = NAudioMgr::GetInstance()->GetQueuedCount();
    NWalkComponent::OnLand(&walker, nullptr, true);
    EXPECT_NEAR(walk->GetFootstepVolume(), 0.8f, 1e-5f);
    EXPECT_EQ(walk->GetStrideCountdown(), walk->GetStrideLength());
    // The landing voice: made, volume, pan, start, play.
    EXPECT_EQ(NAudioMgr::GetInstance()->GetQueuedCount(), before + 5);
    NWalkComponent::OnJump(&walker);
    EXPECT_EQ(NAudioMgr::GetInstance()->GetQueuedCount(), before + 11);
}

TEST_F(AudioComponentsTest, WalkWithoutPhysicsDoesNothing)
{
    NEntity walker;
    NWalkComponent* walk = CreateComponent<NWalkComponent>(&walker);
    walk->PostLoad(NHandle(), false);
    NEntity other;
    NWalkComponent::OnGroundMove(&other, Vec3(10.0f, 0.0f, 0.0f));
    NWalkComponent::OnJump(&other);
    EXPECT_EQ(NAudioMgr::GetInstance()->GetQueuedCount(), 0u);
}
} // namespace
