/*
 * Runs the player ball, the toys and the camera through fixed steps and compares positions,
 * velocities and view matrices with values worked out beforehand. The plain tests call the
 * controllers' rule functions directly; the PlayerControllerTest fixture sets up an app, and its
 * Step drives the bodies added to it. Input comes from SetControl, which writes the control
 * registry, or in the replay test from fake devices through the input library. The engine's
 * singletons are shared state, so the fixture and TestInput tear them down after use.
 */
#include "game/BrackwinApp.h"
#include "game/BrackwinPlayer.h"
#include "game/BrackwinPlayerControllerComponent.h"
#include "game/CameraShake.h"
#include "game/CapsuleToyControllerComponent.h"
#include "game/GameCallbackComponents.h"
#include "game/GameFlow.h"
#include "game/GameMaterials.h"
#include "game/TableMesh.h"

#include "components/NCamera.h"
#include "core/MathUtil.h"
#include "data/NConfigVar.h"
#include "data/NSaveMgr.h"
#include "data/NStreamMgr.h"
#include "entity/ComponentAccess.h"
#include "entity/EntitySpawn.h"
#include "entity/NEntity.h"
#include "entity/NRenderableComponent.h"
#include "programs/common/EngineParts.h"
#include "programs/common/EngineServices.h"
#include "input/NInputSystem.h"
#include "physics/CollisionContactServices.h"
#include "physics/NCollisionMgr.h"
#include "physics/NPhysicsComponent.h"
#include "physics/NSpatialComponent.h"
#include "physics/PhysicsAppServices.h"
#include "render/NEffect.h"
#include "render/NRenderGroup.h"
#include "render/NRenderable.h"
#include "render/NRenderer.h"
#include "render/NVertexBuffer.h"
#include "tests/input/InputTestSupport.h"
#include "tests/physics/FakePhysicsAppServices.h"
#include "tests/physics/CollisionTestSupport.h"
#include "tests/support/DefinitionFiles.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

namespace
{
constexpr float kStep = 1.0f / 60.0f;

NHashedString Id(const char* text)
{
    return NHashedString::FromText(text);
}

// Takes the RTTI name CapsuleToy, which is enough for the toy controller to move it; a plain
// NEntity with the same component stays where it is.
class TestToy : public NRTTIClass<NEntity, "CapsuleToy">
{
};

// Holds a "Gameplay" control of the control registry at that value, as the
// registry's update would leave it.
void SetControl(const char* name, float value)
{
    NControlMgr* controls = NControlMgr::GetInstance();
    const NHashedString group = Id("Gameplay");
    // Group and control are made on first use, so a test may name a control without setting up the
    // game's bindings.
    if (controls->GetGroup(group) == nullptr)
        controls->AddGroup(group, false, false, false, false);
    NControl* control = controls->GetControl(group, Id(name));
    if (control == nullptr)
        control = controls->AddControl(group, Id(name), false);
    // The value stays until it is written again, so one call acts as a key held over the following
    // steps.
    control->mValue = value;
}

void ReleaseControls()
{
    for (NControlGroup* group : NControlMgr::GetInstance()->GetGroups())
        for (NControl* control : group->mControls)
            control->mValue = 0.0f;
}

class TestApp : public BrackwinApp
{
public:
    ~TestApp() override { delete mCamera; }
    // The test reads no package: none is required.
    void addStreamSources() override {}
    // Takes ownership of the camera and deletes the one before, so a reference got from Camera()
    // earlier is dead afterwards. The destructor deletes the last one.
    void SetCamera(NCamera* camera)
    {
        delete mCamera;
        mCamera = camera;
    }
};

// A body with gravity from its jump (height 2 in 0.5 s) and a foot speed of 8, no collision.
template <class Entity>
Entity* MakeBody(const Vec3& position, const Vec3& velocity)
{
    // The caller owns the body until AddObject hands it to the app. By the fall formula 2h / t^2
    // the jump gives a gravity of 2 * 2 / 0.25 = 16.
    Entity* body = new Entity();
    NArray<NString> strings;
    NSpatialComponent* spatial = CreateComponent<NSpatialComponent>(body);
    spatial->Load(Node("Spatial", {}, {}), strings, false);
    CreateComponent<NPhysicsComponent>(body)->Load(
        Node("Physics", {}, {Node("Constants", {{"Default", "true"}, {"JumpTime", "0.5"}, {"FootSpeed", "8"}}, {Node("Jump", {{"Height", "2"}})})}),
        strings, false);
    spatial->GetCurrent().mPosition = position;
    spatial->GetCurrent().mVelocity = velocity;
    spatial->SnapToCurrent();
    return body;
}

// Gives a test its own app, data home and camera. The order matters: the services in place are
// saved, then replaced, the app is made and preinit run, and the camera follows because
// ResetCamera hands it to the app. init is not called, so what it would create, such as the shake
// noise, is absent.
class PlayerControllerTest : public ::testing::Test
{
protected:
    PlayerControllerTest() : mContactHooks(GetCollisionContactServices()), mPhysicsServices(GetPhysicsAppServices())
    {
        mHome.BecomeDataHome();
        RegisterEngineParts();
        InstallEngineServices();
        mApp = new TestApp();
        mApp->preinit();
        ResetCamera();
        mApp->GetClock().mFixedStepLength = kStep;
    }

    ~PlayerControllerTest() override
    {
        // The entities go first, while the managers their components may use still exist.
        mApp->DeleteAllObjects(false);
        SetCollisionContactServices(mContactHooks);
        SetPhysicsAppServices(mPhysicsServices);
        NCoreApp::DestroyInstance(false);
        NSaveMgr::DestroyInstance();
        NStreamMgr::DestroyInstance();
        NConfigVarMgr::DestroyInstance();
        NCollisionMgr::DestroyInstance();
        NControlMgr::DestroyInstance();
    }

    void Step()
    {
        mApp->GetClock().mFixedTime += kStep;
        mApp->FixedUpdate();
    }

