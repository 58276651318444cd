/*
 * Builds the table, the sky and the clouds once at spawn, then only moves the clouds. The table
 * exists twice, as drawn meshes in the renderable component and as a triangle mesh in the
 * collision component. The drawn objects are stored under fixed names, by which the destructor
 * finds them again to free their materials. Cloud positions are worked out afresh from the game
 * clock, using directions and offsets chosen at spawn.
 */
#include "game/BrackwinWorld.h"

#include "app/NAppFrame.h"
#include "core/MathUtil.h"
#include "core/NIndexedNames.h"
#include "core/NLog.h"
#include "core/NMatrix.h"
#include "core/NString.h"
#include "core/Random.h"
#include "entity/ComponentAccess.h"
#include "entity/EntitySpawn.h"
#include "entity/NRenderableComponent.h"
#include "game/GameChains.h"
#include "game/GameMaterials.h"
#include "game/TableMesh.h"
#include "physics/NCollisionComponent.h"
#include "physics/NCollisionTriMesh.h"
#include "physics/NSpatialComponent.h"
#include "platform/Platform.h"
#include "render/NM3DFile.h"
#include "render/NParticleEmitter.h"
#include "render/NRenderGroup.h"
#include "render/NRenderer.h"
#include "render/ProceduralMesh.h"

#include <cmath>
#include <numbers>

namespace
{
// 32 clusters of 96 particles make 3072.
constexpr int kCloudCount = kCloudClusters * kCloudsPerCluster;
constexpr float kRingRadius = 200.0f;
constexpr float kRingTurnRate = 0.005f;    // turns per second: once every 200 s
constexpr float kClusterTurnRate = 0.025f; // once every 40 s, the other way
constexpr float kClusterWidth = 40.0f;
constexpr float kClusterHeight = 15.0f;

// The table's collision stops whatever hits it.
bool BlocksEverything(NCollisionInterface* /*self*/, NCollisionInterface* /*other*/)
{
    return true;
}

NEntity* CreateBrackwinWorld()
{
    return new BrackwinWorld();
}
} // namespace

BrackwinWorld::BrackwinWorld() : NTickable(kFixedAndLateGroups)
{
}

// Materials and buffers go first, while the component can still find the meshes by name;
// ReleaseRenderables comes after. The renderer may be gone already, in which case the buffers are
// left alone.
BrackwinWorld::~BrackwinWorld()
{
    if (NRenderableComponent* renderables = GetComponent<NRenderableComponent>(this))
    {
        NRenderer* renderer = NRenderer::GetExisting();
        // These names must match those OnSpawned stores its objects under: the numbered ones are
        // the table's meshes by index.
        for (NFixedNameGetter name :
             {FixedName<"__WORLD_REND_0">, FixedName<"__WORLD_REND_1">, FixedName<"__WORLD_REND_2">,
              FixedName<"__WORLD_REND_Skybox">, FixedName<"__WORLD_REND_Clouds">})
        {
            // Every object the world stores under these names is a mesh of its own making.
            NRenderObject* object = renderables->FindRenderable(name());
            if (object == nullptr)
                continue;
            auto* mesh = static_cast<NMesh*>(static_cast<NRenderableInterface*>(object));
            delete mesh->mMaterial;
            // Cleared so that releasing the mesh later cannot reach the deleted material.
            mesh->mMaterial = nullptr;
            if (renderer != nullptr && mesh != mCloudEmitter)
                renderer->ReleaseMeshBuffers(*mesh);
        }
        renderables->ReleaseRenderables();
    }
    for (NEntity* object : mOwnedObjects)
        delete object;
}

