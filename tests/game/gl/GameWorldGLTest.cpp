// The game's effects and the world on the OpenGL device: every technique set
// of the game package compiles and links, the materials share their effects
// and textures by reference count, and the spawned world holds the drawn
// table, the sky, the cloud ring and the table's collision mesh.

#include "entity/ComponentAccess.h"
#include "entity/NRenderableComponent.h"
#include "game/BrackwinWorld.h"
#include "game/GameMaterials.h"
#include "components/NCamera.h"
#include "physics/NCollisionComponent.h"
#include "physics/NSpatialComponent.h"
#include "render/NEffect.h"
#include "render/NGLTechnique.h"
#include "render/NParticleEmitter.h"
#include "render/NShaderMgr.h"
#include "render/gl/GLRenderStates.h"
#include "tests/game/TableDrop.h"
#include "tests/render/gl/PixelTestSupport.h"
#include "tests/support/GLCallCounter.h"
#include "tests/support/ServiceFakes.h"

#include <cmath>
#include <memory>
#include <numbers>
#include <string>

namespace
{
NHashedString Id(const char* text)
{
    return NHashedString::FromText(text);
}

const GameMaterialInfo* const kInfos[] = {
    &kBatteryMaterialInfo, &kBeamMaterialInfo,    &kBranchMaterialInfo,      &kCapsuleMaterialInfo,
    &kCloudMaterialInfo,   &kExplosionMaterialInfo, &kLeafMaterialInfo,      &kShadowMaterialInfo,
    &kSkyboxMaterialInfo,  &kTableMaterialInfo,   &kTablePocketMaterialInfo, &kTableRimMaterialInfo,
    &kToyMaterialInfo,     &kTwelveBallMaterialInfo,
};

// A world with the components its definition gives it, spawned.
BrackwinWorld* MakeWorld()
{
    auto* world = new BrackwinWorld();
    CreateComponent<NSpatialComponent>(world);
    CreateComponent<NRenderableComponent>(world);
    CreateComponent<NCollisionComponent>(world);
    world->OnSpawned();
    return world;
}

class GameWorldGL : public GLPixelTest
{
protected:
    void SetUp() override
    {
        GLPixelTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        NCollisionMgr::DestroyInstance();
        NStreamMgr::GetInstance()->AddPackageSource((std::string(VELK_PACKAGE_DIR) + "/Brackwin.npk").c_str());
    }

    void TearDown() override
    {
        NCollisionMgr::DestroyInstance();
        GLPixelTest::TearDown();
    }

    static uint32_t TextureCount(const char* id)
    {
        return NTextureMgr::GetInstance()->GetReferenceCount(Id(id));
    }
};

TEST_F(GameWorldGL, EveryGameTechniqueCompilesAndLinks)
{
    for (const GameMaterialInfo* info : kInfos)
    {
        SCOPED_TRACE(info->mEffectFile);
        NEffect* effect = NShaderMgr::GetInstance()->LoadEffect(info->mEffectId.Id(), info->mEffectFile);
        ASSERT_NE(effect, nullptr);
        ASSERT_NE(effect->GetDeviceEffect(), nullptr) << "a pass did not build";
        EXPECT_NE(effect->FindParameter(info->mTechnique.Id()), nullptr);
        for (const NGLTechnique* technique : effect->GetDeviceEffect()->mTechniques)
        {
            for (const NGLPass* pass : technique->mPasses)
                EXPECT_NE(pass->mProgram, 0u);
        }
        NShaderMgr::GetInstance()->ReleaseEffect(info->mEffectId.Id());
    }
}

TEST_F(GameWorldGL, MaterialsShareTheirEffectAndTexturesByReference)
{
    auto first = std::make_unique<CapsuleMaterial>();
    auto second = std::make_unique<CapsuleMaterial>();
    EXPECT_NE(first->mDefaultBinding, nullptr);
    EXPECT_EQ(NShaderMgr::GetInstance()->GetReferenceCount(Id("Capsule Shader")), 2);
    EXPECT_EQ(TextureCount("Capsule Texture"), 2u);
    first.reset();
    EXPECT_EQ(NShaderMgr::GetInstance()->GetReferenceCount(Id("Capsule Shader")), 1);
    EXPECT_EQ(TextureCount("Capsule Texture"), 1u);
    EXPECT_NE(NTextureMgr::GetInstance()->Find(Id("Capsule Texture")), nullptr);
    second.reset();
    EXPECT_EQ(TextureCount("Capsule Texture"), 0u);

    // The branch and the leaf share the noise.
    auto branch = std::make_unique<BranchMaterial>();
    auto leaf = std::make_unique<LeafMaterial>();
    EXPECT_EQ(TextureCount("Noise Texture"), 2u);
    branch.reset();
    EXPECT_EQ(TextureCount("Noise Texture"), 1u);
    EXPECT_EQ(TextureCount("Branch Texture"), 0u);
    leaf.reset();
    EXPECT_EQ(TextureCount("Noise Texture"), 0u);

    // Every texture of a class is taken and given back.
    auto toy = std::make_unique<ToyMaterial>();
    for (const char* id : {"Toy Texture Cherry", "Toy Texture Strawberry", "Toy Texture Bomb", "Toy Texture Bomb Red",
                           "Toy Texture Bomb Orange", "Toy Texture 1Up"})
        EXPECT_EQ(TextureCount(id), 1u) << id;
    toy.reset();
    EXPECT_EQ(TextureCount("Toy Texture 1Up"), 0u);
}

class SpawnedWorld : public GameWorldGL
{
protected:
    void SetUp() override
    {
        GameWorldGL::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        mWorld = MakeWorld();
    }