    // The camera looking down 30 degrees along the horizontal direction.
    void AimCamera(const Vec3& direction)
    {
        Vec3 d;
        // The height of direction is dropped, so it needs some horizontal length. For (0, 1, 0)
        // forward is (0, 0.866, -0.5), left is (-1, 0, 0) and their cross product gives up as (0,
        // 0.5, 0.866).
        Vec3Normalize(Vec3(direction.x, direction.y, 0.0f), d);
        NCamera& camera = Camera();
        camera.mForward = Vec3(d.x * std::cos(30.0f * kDegToRad), d.y * std::cos(30.0f * kDegToRad),
                               -std::sin(30.0f * kDegToRad));
        camera.mLeft = Vec3(-d.y, d.x, 0.0f);
        camera.mUp = Vec3Cross(camera.mForward, camera.mLeft);
        // The vectors were written as plain fields, so the camera has to be told that its matrices
        // are out of date.
        camera.MarkDirty();
    }

    // A new camera looking down 30 degrees along +x.
    void ResetCamera()
    {
        NCamera* camera = new NCamera(65.0f, 16.0f / 9.0f, 0.01f, 1000.0f);
        camera->mForward = Vec3(std::cos(30.0f * kDegToRad), 0.0f, -std::sin(30.0f * kDegToRad));
        camera->MarkDirty();
        mApp->SetCamera(camera);
    }

    NCamera& Camera() { return *mApp->GetCamera(); }

    TempFolder mHome;
    TestApp* mApp = nullptr;

private:
    NCollisionContactServices* mContactHooks;
    NPhysicsAppServices* mPhysicsServices;
};

// Elements lie row by row in a flat array, with the translation at 12 to 14. A tolerance of 0 asks
// for equal values.
void ExpectMatrixNear(const NMatrix& a, const NMatrix& b, float tolerance)
{
    for (int row = 0; row < 4; ++row)
        for (int column = 0; column < 4; ++column)
            EXPECT_NEAR(a.m[4 * row + column], b.m[4 * row + column], tolerance) << row << "," << column;
}

// The default table's collision mesh as the world makes it: in group 2, stopping everything.
struct TestTable
{
    // The mesh needs its triangles and its transform source before TransformVertices. A
    // constructor cannot use ASSERT, so the build result is kept in mBuilt for the test to check.
    TestTable()
    {
        TableDimensions dimensions;
        GetDefaultTableDimensions(dimensions);
        mFrame = ComputeTableFrame(dimensions);
        mBuilt = BuildTableCollisionMesh(dimensions, mMesh);
        mMesh.SetTransformSource(&mSource);
        mMesh.TransformVertices();
        mMesh.SetGroupMask(2);
        MakeBlocker(mMesh);
    }

    // Declared before mMesh, which is given its address, so that it is destroyed after the mesh.
    TestTransformSource mSource;
    NCollisionTriMesh mMesh;
    TableFrame mFrame;
    bool mBuilt = false;
};
} // namespace

TEST(PlayerControllerRules, TurnRateFollowsTheNarrowerOfSettingAndCamera)
{
    // The expected rates are 1.5 pi times the tangent of half the narrower of setting and camera,
    // over the tangent of half the wider of setting and 60. At 60 and 35 that is 0.315 / 0.577 =
    // 0.55 of full speed; at 90 the divisor is tan 45 = 1, so the row shows none.
    const float full = 1.5f * kPi;
    const struct
    {
        float setting, camera, rate;
    } cases[] = {
        {60.0f, 65.0f, full},                                                                // looking down
        {60.0f, 60.0f, full},
        {60.0f, 35.0f, full * std::tan(17.5f * kDegToRad) / std::tan(30.0f * kDegToRad)},   // looking up
        {90.0f, 65.0f, full * std::tan(32.5f * kDegToRad)},                                  // wide setting
        {40.0f, 65.0f, full * std::tan(20.0f * kDegToRad) / std::tan(30.0f * kDegToRad)},   // narrow setting
    };
    for (const auto& c : cases)
        EXPECT_NEAR(BrackwinPlayerControllerComponent::TurnRate(c.setting, 60.0f, c.camera), c.rate, 1e-4f)
            << c.setting << " " << c.camera;
}

TEST(PlayerControllerRules, CameraDistanceAndFieldOfViewFollowElevation)
{
    // Both values follow the curve 3t^2 - 2t^3. The distance runs from 12 to 24 between 10 and 45
    // degrees: at 20, t = 10 / 35 gives 0.198, so 12 + 0.198 * 12 = 14.379. The field of view
    // falls from 65 to 35 between -10 and 20: at 5, t = 0.5 gives 50. Rows outside a range keep
    // its end value.
    const struct
    {
        float degrees, distance, fov;
    } cases[] = {
        {-80.0f, 12.0f, 65.0f}, {-10.0f, 12.0f, 65.0f},   {5.0f, 12.0f, 50.0f},
        {10.0f, 12.0f, 42.7778f}, {15.0f, 12.6647f, 37.2222f}, {20.0f, 14.3790f, 35.0f},
        {45.0f, 24.0f, 35.0f},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.degrees);
        EXPECT_NEAR(BrackwinPlayerControllerComponent::CameraDistance(c.degrees * kDegToRad), c.distance, 1e-3f);
        EXPECT_NEAR(BrackwinPlayerControllerComponent::CameraFov(c.degrees * kDegToRad), c.fov, 1e-3f);
    }
}

TEST(PlayerControllerRules, RollingSoundIsFullFromASmoothedSpeedOfAbout25_23)
{
    // The figures fit (speed / 30)^4: 15 gives 0.5^4 = 0.0625, and 0.5 is reached at 30 *
    // 0.5^(1/4), about 25.227, which lies between the two speeds tested.
    EXPECT_EQ(BrackwinPlayerControllerComponent::ShakeForSpeed(0.0f), 0.0f);
    EXPECT_LT(BrackwinPlayerControllerComponent::ShakeForSpeed(25.2f), 0.5f);
    EXPECT_GE(BrackwinPlayerControllerComponent::ShakeForSpeed(25.23f), 0.5f);
    EXPECT_NEAR(BrackwinPlayerControllerComponent::ShakeForSpeed(15.0f), 0.0625f, 1e-6f);
}

