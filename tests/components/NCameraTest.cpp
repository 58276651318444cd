/*
 * Checks the camera's turning limits, its perspective and orthographic matrices, the decaying
 * camera shake, the component that combines camera and shake into one view-projection, and the
 * placing of markers for points on or off the screen. The world has z up, and an unturned camera
 * looks along +x with +y to its left. Matrices are rebuilt by UpdateMatrices, so a test that
 * writes a camera field after a build calls MarkDirty first. The shake, the configuration and the
 * installed services are shared by the whole program, so tests that change them have to mind what
 * they leave behind.
 */
#include "components/NCamera.h"

#include "app/EngineSettings.h"
#include "components/GameplayAppServices.h"
#include "components/NCameraComponent.h"
#include "components/NCameraShake.h"
#include "components/ScreenMarker.h"
#include "data/NConfigVar.h"
#include "entity/ComponentAccess.h"
#include "tests/components/GameplayTestFixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <numbers>

namespace
{
constexpr float kDeg = std::numbers::pi_v<float> / 180.0f;

// The forward vector has length 1, so its z is the sine of the pitch. The arcsine covers -90 to 90
// degrees, which is enough as the pitch stops at 89.
float PitchDegrees(const NCamera& camera)
{
    return std::asin(camera.mForward.z) / kDeg;
}

TEST(NCamera, PitchStopsEightyNineDegreesAboveTheLevel)
{
    NCamera camera(60.0f, 16.0f / 9.0f, 0.01f, 1000.0f);
    camera.Pitch(100.0f * kDeg);
    EXPECT_NEAR(PitchDegrees(camera), 89.0f, 1e-3f);

    NCamera other(60.0f, 1.0f, 0.01f, 1000.0f);
    other.Pitch(60.0f * kDeg);
    EXPECT_NEAR(PitchDegrees(other), 60.0f, 1e-3f);
    // 60 + 45 = 105 is held at 89, and the second turn adds nothing. The excess is not stored:
    // -200 counts from 89 and is held at -89.
    other.Pitch(45.0f * kDeg);
    other.Pitch(45.0f * kDeg);
    EXPECT_NEAR(PitchDegrees(other), 89.0f, 1e-3f);
    other.Pitch(-200.0f * kDeg);
    EXPECT_NEAR(PitchDegrees(other), -89.0f, 1e-3f);
}

TEST(NCamera, YawWithTheWorldUpLockKeepsTheHorizonLevel)
{
    NCamera camera(60.0f, 1.0f, 0.01f, 1000.0f);
    // Twenty turns of 13 degrees would add up to 260, so the pitch reaches its limit in the
    // seventh round and the later yaws are tested at the limit too. A left vector with z = 0 means
    // the picture does not roll.
    for (int i = 0; i < 20; ++i)
    {
        camera.Pitch(13.0f * kDeg);
        camera.Yaw(37.0f * kDeg);
        camera.UpdateMatrices();
        EXPECT_NEAR(camera.mLeft.z, 0.0f, 1e-5f);
    }
}

TEST(NCamera, OrthographicBoundsAndPixelSnap)
{
    NCamera camera(60.0f, 2.0f, 0.01f, 1000.0f);
    camera.SetOrthographic(true);
    // In orthographic mode the field of view is the height in world units: 10 high and, with an
    // aspect of 2, 20 wide. The bounds come as the y pair 4 - 5 and 4 + 5, then the x pair 3 - 10
    // and 3 + 10.
    camera.SetFieldOfView(10.0f);
    camera.mPosition = Vec3(3.0f, 4.0f, 0.0f);
    float bounds[4];
    camera.GetOrthoBounds(bounds);
    EXPECT_FLOAT_EQ(bounds[0], -1.0f);
    EXPECT_FLOAT_EQ(bounds[1], 9.0f);
    EXPECT_FLOAT_EQ(bounds[2], -7.0f);
    EXPECT_FLOAT_EQ(bounds[3], 13.0f);

    camera.mPixelSnap = true;
    struct Case
    {
        float mX;
        bool mDirect3D;
        float mEye;
    };
    // With Direct3D's pixel centres the snapped eye sits half a unit on.
    FakeGameplayAppServices services;
    // The fake lives on this function's stack, so the services installed before are kept and put
    // back after the loop. Otherwise a dangling pointer would stay installed.
    NGameplayAppServices* const installed = GetGameplayAppServices();
    SetGameplayAppServices(&services);
    // Halves round upwards: 2.5 snaps to 3 and -2.5 to -2. With the Direct3D rule -2.7 snaps to -3
    // and then moves to -2.5.
    for (const Case c : {Case{2.5f, false, 3.0f}, Case{-2.5f, false, -2.0f}, Case{2.5f, true, 3.5f},
                         Case{-2.7f, true, -2.5f}})
    {
        services.direct3DConventions = [c] { return c.mDirect3D; };
        camera.mPosition = Vec3(c.mX, c.mX, 0.0f);
        camera.MarkDirty();
        camera.UpdateMatrices();
        // The view's translation row holds the snapped eye against the
        // screen x axis (-left).
        EXPECT_FLOAT_EQ(camera.GetView().m[12], c.mEye * (camera.mLeft.x + camera.mLeft.y))
            << c.mX << " " << c.mDirect3D;
    }
    SetGameplayAppServices(installed);
    NCamera perspective(60.0f, 2.0f, 0.01f, 1000.0f);
    // The array still holds -1, 9, -7 and 13, which add up to 14. A sum of 0 shows that a
    // perspective camera overwrites it.
    perspective.GetOrthoBounds(bounds);
    EXPECT_EQ(bounds[0] + bounds[1] + bounds[2] + bounds[3], 0.0f);
}

TEST(NCamera, TheLookPointProjectsToTheCentreAndAResizeRebuilds)
{
    NCamera camera(60.0f, 4.0f / 3.0f, 0.01f, 1000.0f);
    camera.mPosition = Vec3(1.0f, 2.0f, 3.0f);
    camera.Yaw(30.0f * kDeg);
    const Vec3 screen = camera.ProjectToScreen(camera.mPosition + camera.mForward * 10.0f);
    EXPECT_NEAR(screen.x, 0.0f, 1e-5f);
    EXPECT_NEAR(screen.y, 0.0f, 1e-5f);
    camera.mAspect = 1280.0f / 720.0f;
    camera.MarkDirty();
    camera.UpdateMatrices();
    // The y scale divided by the x scale is the aspect, here 1280 / 720 = 1.7778 instead of the 4
    // / 3 the camera was built with.
    EXPECT_NEAR(camera.GetProjection().m[5] / camera.GetProjection().m[0], 1.7778f, 1e-4f);
}

// The field of view the setting holds (app/EngineSettings.h) is where the
// projection breaks: from 0.000001 to 179.999985 degrees every element is
// finite and both scales positive, for the narrowest and the widest picture
// drawn (320 x 16384, 16384 x 240: no side is drawn longer). At 0 a scale is
// infinite; at 180, the first float past the highest, the picture is turned
// over; a value below 0.0000005 is written to Config.ini as 0.000000.
TEST(NCamera, TheFieldOfViewWorksUpToWhereTheSettingHoldsIt)
{
    // Registers the setting only to read its limits. The variable is copied before the manager is
    // destroyed, so the limits outlive it and the registration does not reach other tests.
    const NConfigVar held = [] {
        EngineSettings::kFOV.Register(75.0f);
        const NConfigVar var = EngineSettings::kFOV.Var();
        NConfigVarMgr::DestroyInstance();
        return var;
    }();
    // Tells whether a field of view gives a usable projection for all three aspects; one bad
    // element in one of them is enough to fail.
    const auto works = [](float degrees) {
        for (const float aspect : {320.0f / 16384.0f, 1.0f, 16384.0f / 240.0f})
        {
            NCamera camera(75.0f, aspect, 0.01f, 1000.0f);
            camera.SetFieldOfView(degrees);
            camera.UpdateMatrices();
            const NMatrix& projection = camera.GetProjection();
            for (float element : projection.m)
            {
                if (!std::isfinite(element))
                    return false;
            }
            if (!(projection.m[0] > 0.0f && projection.m[5] > 0.0f))
                return false;
        }
        return true;
    };
    EXPECT_FLOAT_EQ(held.mLowest.mFloat, 0.000001f);
    EXPECT_FLOAT_EQ(held.mHighest.mFloat, 179.999985f);
    for (const float degrees : {held.mLowest.mFloat, 0.5f, 75.0f, held.mHighest.mFloat})
        EXPECT_TRUE(works(degrees)) << degrees;
    for (const float degrees : {0.0f, -1.0f, std::nextafter(held.mHighest.mFloat, 200.0f), 270.0f})
        EXPECT_FALSE(works(degrees)) << degrees;
    EXPECT_EQ(std::nextafter(held.mHighest.mFloat, 200.0f), 180.0f);
    char written[32];
    snprintf(written, sizeof(written), "%f", double(0.0000004999f));
    EXPECT_STREQ(written, "0.000000");
}

TEST(NCameraShake, AnAmountOfOneEndsWithinSixSamples)
{
    ResetCameraShake();
    gCameraShake.mAmount = 1.0f;
    // A reset leaves the last sample time at -1; setting it to 0 lines it up with the clock that
    // starts below.
    gCameraShake.mLastSampleTime = 0.0f;
    int samples = 0;
    float time = 0.0f;
    // The limit of 100 ends the loop if the amount does not reach 0, so a fault shows up as a
    // failed check instead of a hang.
    while (gCameraShake.mAmount != 0.0f && samples < 100)
    {
        time += gCameraShake.mStep;
        // The small extra puts each time just past a whole sample interval, so rounding cannot
        // lose a sample.
        AdvanceCameraShake(time + 1e-4f);
        ++samples;
    }
    EXPECT_LE(samples, 6);
    EXPECT_EQ(gCameraShake.mDirectionZ, 0.0f);
    ResetCameraShake();
}

class NCameraComponentTest : public GameplayTestFixture
{
};

TEST_F(NCameraComponentTest, ViewProjectionWithoutACameraAdaptableAndShaken)
{
    // The near and far planes of 1 and 11 give a depth range of 10, which is where the depth
    // values of 0.1 and 0.5 below come from.
    NCamera camera(60.0f, 1.0f, 1.0f, 11.0f);
    NEntity* viewer = SpawnXml("Viewer.ndd", R"(<Viewer><Cam/></Viewer>)");
    ASSERT_NE(viewer, nullptr);
    NCameraComponent* component = GetComponent<NCameraComponent>(viewer);
    EXPECT_EQ(component->GetViewProjection(), NMatrix());

    component->SetCamera(&camera);
    camera.UpdateMatrices();
    EXPECT_EQ(component->GetViewProjection(), camera.GetViewProjection());

    gCameraShake.mAmount = 2.0f;
    gCameraShake.mDirectionX = 1.0f;
    // The setting scales the shake: amount 2 times direction 1 times 0.5 gives 1. The expected
    // matrix shifts by -1 between view and projection, so the shake acts along the camera's axes
    // and not the world's.
    NConfigVarMgr::GetInstance().GetVar(Id("Accessibility"), Id("ScreenShake")).mValue.mFloat = 0.5f;
    const NMatrix shaken = component->GetViewProjection();
    EXPECT_EQ(shaken, camera.GetView() * NMatrix::Translation(Vec3(-1.0f, 0.0f, 0.0f)) * camera.GetProjection());
    // At 0 the product is 0, so the amount still held in the shared shake adds no offset.
    NConfigVarMgr::GetInstance().GetVar(Id("Accessibility"), Id("ScreenShake")).mValue.mFloat = 0.0f;

    component->SetAdaptable(true);
    EXPECT_EQ(component->GetViewProjection(), NMatrix()) << "no output size yet";
    Gameplay().scaledOutputSize = [](float& width, float& height) {
        width = 640.0f;
        height = 480.0f;
        return true;
    };
    // In adaptable mode one unit is one pixel: x from 0 to 640 maps to -1 to 1, and y from 0 to
    // 480 maps to 1 down to -1. Depth from -5 to 5 maps to 0 to 1.
    const NMatrix pixels = component->GetViewProjection();
    EXPECT_FLOAT_EQ(pixels.m[0], 2.0f / 640.0f);
    EXPECT_FLOAT_EQ(pixels.m[5], -2.0f / 480.0f);
    EXPECT_FLOAT_EQ(pixels.m[10], 0.1f);
    EXPECT_FLOAT_EQ(pixels.m[12], -1.0f);
    EXPECT_FLOAT_EQ(pixels.m[13], 1.0f);
    EXPECT_FLOAT_EQ(pixels.m[14], 0.5f);

    // Direct3D's pixel centres: half a pixel further left and up, depth half
    // a unit of the range in.
    Gameplay().direct3DConventions = [] { return true; };
    // Half a pixel is 0.5 * 2 / 640 = 1 / 640 in x and 1 / 480 in y, and half a unit of depth is
    // 0.5 * 0.1 = 1 / 20.
    const NMatrix centres = component->GetViewProjection();
    Gameplay().direct3DConventions = nullptr;
    EXPECT_FLOAT_EQ(centres.m[0], 2.0f / 640.0f);
    EXPECT_FLOAT_EQ(centres.m[12], -(1.0f / 640.0f + 1.0f));
    EXPECT_FLOAT_EQ(centres.m[13], 1.0f / 480.0f + 1.0f);
    EXPECT_FLOAT_EQ(centres.m[14], 0.5f - 1.0f / 20.0f);
    EXPECT_FLOAT_EQ(centres.m[15], 1.0f);
}

// One point and the marker expected for it. In the cases below, state 1 is a point inside the
// border, 2 one in front of the camera but beyond the border, and 3 one behind it.
struct MarkerCase
{
    Vec3 point;
    float x;
    float y;
    float angle;
    int state;
};

TEST(ScreenMarker, PlacementOfPointsAroundTheCamera)
{
    NCamera camera(60.0f, 16.0f / 9.0f, 0.01f, 1000.0f);
    const float halfPi = std::numbers::pi_v<float> / 2.0f;
    // A point whose projection lies at x = 0.9 (a hair beyond, against rounding).
    const float x09 = 10.0f * 0.90001f * std::tan(30.0f * kDeg) * 16.0f / 9.0f;
    // The angle is measured from straight up and grows towards the left. The marker at (-0.9,
    // -0.446) lies left and down, and atan2(0.9, -0.446) gives 2.031.
    const MarkerCase cases[] = {
        {Vec3(10.0f, 0.0f, 0.0f), 0.0f, 0.0f, 0.0f, 1},
        {Vec3(10.0f, -x09, 0.0f), 0.9f, 0.0f, -halfPi, 2},
        {Vec3(0.01f, 1.0f, 0.0f), -0.9f, 0.0f, halfPi, 2},
        {Vec3(-0.001f, 1.0f, 0.0f), -0.9f, 0.0f, halfPi, 3},
        {Vec3(-1.0f, 1.0f, 0.0f), -0.9f, -0.446f, 2.031f, 3},
        {Vec3(-1.0f, -1.0f, 0.0f), 0.9f, -0.446f, -2.031f, 3},
        {Vec3(-1.0f, 0.2f, 0.0f), -0.286f, -0.9f, 2.834f, 3},
    };
    for (const MarkerCase& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.point.x << " " << c.point.y);
        const NScreenMarker marker = PlaceScreenMarker(c.point, camera, 0.9f, 0.9f);
        EXPECT_EQ(marker.state, c.state);
        EXPECT_NEAR(marker.x, c.x, 2e-3f);
        EXPECT_NEAR(marker.y, c.y, 2e-3f);
        EXPECT_NEAR(marker.angle, c.angle, 2e-3f);
        // A marker that is not at its point's own place must lie on the border, so at least one
        // coordinate is 0.9 or -0.9.
        if (marker.state != 1)
        {
            EXPECT_TRUE(std::fabs(std::fabs(marker.x) - 0.9f) < 1e-5f || std::fabs(std::fabs(marker.y) - 0.9f) < 1e-5f);
        }
    }
}
} // namespace

namespace
{
TEST(NCameraShake, StartsWithTheResetValues)
{
    // A shake built by default is compared with the reset one, so that the two do not drift apart
    // in their starting sample time.
    const NCameraShake fresh;
    ResetCameraShake();
    EXPECT_FLOAT_EQ(gCameraShake.mDecayRate, 3.0f);
    EXPECT_FLOAT_EQ(gCameraShake.mScaleX, 1.0f);
    EXPECT_FLOAT_EQ(gCameraShake.mScaleY, 1.0f);
    EXPECT_FLOAT_EQ(gCameraShake.mScaleZ, 0.0f);
    EXPECT_FLOAT_EQ(gCameraShake.mAmount, 0.0f);
    EXPECT_FLOAT_EQ(gCameraShake.mStep, 1.0f / 24.0f);
    EXPECT_FLOAT_EQ(gCameraShake.mLastSampleTime, -1.0f);
    EXPECT_FLOAT_EQ(fresh.mLastSampleTime, gCameraShake.mLastSampleTime);
}
} // namespace