// Without the needed components it returns before the emitter is made, so mCloudEmitter stays null
// and PlaceClouds does nothing.
void BrackwinWorld::OnSpawned()
{
    TableDimensions dimensions;
    GetDefaultTableDimensions(dimensions);
    NRenderableComponent* renderables = GetComponent<NRenderableComponent>(this);
    NCollisionComponent* collision = GetComponent<NCollisionComponent>(this);
    // The definition is outside input: without these blocks there is no table to build.
    if (!renderables || !collision)
    {
        ReportFileProblem("BrackwinWorld: no table built, its definition lacks a Renderable or Collision block");
        return;
    }

    // The drawn table: one mesh per object, then the objects' data goes.
    NM3DFile drawn;
    NArray<NMesh*> meshes;
    // When the build fails, meshes stays empty and the loop below adds nothing, while the sky and
    // clouds are still made.
    if (BuildTableMesh(dimensions, dimensions.mRenderSegments, drawn.mObjects))
    {
        drawn.mObjectCount = static_cast<int32_t>(drawn.mObjects.GetCount());
        drawn.BuildMeshes(meshes);
    }
    drawn.FreeObjects();

    auto* table = new NCollisionTriMesh();
    if (BuildTableCollisionMesh(dimensions, *table))
        table->SetGroupMask(2);

    for (uint32_t i = 0; i < meshes.GetCount(); ++i)
    {
        NMesh* mesh = meshes[i];
        // The material follows from the order in which BuildTableMesh lists its objects, so a
        // change of that order must be matched here.
        switch (i)
        {
        case 0: mesh->mMaterial = new TableMaterial(); break;
        case 1: mesh->mMaterial = new TableMaterial_Pocket(); break;
        default: mesh->mMaterial = new TableMaterial_Rim(); break;
        }
        NRenderer::GetInstance()->AddToRenderGroup(mesh, FixedName<"__VELK_Default_Group">());
        renderables->AddRenderable(IndexedName<"__WORLD_REND_%d">(static_cast<int32_t>(i)), mesh);
    }

    // The transform source has to be set before TransformVertices, which places the vertices
    // through it.
    table->SetTransformSource(GetComponent<NSpatialComponent>(this));
    table->TransformVertices();
    table->GetBlockerQueries().Set(&BlocksEverything);
    collision->AddPrimitive(gNullNameId, table);

    auto* sky = new NMesh();
    CreateUVSphereMesh(*sky, 1.0f);
    sky->mMaterial = new SkyboxMaterial();
    NRenderer::GetInstance()->AddToRenderGroup(sky, FixedName<"Skybox Group">());
    renderables->AddRenderable(FixedName<"__WORLD_REND_Skybox">(), sky);

    mCloudEmitter = new NParticleEmitter();
    NRenderer::GetInstance()->AddToRenderGroup(mCloudEmitter, FixedName<"Clouds Group">());
    renderables->AddRenderable(FixedName<"__WORLD_REND_Clouds">(), mCloudEmitter);
    mCloudEmitter->mMaterial = new CloudMaterial();
    mCloudEmitter->mParticles.SetCount(kCloudCount);
    for (NParticle& particle : mCloudEmitter->mParticles)
    {
        particle.mColor = NColor32{6, 6, 6, 255};
        particle.mHalfWidth = 25.0f;
        particle.mHalfHeight = 25.0f;
    }

    mClusterDirections.SetCount(kCloudClusters);
    // The function gets only a pointer to the first element, so the array must already have its
    // full size.
    SphereSpiralDirections(mClusterDirections.begin());
    // One set of 96 offsets serves each cluster, so they all share one shape.
    mCloudOffsets.SetCount(kCloudsPerCluster);
    for (Vec3& offset : mCloudOffsets)
    {
        // The direction is random and the length comes from the cube root: a draw of an eighth
        // becomes 0.5, so an eighth of the points lie in the inner half, which holds an eighth of
        // the volume.
        RandomUnitVec3(offset);
        // The cube root spreads the points evenly through the ball.
        offset = offset * std::cbrt(static_cast<float>(PlatformRand()) / 32767.0f);
    }
    // Gives the clouds their places before the first LateTick.
    PlaceClouds(0.0f);
}

void BrackwinWorld::LateTick(float /*dt*/, uint8_t mask)
{
    if ((mask & kLateGroup) == 0)
        return;
    NAppFrame* game = NAppFrame::Get();
    PlaceClouds(game != nullptr ? game->GetClock().mGameTime : 0.0f);
}

// Computes each position straight from t, so no error builds up and the same t gives the same sky.
// At t = 10 the ring has turned 18 degrees and each cluster 90 degrees the other way.
void BrackwinWorld::PlaceClouds(float t)
{
    if (mCloudEmitter == nullptr || mCloudEmitter->mParticles.GetCount() < static_cast<uint32_t>(kCloudCount))
        return;
    constexpr float kTurn = 2.0f * std::numbers::pi_v<float>;
    const NMatrix spin = NMatrix::RotationZ(-kTurn * kClusterTurnRate * t);
    for (int c = 0; c < kCloudClusters; ++c)
    {
        // Cluster c gets an extra c/32 of a turn on top of its own direction; cluster 8 is a
        // quarter turn on.
        const NMatrix ring = NMatrix::RotationZ(kTurn * (static_cast<float>(c) / kCloudClusters + kRingTurnRate * t));
        const Vec3 centre = ring.TransformPoint(mClusterDirections[c] * kRingRadius);
        for (int k = 0; k < kCloudsPerCluster; ++k)
        {
            const Vec3& offset = mCloudOffsets[k];
            // Stretches the unit ball into a flat cloud, 40 units in radius and 15 up and down.
            // The spin is applied before the centre is added, so a cluster turns about itself.
            const Vec3 local(kClusterWidth * offset.x, kClusterWidth * offset.y, kClusterHeight * offset.z);
            // Clusters lie one after the other: particle 5 of cluster 2 is at 2 * 96 + 5 = 197.
            mCloudEmitter->mParticles[c * kCloudsPerCluster + k].mPosition = centre + spin.TransformPoint(local);
        }
    }
}

void RegisterBrackwinWorld()
{
    gGameEntityRegistry.FindOrInsert(BrackwinWorld::StaticTypeId()) = &CreateBrackwinWorld;
}

BrackwinWorld* SpawnBrackwinWorld()
{
    return SpawnEntityFromDefinition<BrackwinWorld>(FixedName<"BrackwinWorld.ndd">(), NHandle(), kNoSpawnGuid);
}