TEST(PlayerControllerRules, DiagonalInputHasLengthOne)
{
    NCamera camera(65.0f, 1.0f, 0.01f, 1000.0f);
    // The view points down, but a request stays horizontal at full length: (0, 0.8) is stretched
    // to (0, 1) instead of slowing the ball by the tilt.
    camera.mForward = Vec3(0.0f, 0.8f, -0.6f);
    const Vec3 straight = BrackwinPlayerControllerComponent::MoveRequest(camera, 1.0f, 0.0f);
    EXPECT_NEAR(straight.x, 0.0f, 1e-6f);
    EXPECT_NEAR(straight.y, 1.0f, 1e-6f);
    EXPECT_NEAR(straight.z, 0.0f, 1e-6f);
    // Left of +y about +z is -x.
    const Vec3 diagonal = BrackwinPlayerControllerComponent::MoveRequest(camera, 1.0f, 1.0f);
    // Two full axes would add up to a length of 1.414, which is cut to 1 so that diagonals are no
    // faster. A half push is below 1 and keeps its length.
    EXPECT_NEAR(Vec3Length(diagonal), 1.0f, 1e-6f);
    EXPECT_NEAR(diagonal.x, -std::sqrt(0.5f), 1e-6f);
    EXPECT_NEAR(diagonal.y, std::sqrt(0.5f), 1e-6f);
    const Vec3 half = BrackwinPlayerControllerComponent::MoveRequest(camera, 0.5f, 0.0f);
    EXPECT_NEAR(Vec3Length(half), 0.5f, 1e-6f);
}

TEST(CameraShakeRules, HalfASampleAlongXTurnsOneDegreeAboutY)
{
    const Vec2 angles = ShakeAnglesForSample(Vec2(0.5f, 0.0f));
    EXPECT_NEAR(angles.x, 1.0f * kDegToRad, 1e-7f);
    EXPECT_EQ(angles.y, 0.0f);
    ExpectMatrixNear(ShakeRotation(angles, 1.0f), NMatrix::RotationY(1.0f * kDegToRad), 1e-7f);
    ExpectMatrixNear(ShakeRotation(angles, 0.5f), NMatrix::RotationY(0.5f * kDegToRad), 1e-7f);
    // A still noise does not turn the view at all.
    const Vec2 still = ShakeAnglesForSample(Vec2());
    EXPECT_EQ(still.x, 0.0f);
    EXPECT_EQ(still.y, 0.0f);
}

TEST(CameraShakeRules, NoStrengthGivesThePlainViewProjection)
{
    NCamera camera(60.0f, 1.5f, 0.01f, 1000.0f);
    camera.mPosition = Vec3(-3.0f, -3.0f, 2.0f);
    camera.mForward = Vec3(0.6f, 0.8f, 0.0f);
    camera.MarkDirty();
    const NMatrix shaken = ShakenViewProjection(camera, ShakeAnglesForSample(Vec2(0.3f, -0.7f)), 0.0f);
    ExpectMatrixNear(shaken, camera.GetViewProjection(), 1e-6f);
    // The same sample at full strength has to change the matrix; without this check the comparison
    // above would also pass if the shake did nothing.
    const NMatrix turned = ShakenViewProjection(camera, ShakeAnglesForSample(Vec2(0.3f, -0.7f)), 1.0f);
    EXPECT_GT(std::fabs(turned.m[0] - camera.GetViewProjection().m[0]) +
                  std::fabs(turned.m[9] - camera.GetViewProjection().m[9]),
              1e-4f);
}

TEST(CapsuleToyControllerRules, RollingSevenUnitsTurnsOnce)
{
    const struct
    {
        float distance, turns;
    } cases[] = {{kBallCircumference / 4.0f, 0.25f}, {kBallCircumference / 2.0f, 0.5f}, {kBallCircumference, 1.0f}};
    for (const auto& c : cases)
    {
        TestToy toy;
        NSpatialComponent* spatial = CreateComponent<NSpatialComponent>(&toy);
        // The previous position stays at its default, the origin, so the toy has moved by distance
        // along x. The 0.5 in height adds nothing to the turn.
        spatial->GetCurrent().mPosition = Vec3(c.distance, 0.0f, 0.5f);
        ApplyRollingSpin(*spatial);
        // Rolling along +x turns about +y (up x motion).
        const Quat expected = Quat::FromAxisAngle(Vec3(0.0f, 1.0f, 0.0f), c.turns * kTwoPi);
        // A quarter turn gives w = y = cos 45 = 0.707. A whole turn gives w = cos 180 = -1, so the
        // sign is tested as well as the orientation.
        const Quat& q = spatial->GetCurrent().mRotation;
        EXPECT_NEAR(q.w, expected.w, 1e-5f) << c.turns;
        EXPECT_NEAR(q.y, expected.y, 1e-5f) << c.turns;
    }
    // Falling straight down does not spin.
    TestToy still;
    NSpatialComponent* spatial = CreateComponent<NSpatialComponent>(&still);
    spatial->GetCurrent().mPosition = Vec3(0.0f, 0.0f, -3.0f);
    ApplyRollingSpin(*spatial);
    EXPECT_EQ(spatial->GetCurrent().mRotation, Quat());
}

TEST_F(PlayerControllerTest, ToysSlideWithDragOnTheirHorizontalMotionOnly)
{
    TestToy* toy = MakeBody<TestToy>(Vec3(0.0f, 0.0f, 5.0f), Vec3(4.0f, 0.0f, 3.0f));
    TestToy* free = MakeBody<TestToy>(Vec3(0.0f, 0.0f, 5.0f), Vec3(4.0f, 0.0f, 3.0f));
    CapsuleToyControllerComponent* controller = CreateComponent<CapsuleToyControllerComponent>(toy);
    controller->Tick(kStep, 2);
    // The twin gets a released jump and an empty move with no drag, so the difference of the
    // accelerations is the drag alone: -1 at a speed of 4, a quarter of the speed.
    GetComponent<NPhysicsComponent>(free)->UpdateJumpHold(false);
    GetComponent<NPhysicsComponent>(free)->ApplyMoveInput(Vec3(), false);
    const Vec3 dragged = GetComponent<NSpatialComponent>(toy)->GetCurrent().mAcceleration;
    const Vec3 plain = GetComponent<NSpatialComponent>(free)->GetCurrent().mAcceleration;
    EXPECT_NEAR(dragged.x - plain.x, -1.0f, 1e-6f);
    EXPECT_EQ(dragged.y, plain.y);
    EXPECT_EQ(dragged.z, plain.z);
    // These two were never added to the app, so DeleteAllObjects will not free them.
    delete toy;
    delete free;
}

