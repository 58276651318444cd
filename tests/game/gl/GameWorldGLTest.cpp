// The game's effects and the world on the OpenGL device: every technique set
// of the game package compiles and links, the materials share their effects
// and textures by reference count, and the spawned world holds the drawn
// table, the sky, the cloud ring and the table's collision mesh.

#include "entity/ComponentAccess.h"
#include "entity/NRenderableComponent.h"
#include "game/BrackwinWorld.h"
#include "game/GameMaterials.h"
#include "physics/NCollisionComponent.h"
#include "physics/NSpatialComponent.h"
#include "render/NEffect.h"
#include "render/NGLTechnique.h"
#include "render/NParticleEmitter.h"
#include "render/NShaderMgr.h"
#include "tests/game/TableDrop.h"
#include "tests/render/gl/PixelTestSupport.h"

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
        NEffect* effect = NShaderMgr::GetInstance()->LoadEffect(Id(info->mEffectId), info->mEffectFile);
        ASSERT_NE(effect, nullptr);
        ASSERT_NE(effect->GetDeviceEffect(), nullptr) << "a pass did not build";
        EXPECT_NE(effect->FindParameter(Id(info->mTechnique)), nullptr);
        for (const NGLTechnique* technique : effect->GetDeviceEffect()->mTechniques)
        {
            for (const NGLPass* pass : technique->mPasses)
                EXPECT_NE(pass->mProgram, 0u);
        }
        NShaderMgr::GetInstance()->ReleaseEffect(Id(info->mEffectId));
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
        mWorld = new BrackwinWorld();
        CreateComponent<NSpatialComponent>(mWorld);
        CreateComponent<NRenderableComponent>(mWorld);
        CreateComponent<NCollisionComponent>(mWorld);
        mWorld->OnSpawned();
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
