// The plain entity: the application's camera in its camera component, its
// renderables' "wvpMat" and "worldMat", and motion only in the fixed step.

#include "tests/support/ServiceFakes.h"
#include "ui/NPlainEntity.h"

#include "components/NCameraComponent.h"
#include "entity/ComponentAccess.h"
#include "entity/EngineRegistry.h"
#include "programs/common/EngineParts.h"
#include "physics/NSpatialComponent.h"
#include "render/NEffect.h"
#include "render/NGLTechnique.h"
#include "tests/render/RendererFixture.h"

#include <memory>

namespace
{
// Stands for the application's camera; only its address is used.
alignas(8) unsigned char gCameraStorage[8];
// Code under test may compare or hand on this pointer but must not read through it, since no
// NCamera object lives there.
NCamera* const kCamera = reinterpret_cast<NCamera*>(gCameraStorage);

// The three factors differ, so a product with swapped axes or a missing factor cannot match the
// expected elements.
NMatrix CameraProduct()
{
    return NMatrix::Scaling(Vec3(2.0f, 3.0f, 4.0f));
}

void ViewProjection(NCamera* camera, NMatrix& out)
{
    // Every pointer other than kCamera, null included, gets a default NMatrix, which the no-camera
    // check expects to act as the identity.
    out = camera == kCamera ? CameraProduct() : NMatrix();
}

class CameraGame : public SizedGame
{
public:
    NCamera* GetCamera() const override { return mHasCamera ? kCamera : nullptr; }
    // Forwards whatever the id, so clearing mHasCamera takes away both cameras at once.
    NCamera* GetRenderCamera(NHashedString) const override { return GetCamera(); }

    bool mHasCamera = true;
};

class NPlainEntityTest : public RendererFixture
{
protected:
    NPlainEntityTest()
    {
        // The fixture's application goes; this one answers the camera.
        NCoreApp::DestroyInstance(false);
        // Both pointers name one object: the fixture works through mGame, and the tests switch
        // mHasCamera through mCameraGame.
        mGame = mCameraGame = new CameraGame();
        mCameraGame->Choose(kWidth, kHeight);
        // Static, because the services go on holding what Use() returned after this constructor
        // has ended.
        static FakeCameras cameras;
        mCameraGame->GetServices().cameras = cameras.Use();
        cameras.viewProjection = &ViewProjection;
    }

    // The last matrix sent to a mat4 uniform when the entity answers name.
    std::vector<float> Answer(NPlainEntity& entity, const char* name)
    {
        // The 7 given here is the slot read back from mBackend.mUniformValues below, so the two
        // must agree.
        NGLUniform uniform(7, 0, 1, 0x8B5C);
        NEffectParam parameter(&uniform, NHashedString::FromText(name), kParamTypeMatrix, 1, nullptr);
        EXPECT_TRUE(entity.BindShaderParam(&parameter, gNullNameId, &entity));
        return mBackend.mUniformValues[7];
    }

    CameraGame* mCameraGame = nullptr;
};

std::vector<float> Elements(const NMatrix& matrix)
{
    return std::vector<float>(matrix.m, matrix.m + 16);
}

TEST_F(NPlainEntityTest, TheCameraComponentGetsTheApplicationsCamera)
{
    RegisterEngineParts();
    std::unique_ptr<NEntity> entity(CreateEngineEntity(NHashedString::FromText("NPlainEntity")));
    ASSERT_NE(DynamicCast<NPlainEntity>(entity.get()), nullptr);
    EXPECT_EQ(GetComponent<NCameraComponent>(entity.get())->GetCamera(), kCamera);

    // The flag is cleared before the second entity is built, because the component receives its
    // camera during construction.
    mCameraGame->mHasCamera = false;
    NPlainEntity without;
    EXPECT_EQ(GetComponent<NCameraComponent>(&without)->GetCamera(), nullptr);
}

TEST_F(NPlainEntityTest, AnswersItsWorldMatrixAndWorldTimesTheCamerasViewProjection)
{
    NPlainEntity entity;
    // Only the render state is written, so the expected translation also shows which state the
    // matrix is built from.
    GetComponent<NSpatialComponent>(&entity)->GetRender().mPosition = Vec3(5.0f, 6.0f, 7.0f);
    const NMatrix world = NMatrix::Translation(Vec3(5.0f, 6.0f, 7.0f));
    EXPECT_EQ(Answer(entity, "worldMat"), Elements(world));
    // The order of the factors matters: a translation and an uneven scale do not commute.
    EXPECT_EQ(Answer(entity, "wvpMat"), Elements(world * CameraProduct()));

    // The entity's component still holds kCamera from construction, so the changed answer shows
    // that the application is asked again at each bind.
    mCameraGame->mHasCamera = false;
    EXPECT_EQ(Answer(entity, "wvpMat"), Elements(world)) << "no camera: the identity view-projection";
}

TEST_F(NPlainEntityTest, OtherParametersGoToTheAttachedSources)
{
    NPlainEntity entity;
    NGLUniform uniform(3, 0, 1, 0x1406);
    NEffectParam parameter(&uniform, NHashedString::FromText("tint"), kParamTypeFloat, 1, nullptr);
    EXPECT_FALSE(entity.BindShaderParam(&parameter, gNullNameId, &entity));
}

TEST_F(NPlainEntityTest, MovesOnlyInTheFixedStepsLateTick)
{
    NPlainEntity entity;
    NSpatialComponent* spatial = GetComponent<NSpatialComponent>(&entity);
    spatial->GetCurrent().mVelocity = Vec3(10.0f, 0.0f, 0.0f);
    // The velocity is the same in both calls and only the second argument differs: 4 leaves the
    // position at 0, 2 moves it.
    entity.LateTick(0.5f, 4);
    EXPECT_EQ(spatial->GetCurrent().mPosition.x, 0.0f);
    entity.LateTick(0.5f, 2);
    EXPECT_GT(spatial->GetCurrent().mPosition.x, 0.0f);
}
} // namespace