TEST_F(PlayerControllerTest, OnlyACapsuleToyIsMovedByTheToyController)
{
    NEntity* other = MakeBody<NEntity>(Vec3(0.0f, 0.0f, 5.0f), Vec3(4.0f, 0.0f, 0.0f));
    TestToy* toy = MakeBody<TestToy>(Vec3(0.0f, 0.0f, 5.0f), Vec3(4.0f, 0.0f, 0.0f));
    CreateComponent<CapsuleToyControllerComponent>(other);
    CreateComponent<CapsuleToyControllerComponent>(toy);
    mApp->AddObject(other);
    mApp->AddObject(toy);
    // Both bodies start with the same speed, but a body moves along only when its controller
    // commits the step, and this controller does so for the toy alone.
    Step();
    EXPECT_EQ(GetComponent<NSpatialComponent>(other)->GetCurrent().mPosition.x, 0.0f);
    EXPECT_GT(GetComponent<NSpatialComponent>(toy)->GetCurrent().mPosition.x, 0.0f);
    EXPECT_NE(GetComponent<NSpatialComponent>(toy)->GetCurrent().mRotation, Quat());
}

TEST_F(PlayerControllerTest, CommitMovesTheBallAndCarriesTheCameraBehindIt)
{
    BrackwinPlayer* ball = MakeBody<BrackwinPlayer>(Vec3(2.0f, 3.0f, 10.0f), Vec3());
    CreateComponent<BrackwinPlayerControllerComponent>(ball);
    mApp->AddObject(ball);
    // Forward is the camera's +x.
    SetControl("MoveForward", 1.0f);
    Step();

    NSpatialComponent* spatial = GetComponent<NSpatialComponent>(ball);
    const Vec3 position = spatial->GetCurrent().mPosition;
    EXPECT_GT(position.x, 2.0f);
    // Not grounded: the camera keeps the height 0 it started from.
    const float smoothing = ExpSmoothingFactor(2.0f, kStep);
    // The smoothed velocity starts at 0, so after one step it is the ball's velocity times the
    // factor.
    const float vx = spatial->GetCurrent().mVelocity.x * smoothing;
    // The focus runs 0.2 seconds of smoothed velocity ahead of the ball. Its height is the
    // camera's own 0 plus the 1.125 radius, not the ball's height near 10.
    const Vec3 focus(position.x + 0.2f * vx, position.y, 1.125f);
    // 30 degrees down: distance 12 and the widest view.
    const Vec3 expected = focus - Camera().mForward * 12.0f;
    // Twelve units back along a view 30 degrees down puts the camera 12 * 0.866 = 10.39 behind the
    // focus and at 1.125 + 12 * 0.5 = 7.125 in height.
    EXPECT_NEAR(Camera().mPosition.x, expected.x, 1e-4f);
    EXPECT_NEAR(Camera().mPosition.y, expected.y, 1e-4f);
    EXPECT_NEAR(Camera().mPosition.z, expected.z, 1e-4f);
    EXPECT_NEAR(Camera().mFieldOfView * kRadToDeg, 65.0f, 1e-4f);
    EXPECT_NEAR(Camera().mPitchLimitUp, 15.0f * kDegToRad, 1e-6f);
    EXPECT_NEAR(Camera().mPitchLimitDown, 80.0f * kDegToRad, 1e-6f);
    EXPECT_NEAR(mApp->mShakeAmount, BrackwinPlayerControllerComponent::ShakeForSpeed(std::fabs(vx)), 1e-9f);
    // The ball turned about +y by the distance it rolled.
    const float rolled = position.x - spatial->GetPrevious().mPosition.x;
    const Quat spin = Quat::FromAxisAngle(Vec3(0.0f, 1.0f, 0.0f), rolled / kBallCircumference * kTwoPi);
    EXPECT_NEAR(spatial->GetCurrent().mRotation.w, spin.w, 1e-6f);
    EXPECT_NEAR(spatial->GetCurrent().mRotation.y, spin.y, 1e-6f);
}

// The ball reads its controls through the player controller's queries, which
// the program's physics services answer from the control registry: services
// whose control queries answer nothing leave it still.
TEST_F(PlayerControllerTest, TheBallReadsItsControlsThroughThePlayerControllersQueries)
{
    BrackwinPlayer* ball = MakeBody<BrackwinPlayer>(Vec3(2.0f, 3.0f, 10.0f), Vec3());
    CreateComponent<BrackwinPlayerControllerComponent>(ball);
    mApp->AddObject(ball);
    SetControl("MoveForward", 1.0f);
    SetControl("Jump", 1.0f);
    BrackwinPlayerControllerComponent* controller = GetComponent<BrackwinPlayerControllerComponent>(ball);
    EXPECT_FLOAT_EQ(controller->GetControlValue(Id("Gameplay"), Id("MoveForward")), 1.0f);
    EXPECT_TRUE(controller->IsControlPressed(Id("Gameplay"), Id("Jump")));
    EXPECT_TRUE(controller->IsControlHeld(Id("Gameplay"), Id("Jump")));

    // This fake answers no control query but passes the app's time on, so the step runs while the
    // registry still holds its values.
    FakePhysicsAppServices silent;
    silent.fixedTime = [this] { return mApp->GetClock().mFixedTime; };
    SetPhysicsAppServices(&silent);
    EXPECT_FLOAT_EQ(controller->GetControlValue(Id("Gameplay"), Id("MoveForward")), 0.0f);
    EXPECT_FALSE(controller->IsControlPressed(Id("Gameplay"), Id("Jump")));
    Step();
    EXPECT_FLOAT_EQ(GetComponent<NSpatialComponent>(ball)->GetCurrent().mPosition.x, 2.0f);

    // The registry was never cleared: once the engine's services answer again, the same held
    // MoveForward moves the ball.
    InstallEngineServices();
    Step();
    EXPECT_GT(GetComponent<NSpatialComponent>(ball)->GetCurrent().mPosition.x, 2.0f);
}