    void TearDown() override
    {
        delete mWorld;
        GameWorldGL::TearDown();
    }

    NRenderObject* Find(const char* name) const
    {
        return GetComponent<NRenderableComponent>(mWorld)->FindRenderable(Id(name));
    }

    static NMesh* AsMesh(NRenderObject* object)
    {
        return object ? static_cast<NMesh*>(static_cast<NRenderableInterface*>(object)) : nullptr;
    }

    BrackwinWorld* mWorld = nullptr;
};

// The game's camera, set from outside the game.
struct GameCameraSlot : NBaseGame
{
    static void Set(NBaseGame& game, NCamera* camera) { game.*(&GameCameraSlot::mCamera) = camera; }
};

// The world drawn through the game's groups into a 16:9 target, seen from
// beyond the table's foot end, a little above it.
class WorldFrame : public GameWorldGL
{
protected:
    static constexpr int kWidth = 160;
    static constexpr int kHeight = 90;

    void SetUp() override
    {
        GameWorldGL::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        InstallGLStateAppliers(*mRenderer);
        mTarget = new NRenderTarget(Id("WorldFrame"), kWidth, kHeight, 2, false, true);
        auto* setter = Child<NRenderPass_SetTarget>(mRenderer->GetRootPass());
        setter->mTarget = mTarget;
        ClearChild(setter, 255, 0, 255);
        auto* draw = Child<NRenderPass_DrawGroups>(setter);
        for (const char* group : {"Skybox Group", "Clouds Group", "__VELK_Default_Group"})
            draw->mGroups.Add(mRenderer->FindOrAddRenderGroup(Id(group)));

        mCamera = std::make_unique<NCamera>(60.0f, 16.0f / 9.0f, 1.0f, 2000.0f);
        mCamera->mPosition = Vec3(-95.0f, 0.0f, 40.0f);
        mCamera->Pitch(-0.4f);
        mCamera->UpdateMatrices();
        GameCameraSlot::Set(*mGame, mCamera.get());
        static FakeCameras cameras;
        mGame->GetServices().cameras = cameras.Use();
        cameras.viewProjection = [](NCamera* camera, NMatrix& out) {
            out = camera->GetViewProjection();
        };

        mWorld = MakeWorld();
    }

    void TearDown() override
    {
        delete mWorld;
        if (mGame)
            GameCameraSlot::Set(*mGame, nullptr);
        GameWorldGL::TearDown();
    }

    std::vector<uint8_t> Frame()
    {
        mRenderer->RenderFrame();
        EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
        return ReadTarget(*mTarget);
    }