TEST_F(PlayerControllerTest, TheLastQueuedRelocationWinsAtTheEndOfTheStep)
{
    BrackwinPlayer* ball = MakeBody<BrackwinPlayer>(Vec3(0.0f, 0.0f, -4.0f), Vec3());
    BrackwinPlayerControllerComponent* controller = CreateComponent<BrackwinPlayerControllerComponent>(ball);
    NPhysicsComponent* physics = GetComponent<NPhysicsComponent>(ball);
    physics->SetGrounded();
    mApp->AddObject(ball);
    // Enough for the queue to outgrow its first block: emptying it then frees it.
    for (int i = 0; i < 40; ++i)
        controller->QueueRelocation(Vec3(9.0f, 9.0f, 9.0f), Vec3(1.0f, 1.0f, 1.0f));
    controller->QueueRelocation(Vec3(-50.858f, -25.858f, -2.3125f), Vec3(3.0f, 4.0f, 12.0f));
    Step();

    NSpatialComponent* spatial = GetComponent<NSpatialComponent>(ball);
    // The match is exact because the relocation is applied after the step's own movement, so
    // gravity has not yet touched the velocity.
    EXPECT_EQ(spatial->GetCurrent().mPosition, Vec3(-50.858f, -25.858f, -2.3125f));
    EXPECT_EQ(spatial->GetCurrent().mVelocity, Vec3(3.0f, 4.0f, 12.0f));
    EXPECT_EQ(spatial->GetPrevious().mPosition, spatial->GetCurrent().mPosition);
    EXPECT_FALSE(physics->bGrounded);
    // A ball grounded down a pocket left the camera at the table's height.
    EXPECT_EQ(controller->GetSmoothedHeight(), 0.0f);

    // Applied once: the next step moves on from there.
    Step();
    // The ball leaves with 12 upwards; a relocation applied again would put it back at -2.3125.
    EXPECT_GT(spatial->GetCurrent().mPosition.z, -2.3125f);
}

TEST_F(PlayerControllerTest, TheYawControlsTurnTheCameraAtTheTurnRate)
{
    BrackwinPlayer* ball = MakeBody<BrackwinPlayer>(Vec3(0.0f, 0.0f, 10.0f), Vec3());
    CreateComponent<BrackwinPlayerControllerComponent>(ball);
    mApp->AddObject(ball);
    SetControl("YawLeft", 1.0f);
    const Vec3 before = Camera().mForward;
    Step();
    // The "FOV" setting is the game's 60 and the camera shows 65: full speed.
    const float turned = std::atan2(Camera().mForward.y, Camera().mForward.x) - std::atan2(before.y, before.x);
    // 1.5 pi per second is 270 degrees, or 4.5 degrees in a step of 1/60. Left is
    // counterclockwise, so the angle grows.
    EXPECT_NEAR(turned, 1.5f * kPi * kStep, 1e-4f);

    // A menu over the game reads every axis as 0.
    FakePhysicsAppServices menu;
    menu.isMenuBlocking = [] { return true; };
    SetPhysicsAppServices(&menu);
    const Vec3 held = Camera().mForward;
    Step();
    EXPECT_NEAR(Camera().mForward.x, held.x, 1e-6f);
    EXPECT_NEAR(Camera().mForward.y, held.y, 1e-6f);
}

TEST_F(PlayerControllerTest, AnythingButThePlayerIsLeftAlone)
{
    NEntity* other = MakeBody<NEntity>(Vec3(0.0f, 0.0f, 10.0f), Vec3(6.0f, 0.0f, 0.0f));
    CreateComponent<BrackwinPlayerControllerComponent>(other);
    mApp->AddObject(other);
    const Vec3 camera = Camera().mPosition;
    Step();
    EXPECT_EQ(GetComponent<NSpatialComponent>(other)->GetCurrent().mPosition, Vec3(0.0f, 0.0f, 10.0f));
    EXPECT_EQ(Camera().mPosition, camera);
}

TEST_F(PlayerControllerTest, TheGameViewProjectionIsShakenOnlyWithNoiseAndStrength)
{
    // Before init there is no noise: the plain view-projection at any strength.
    mApp->mShakeAmount = 1.0f;
    Camera().UpdateMatrices();
    ExpectMatrixNear(mApp->GetViewProjectionMatrix(), Camera().GetViewProjection(), 0.0f);
}

namespace
{
// The player as the game spawns it, from its definition in the built package's folder.
BrackwinPlayer* SpawnPlayer()
{
    // Adds the definition's folder on each call, then spawns from it. DynamicCast yields null when
    // the entity is of another class, which callers check. The ball belongs to the caller until
    // AddObject.
    NStreamMgr::GetInstance()->AddDirectorySource(VELK_PACKAGE_DIR "/assets/Brackwin");
    NDefinitionList definitions;
    definitions.Add(Id("BrackwinPlayer.ndd"));
    NEntity* entity = SpawnEntityFromDefinitions<NEntity>(definitions, NHandle(), kNoSpawnGuid);
    return DynamicCast<BrackwinPlayer>(entity);
}
} // namespace

TEST_F(PlayerControllerTest, ThePlayerDefinitionMakesABallReadyAtTheStart)
{
    BrackwinPlayer* ball = SpawnPlayer();
    ASSERT_NE(ball, nullptr);
    mApp->AddObject(ball);
    NSpatialComponent* spatial = GetComponent<NSpatialComponent>(ball);
    NPhysicsComponent* physics = GetComponent<NPhysicsComponent>(ball);
    ASSERT_NE(spatial, nullptr);
    ASSERT_NE(physics, nullptr);
    ASSERT_NE(GetComponent<BrackwinPlayerControllerComponent>(ball), nullptr);
    EXPECT_EQ(spatial->GetCurrent().mPosition, BrackwinPlayer::StartPosition());
    EXPECT_EQ(spatial->GetCurrent().mVelocity, BrackwinPlayer::StartVelocity());
    EXPECT_EQ(spatial->GetPrevious().mPosition, BrackwinPlayer::StartPosition());
    EXPECT_EQ(physics->StickyWalkingScalar, 12.0f);
    // Gravity only from the jump: 6 high at 0.5 s.
    EXPECT_FLOAT_EQ(physics->CANON_GRAV_DOWN, 48.0f);
    // Rising 6 in 0.5 s needs a gravity of 2 * 6 / 0.25 = 48 and a launch speed of 48 * 0.5 = 24.
    EXPECT_FLOAT_EQ(physics->CANON_JUMP_UP, 24.0f);
    EXPECT_GT(physics->MOVEMENT_SPEED, 0.0f);
    EXPECT_GT(physics->GetInertiaTaps().GetCount(), 1u);
    EXPECT_EQ(ball->mStrikes, 0);

    // Pocketed in a corner: out of the opposite corner at the end of the step.
    NEntity* radar = MakeBody<NEntity>(Vec3(50.858f, 25.858f, -5.0625f), Vec3());
    mApp->AddObject(radar);
    // Invokes the pocket callbacks directly, with no contact needed. They queue a relocation, so
    // the ball moves at the end of the next Step.
    GetComponent<PocketableComponent>(ball)->GetCallbacks().InvokeUntilResult(ball, radar);
    Step();
    const Vec3 out = spatial->GetCurrent().mPosition;
    EXPECT_NEAR(out.x, -50.858f, 1.0f);
    EXPECT_NEAR(out.y, -25.858f, 1.0f);
    EXPECT_GT(spatial->GetCurrent().mVelocity.x, 0.0f);
    EXPECT_GT(spatial->GetCurrent().mVelocity.y, 0.0f);
    EXPECT_EQ(ball->mStrikes, 0);

    // A blast 2 units away pushes with length 1 along the line from the bomb.
    NEntity* bomb = MakeBody<NEntity>(out - Vec3(2.0f, 0.0f, 0.0f), Vec3());
    mApp->AddObject(bomb);
    // Every entry of the momentum list gains it.
    NArray<NInertiaTap> before = physics->GetInertiaTaps();
    GetComponent<VolatileComponent>(ball)->GetCallbacks().InvokeUntilResult(ball, bomb);
    ASSERT_EQ(physics->GetInertiaTaps().GetCount(), before.GetCount());
    for (uint32_t i = 0; i < before.GetCount(); ++i)
        EXPECT_NEAR(physics->GetInertiaTaps()[i].velocity.x - before[i].velocity.x, 1.0f, 1e-5f) << i;

    // Fallen off the table: back at the start with a strike.
    spatial->GetCurrent().mPosition = Vec3(0.0f, 0.0f, -26.0f);
    // Ticks the ball directly: unlike the pocket's relocation, the return to the start needs no
    // Step.
    ball->Tick(kStep, 2);
    EXPECT_EQ(spatial->GetCurrent().mPosition, BrackwinPlayer::StartPosition());
    EXPECT_EQ(spatial->GetCurrent().mVelocity, BrackwinPlayer::StartVelocity());
    EXPECT_EQ(ball->mStrikes, 1);
}

TEST_F(PlayerControllerTest, ThePlayerRollsAcrossTheTableWhenForwardIsHeld)
{
    // The table has to exist before the steps and last through them, or the ball would fall past
    // the bed.
    TestTable table;
    ASSERT_TRUE(table.mBuilt);

    BrackwinPlayer* ball = SpawnPlayer();
    ASSERT_NE(ball, nullptr);
    mApp->AddObject(ball);
    NSpatialComponent* spatial = GetComponent<NSpatialComponent>(ball);
    NPhysicsComponent* physics = GetComponent<NPhysicsComponent>(ball);

    // Launched up at the start, it comes down onto the bed and stays there.
    for (int step = 0; step < 120; ++step)
        Step();
    const Vec3 rest = spatial->GetCurrent().mPosition;
    EXPECT_TRUE(physics->bGrounded);
    // At rest the centre lies one radius, 1.125, above the bed at height 0.
    EXPECT_NEAR(rest.z, 1.125f, 0.1f);
    EXPECT_NEAR(rest.x, -31.25f, 0.01f);

    // The camera looks along +x: forward rolls the ball that way, on the bed.
    SetControl("MoveForward", 1.0f);
    for (int step = 0; step < 60; ++step)
        Step();
    const Vec3 rolled = spatial->GetCurrent().mPosition;
    EXPECT_GT(rolled.x, rest.x + 5.0f);
    EXPECT_NEAR(rolled.y, 0.0f, 0.01f);
    EXPECT_NEAR(rolled.z, 1.125f, 0.1f);
    EXPECT_TRUE(physics->bGrounded);
    // The camera followed, behind the ball.
    EXPECT_LT(Camera().mPosition.x, rolled.x);
    EXPECT_GT(Camera().mPosition.x, rest.x - 12.0f);
    EXPECT_NE(spatial->GetCurrent().mRotation, Quat());
}

namespace
{
// A parameter that keeps the matrix it is given.
class RecordedMatrix : public NEffectParam
{
public:
    explicit RecordedMatrix(const char* name) : NEffectParam(nullptr, Id(name), kParamTypeMatrix, 1, nullptr) {}
    void SetMatrix(const NMatrix& matrix) override
    {
        mMatrix = matrix;
        mSet = true;
    }
    NMatrix mMatrix;
    bool mSet = false;
};

// A global, because the callback is a plain function with no place for a counter. The test resets
// it before it starts counting.
int gWallHits = 0;

void CountWallHit(NEntity*, const NCollisionHit&)
{
    ++gWallHits;
}
} // namespace