    NRenderTarget* mTarget = nullptr;
    std::unique_ptr<NCamera> mCamera;
    BrackwinWorld* mWorld = nullptr;
};

TEST_F(WorldFrame, ShowsTheTableUnderTheSkyAndClouds)
{
    const std::vector<uint8_t> pixels = Frame();
    // The cloth fills the middle: green above red and blue.
    const std::array<int, 3> cloth = At(pixels, kWidth, kWidth / 2, kHeight / 2);
    EXPECT_GT(cloth[1], cloth[0] + 30);
    EXPECT_GT(cloth[1], cloth[2] + 20);
    // The sky fills the top row (the read-back's last): bright, bluish, no clear colour left.
    for (int x = 0; x < kWidth; x += 8)
    {
        const std::array<int, 3> sky = At(pixels, kWidth, x, kHeight - 1);
        EXPECT_GE(sky[2], sky[0]) << "column " << x;
        EXPECT_GT(sky[1], 100) << "column " << x;
    }

    // The clouds change part of the picture.
    mWorld->GetCloudEmitter()->SetVisible(false);
    const std::vector<uint8_t> clear = Frame();
    int changed = 0;
    for (size_t i = 0; i < pixels.size(); i += 4)
        changed += pixels[i] != clear[i] || pixels[i + 1] != clear[i + 1] || pixels[i + 2] != clear[i + 2];
    EXPECT_GT(changed, 20);
}

// A frame of the world after the first sends no OpenGL call that changes
// nothing and reads nothing back, its draws cost few calls each (the
// table's textures and sampler states, the sky's and clouds' blending and
// depth states, the cloud batch's mapping included), and the cloud batch
// maps no more than its pass draws.
TEST_F(WorldFrame, AFrameSendsOnlyWhatChangesAndReadsNothingBack)
{
    Frame();
    GLCallCounter counter(mDevice);
    // The counter learns the state a frame leaves, then counts the next.
    mRenderer->RenderFrame();
    counter.ResetCounts();
    mRenderer->RenderFrame();
    ASSERT_GT(counter.GetDraws(), 3u);
    EXPECT_EQ(counter.GetRedundantStates(), 0u) << counter.Describe();
    EXPECT_EQ(counter.GetRedundantUniforms(), 0u) << counter.Describe();
    EXPECT_EQ(counter.GetGets(), 0u) << counter.Describe();
    EXPECT_LE(counter.GetCalls(), 30u * counter.GetDraws()) << counter.Describe();
    ASSERT_GT(counter.GetDrawnBytes(), 0u);
    EXPECT_LE(counter.GetMappedBytes() * 4, counter.GetDrawnBytes() * 5)
        << counter.GetMappedBytes() << " bytes mapped, " << counter.GetDrawnBytes() << " drawn";
}

TEST_F(SpawnedWorld, HoldsTheTableSkyAndCloudsWithTheirMaterials)
{
    const struct
    {
        const char* mName;
        const char* mMaterial;
    } kObjects[] = {
        {"__WORLD_REND_0", "TableMaterial"},       {"__WORLD_REND_1", "TableMaterial_Pocket"},
        {"__WORLD_REND_2", "TableMaterial_Rim"},   {"__WORLD_REND_Skybox", "SkyboxMaterial"},
        {"__WORLD_REND_Clouds", "CloudMaterial"},
    };
    for (const auto& object : kObjects)
    {
        NMesh* mesh = AsMesh(Find(object.mName));
        ASSERT_NE(mesh, nullptr) << object.mName;
        ASSERT_NE(mesh->mMaterial, nullptr);
        EXPECT_EQ(mesh->mMaterial->GetTypeId(), Id(object.mMaterial)) << object.mName;
        EXPECT_NE(mesh->mVertexBuffer, nullptr) << object.mName;
    }
    EXPECT_EQ(Find("__WORLD_REND_3"), nullptr) << "the drawn table is three objects";
    EXPECT_EQ(NShaderMgr::GetInstance()->GetReferenceCount(Id("Table Shader")), 1);

    NParticleEmitter* clouds = mWorld->GetCloudEmitter();
    ASSERT_EQ(clouds->mParticles.GetCount(), 3072u);
    EXPECT_EQ(clouds->mParticles[100].mHalfWidth, 25.0f);
    EXPECT_EQ(clouds->mParticles[100].mColor.r, 6);
}

TEST_F(SpawnedWorld, TheCloudRingTurnsAboutTheTable)
{
    // At clock 0 every cluster is the same puff of offsets, about its own
    // direction turned by its share of a full turn; cluster 0 is not turned.
    const NArray<Vec3>& directions = mWorld->GetClusterDirections();
    ASSERT_EQ(directions.GetCount(), 32u);
    const NArray<NParticle>& particles = mWorld->GetCloudEmitter()->mParticles;
    for (int k = 0; k < kCloudsPerCluster; ++k)
    {
        const Vec3 offset = particles[k].mPosition - directions[0] * 200.0f;
        EXPECT_LE(std::fabs(offset.x), 40.0f);
        EXPECT_LE(std::fabs(offset.z), 15.0f);
        const float turn = 2.0f * std::numbers::pi_v<float> * 5.0f / 32.0f;
        const Vec3 centre5 = NMatrix::RotationZ(turn).TransformPoint(directions[5] * 200.0f);
        ExpectNear3(particles[5 * kCloudsPerCluster + k].mPosition - centre5, offset, 1e-3f);
    }

    // Ten seconds on, the ring has turned by a twentieth of a turn.
    mWorld->PlaceClouds(10.0f);
    const NMatrix spin = NMatrix::RotationZ(-2.0f * std::numbers::pi_v<float> * 0.25f);
    const NMatrix ring = NMatrix::RotationZ(2.0f * std::numbers::pi_v<float> * 0.05f);
    const Vec3 moved = particles[0].mPosition - ring.TransformPoint(directions[0] * 200.0f);
    EXPECT_NEAR(Vec3Length(moved), Vec3Length(spin.TransformPoint(moved)), 1e-3f);
}

TEST_F(SpawnedWorld, TheCollisionMeshCarriesABallIntoAPocket)
{
    auto* collision = GetComponent<NCollisionComponent>(mWorld);
    auto* table = DynamicCast<NCollisionTriMesh>(collision->GetPrimitive(gNullNameId));
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(table->GetVertexCount(), 512);
    EXPECT_EQ(table->GetIndexCount(), 1254);
    EXPECT_EQ(table->GetGroupMask(), 2u);
    EXPECT_EQ(table->GetTransformSource(), GetComponent<NSpatialComponent>(mWorld));
    ExpectDroppedBallRestsAndRollsIntoAPocket(NCollisionMgr::GetInstance()->GetPrimitiveList());
}
} // namespace