TEST_F(PlayerControllerTest, TheBallIsATwelveBallInTheDefaultGroupPlacedByItsSpatialComponent)
{
    NRenderer::GetInstance()->FindOrAddRenderGroup(Id("__VELK_Default_Group"));
    BrackwinPlayer* ball = SpawnPlayer();
    ASSERT_NE(ball, nullptr);
    mApp->AddObject(ball);
    NMesh* mesh = ball->GetBallMesh();
    ASSERT_NE(mesh, nullptr);
    ASSERT_NE(mesh->mMaterial, nullptr);
    EXPECT_TRUE(mesh->mMaterial->IsA(Id("TwelveBallMaterial")));
    ASSERT_NE(mesh->mVertexBuffer, nullptr);
    ASSERT_NE(mesh->mIndexBuffer, nullptr);
    // Fits 20 faces with their edges cut into 11: 12 * 13 / 2 = 78 vertices a face makes 1560, and
    // 121 triangles a face makes 2420, or 7260 indices. Vertices on shared edges are therefore
    // repeated per face.
    EXPECT_EQ(mesh->mVertexBuffer->mVertexCount, 1560u) << "the icosphere";
    EXPECT_EQ(mesh->mIndexBuffer->mIndexCount, 7260u);
    EXPECT_TRUE(NRenderer::GetInstance()->FindRenderGroup(Id("__VELK_Default_Group"))->GetRenderables().Contains(mesh));

    // The mesh asks the player: the unit sphere scaled to the ball, at the render position.
    RecordedMatrix world("worldMat");
    RecordedMatrix placed("wvpMat");
    ASSERT_TRUE(mesh->BindShaderParam(&world, gNullNameId, mesh));
    ASSERT_TRUE(mesh->BindShaderParam(&placed, gNullNameId, mesh));
    NMatrix expected = NMatrix::UniformScaling(1.125f);
    expected.m[12] = -31.25f;
    expected.m[14] = 5.0f;
    ExpectMatrixNear(world.mMatrix, expected, 1e-6f);
    // Vectors are rows here, so the world matrix stands left of the view-projection.
    ExpectMatrixNear(placed.mMatrix, expected * mApp->GetViewProjectionMatrix(), 1e-5f);

    // Changes the render position alone; the matrix has to follow it and not the current position
    // of the simulation.
    GetComponent<NSpatialComponent>(ball)->GetRender().mPosition = Vec3(1.0f, 2.0f, 3.0f);
    mesh->BindShaderParam(&world, gNullNameId, mesh);
    EXPECT_EQ(world.mMatrix.m[12], 1.0f);
    EXPECT_EQ(world.mMatrix.m[13], 2.0f);
    EXPECT_EQ(world.mMatrix.m[14], 3.0f);
    // Anything else goes to the default binding.
    RecordedMatrix other("vpMat");
    EXPECT_FALSE(ball->SetShaderParam(&other, gNullNameId, mesh));
}

TEST_F(PlayerControllerTest, TheThirdFallEndsTheGameAndAFourthKeepsTheCountdown)
{
    BrackwinPlayer* ball = SpawnPlayer();
    ASSERT_NE(ball, nullptr);
    mApp->AddObject(ball);
    NSpatialComponent* spatial = GetComponent<NSpatialComponent>(ball);
    // Falls 1 and 2 leave the game running with a countdown of -1; fall 3 ends it and sets 3.0.
    // Just the ball is ticked, so the countdown is not run down between falls.
    const int32_t states[] = {kGamePlaying, kGamePlaying, kGameOver, kGameOver};
    for (int fall = 0; fall < 4; ++fall)
    {
        // Tick sends the ball back to the start, so it is put below the limit again for the next
        // fall.
        spatial->GetCurrent().mPosition = Vec3(0.0f, 0.0f, -25.5f);
        ball->Tick(kStep, 2);
        EXPECT_EQ(ball->mStrikes, fall + 1);
        EXPECT_EQ(mApp->GetEndState(), states[fall]) << fall;
        EXPECT_EQ(mApp->GetEndCountdown(), fall < 2 ? -1.0f : 3.0f) << fall;
    }
    // Just above the limit is still in play.
    spatial->GetCurrent().mPosition = Vec3(0.0f, 0.0f, -25.0f);
    ball->Tick(kStep, 2);
    EXPECT_EQ(ball->mStrikes, 4);
}

TEST_F(PlayerControllerTest, OnTheTableTheBallBouncesOffACushionAndPopsOutOfTheOppositePocket)
{
    TestTable table;
    ASSERT_TRUE(table.mBuilt);
    const TableFrame& f = table.mFrame;
    BrackwinPlayer* ball = SpawnPlayer();
    ASSERT_NE(ball, nullptr);
    mApp->AddObject(ball);
    NSpatialComponent* spatial = GetComponent<NSpatialComponent>(ball);
    NPhysicsComponent* physics = GetComponent<NPhysicsComponent>(ball);
    physics->mHitWallCallbacks.Add(&CountWallHit);
    gWallHits = 0;
    for (int step = 0; step < 120; ++step)
        Step();
    ASSERT_TRUE(physics->bGrounded);

    // Rolled at the -x cushion and let go, it comes back off it and stays on the bed.
    SetControl("MoveBackward", 1.0f);
    int steps = 0;
    while (gWallHits == 0 && steps < 240)
    {
        Step();
        ++steps;
    }
    // With the control let go, the movement back is the bounce and not steering.
    ReleaseControls();
    // Keeps the smallest x reached, since the turning point may come a few steps after the hit
    // counted above.
    float nearest = spatial->GetCurrent().mPosition.x;
    for (int step = 0; step < 90; ++step)
    {
        Step();
        nearest = std::min(nearest, spatial->GetCurrent().mPosition.x);
    }
    EXPECT_GT(gWallHits, 0);
    EXPECT_GT(nearest, -f.mL) << "stopped by the cushion";
    EXPECT_LT(nearest, -f.mL + 3.0f) << "reached it";
    EXPECT_GT(spatial->GetCurrent().mPosition.x, nearest + 1.0f) << "bounced back";
    EXPECT_NEAR(spatial->GetCurrent().mPosition.z, 1.125f, 0.1f);

    // Rolled at the (+x, +y) corner pocket, it drops down its well.
    SetControl("MoveForward", 1.0f);
    steps = 0;
    while (spatial->GetCurrent().mPosition.z > f.mZb + 1.5f && steps < 400)
    {
        // Forward is taken from the camera, so it is turned to the pocket afresh in each step as
        // the ball moves and the controller carries the camera along.
        AimCamera(Vec3(f.mM.x, f.mM.y, 0.0f) - spatial->GetCurrent().mPosition);
        Step();
        ++steps;
    }
    ReleaseControls();
    ASSERT_LT(steps, 400) << "never fell in: " << spatial->GetCurrent().mPosition.x << ", "
                          << spatial->GetCurrent().mPosition.y << ", " << spatial->GetCurrent().mPosition.z;
    EXPECT_LT(Vec3Length(Vec3(spatial->GetCurrent().mPosition.x - f.mM.x, spatial->GetCurrent().mPosition.y - f.mM.y,
                              0.0f)),
              f.mR);

    // The pocket's radar at the well's floor pockets it: it pops out of the opposite corner.
    Vec3 pockets[kPocketCount];
    ComputePocketPositions(pockets);
    NEntity* radar = MakeBody<NEntity>(pockets[0], Vec3());
    ASSERT_GT(pockets[0].x, 0.0f);
    ASSERT_GT(pockets[0].y, 0.0f);
    mApp->AddObject(radar);
    GetComponent<PocketableComponent>(ball)->GetCallbacks().InvokeUntilResult(ball, radar);
    Step();
    // RelaunchPosition takes the pocket that was entered and returns the place at the opposite
    // one. The previous position is compared because the relocation sets it too.
    EXPECT_EQ(spatial->GetPrevious().mPosition, BrackwinPlayer::RelaunchPosition(pockets[0]));
    for (int step = 0; step < 180; ++step)
        Step();
    const Vec3 out = spatial->GetCurrent().mPosition;
    EXPECT_TRUE(physics->bGrounded);
    EXPECT_NEAR(out.z, 1.125f, 0.1f) << "back on the bed";
    EXPECT_GT(out.x, -f.mL);
    EXPECT_GT(out.y, -f.mH);
    EXPECT_LT(out.x, -f.mL + 15.0f) << "near the opposite corner";
    EXPECT_LT(out.y, -f.mH + 15.0f);
    EXPECT_EQ(ball->mStrikes, 0) << "pocketing the ball costs no strike";

    // Off the table it falls, and comes back at the start with a strike.
    spatial->GetCurrent().mPosition = Vec3(f.mXR + 20.0f, 0.0f, 5.0f);
    spatial->GetCurrent().mVelocity = Vec3();
    // Brings the previous position along, so the move off the table does not count as motion of
    // the next step.
    spatial->SnapToCurrent();
    for (int step = 0; step < 180 && ball->mStrikes == 0; ++step)
        Step();
    EXPECT_EQ(ball->mStrikes, 1);
    EXPECT_NEAR(spatial->GetCurrent().mPosition.x, BrackwinPlayer::StartPosition().x, 1.0f);
}

namespace
{
// The input library over hand-filled devices, left as it was found.
struct TestInput
{
    explicit TestInput(NBaseGame& app) : mSystem(app, &mDevices) {}
    ~TestInput()
    {
        // Runs before the members are destroyed, so the singletons go while mSystem and the
        // devices still exist. The fixture later calls NControlMgr::DestroyInstance again.
        NInputRecorder::DestroyInstance();
        NControlMgr::DestroyInstance();
        NInputHandler::DestroyInstance();
        NDeviceTranslations::DestroyTable();
    }

    FakeInputDevices mDevices;
    NInputSystem mSystem;
};
} // namespace

TEST_F(PlayerControllerTest, ARecordedRunOfTheBallReplaysToTheSameFinalPosition)
{
    TestTable table;
    ASSERT_TRUE(table.mBuilt);
    TestInput input(*mApp);
    mApp->CreateControls();
    mApp->SetUpDefaultControlBindings();
    NInputRecorder* recorder = NInputRecorder::GetInstance();
    recorder->SetRecordStep(kStep);

    // One frame of one fixed step with the keys (SDL scancodes) held and the mouse moved.
    auto frame = [&](std::initializer_list<int> keys, int32_t mouseX) {
        // Keys from the frame before are cleared, so just the listed ones are down.
        std::memset(input.mDevices.mKeys, 0, sizeof(input.mDevices.mKeys));
        for (int key : keys)
            input.mDevices.mKeys[key] = 1;
        input.mDevices.mMouseX = mouseX;
        // Input is read into the controls before Step uses them; after Step they would act one
        // frame late.
        NInputHandler::GetInstance()->Frame(kStep);
        Step();
        NTickMgr::GetInstance()->Tick(kStep, 4);
    };
    constexpr int kW = 26, kA = 4, kD = 7, kSpace = 44;
    // The run: forward, a jump, a turn by the mouse, forward and right, then left and coasting.
    auto run = [&](bool fromDevices) {
        // Movement is relative to the camera and the run before left it turned, so both runs begin
        // with a new one.
        ResetCamera();
        BrackwinPlayer* ball = SpawnPlayer();
        // EXPECT, because ASSERT returns without a value and this lambda returns a position.
        EXPECT_NE(ball, nullptr);
        mApp->AddObject(ball);
        // Five seconds, the first without keys so the ball can land. The mouse moves 26 * 6 = 156
        // during steps 104 to 129 and 40 * -3 = -120 during 190 to 229; the last 70 steps coast.
        for (int step = 0; step < 300; ++step)
        {
            if (!fromDevices)
                frame({}, 0);
            else if (step < 60)
                frame({}, 0);
            else if (step < 100)
                frame({kW}, 0);
            else if (step < 104)
                frame({kW, kSpace}, 0);
            else if (step < 130)
                frame({kW}, 6);
            else if (step < 190)
                frame({kW, kD}, 0);
            else if (step < 230)
                frame({kA}, -3);
            else
                frame({}, 0);
        }
        const Vec3 position = GetComponent<NSpatialComponent>(ball)->GetCurrent().mPosition;
        mApp->DeleteAllObjects(false);
        return position;
    };

    recorder->ToggleRecording();
    const Vec3 recorded = run(true);
    recorder->ToggleRecording();
    ASSERT_GT(recorder->GetRecords().GetCount(), 4u);
    EXPECT_GT(Vec3Length(recorded - Vec3(-31.25f, 0.0f, 1.125f)), 10.0f) << "the keys moved the ball";

    // Playback starts after its delay; then nobody touches the devices.
    recorder->TogglePlayback();
    // Sixty empty frames let the start delay run out before the ball is spawned; the assertion
    // makes sure of it.
    for (int step = 0; step < 60; ++step)
        frame({}, 0);
    ASSERT_EQ(recorder->GetStartDelay(), 0);
    const Vec3 replayed = run(false);
    // No tolerance is given: both runs take the same fixed steps, so the same input has to lead to
    // the very same floats.
    EXPECT_EQ(replayed, recorded);
}
