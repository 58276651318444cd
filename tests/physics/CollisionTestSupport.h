#pragma once
// Shared pieces of the collision tests: a transform source with plain fields,
// shape makers, the blocker and touch callbacks owners install, a flat floor
// mesh, and a fixture that gives each test a fresh collision manager and puts
// the engine-wide collision settings back afterwards.

#include "physics/NCollisionComponent.h"
#include "physics/NCollisionBox.h"
#include "physics/NCollisionCapsule.h"
#include "physics/NCollisionMgr.h"
#include "physics/NCollisionPoint.h"
#include "physics/NCollisionSphere.h"
#include "physics/NCollisionTriMesh.h"
#include "physics/NTransformSource.h"
#include "render/NM3DObject.h"
#include "render/VertexUsage.h"
#include "tests/entity/FakeEntityServices.h"
#include "tests/physics/FakeCollisionContactServices.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

class TestTransformSource : public NTransformSource
{
public:
    explicit TestTransformSource(const Vec3& position = Vec3(), NRTTIBase* owner = nullptr)
        : mPosition(position), mOwner(owner)
    {
    }

    void GetPosition(Vec3& out) const override { out = mPosition; }
    void GetRotation(Quat& out, int32_t /*flag*/) const override { out = mRotation; }
    void GetScale(Vec3& out) const override { out = mScale; }
    NRTTIBase* GetOwner() const override { return mOwner; }
    void AdjustHit(NCollisionHit& /*hit*/) override { ++mAdjustCalls; }

    Vec3 mPosition;
    Quat mRotation;
    Vec3 mScale{1.0f, 1.0f, 1.0f};
    NRTTIBase* mOwner = nullptr;
    int mAdjustCalls = 0;
};

inline bool AnswerTrue(NCollisionInterface*, NCollisionInterface*)
{
    return true;
}

// A primitive that stops movers.
inline void MakeBlocker(NCollisionInstance& primitive)
{
    primitive.GetBlockerQueries().Add(&AnswerTrue);
}

// A primitive that movers pass through but that reports the touch.
inline void MakeTouchOnly(NCollisionInstance& primitive)
{
    primitive.GetCanTouchQueries().Add(&AnswerTrue);
}

inline std::unique_ptr<NCollisionSphere> MakeSphere(float radius)
{
    auto sphere = std::make_unique<NCollisionSphere>();
    sphere->SetRadius(radius);
    return sphere;
}

inline std::unique_ptr<NCollisionCapsule> MakeCapsule(float radius, float halfHeight)
{
    auto capsule = std::make_unique<NCollisionCapsule>();
    capsule->SetRadius(radius);
    capsule->SetHalfHeight(halfHeight);
    return capsule;
}

inline std::unique_ptr<NCollisionBox> MakeBox(const Vec3& halfExtents)
{
    auto box = std::make_unique<NCollisionBox>();
    box->SetHalfExtents(halfExtents);
    return box;
}

// A blocking box standing where source says.
inline std::unique_ptr<NCollisionBox> MakeBlockingBox(NTransformSource& source, const Vec3& halfExtents)
{
    auto box = MakeBox(halfExtents);
    box->SetTransformSource(&source);
    MakeBlocker(*box);
    return box;
}

// A stream whose block (new[], as mesh data is) holds a copy of size bytes.
inline NM3DStream MakeStream(uint32_t usage, uint32_t componentSize, uint32_t componentCount, const void* bytes,
                             size_t size)
{
    NM3DStream stream;
    stream.mUsage = usage;
    stream.mComponentSize = componentSize;
    stream.mComponentCount = componentCount;
    stream.mData = new uint8_t[size];
    std::memcpy(stream.mData, bytes, size);
    return stream;
}

// One mesh object as the model reader leaves it: a POSITION stream and a
// 16-bit triangle list, both blocks owned by the object.
inline NM3DObject MakeMeshObject(const std::vector<Vec3>& positions, const std::vector<uint16_t>& indices)
{
    std::vector<float> packed;
    for (const Vec3& p : positions)
        packed.insert(packed.end(), {p.x, p.y, p.z});
    NM3DObject object;
    object.mStreams.Add(
        MakeStream(kVertexUsagePosition, sizeof(float), 3, packed.data(), packed.size() * sizeof(float)));
    object.mStreamCount = 1;
    object.mVertexCount = static_cast<uint32_t>(positions.size());
    object.mIndexCount = static_cast<uint32_t>(indices.size());
    object.mIndexData = new uint16_t[indices.size()];
    std::memcpy(object.mIndexData, indices.data(), indices.size() * sizeof(uint16_t));
    return object;
}

// Builds a mesh from one object of positions and indices.
inline bool BuildMesh(NCollisionTriMesh& mesh, const std::vector<Vec3>& positions,
                      const std::vector<uint16_t>& indices)
{
    NM3DObject object = MakeMeshObject(positions, indices);
    return mesh.BuildFromMesh(1, &object);
}

// Two up-facing triangles from (-half, -half) to (half, half) at height z;
// their shared edge is the diagonal through (0, 0).
inline void BuildFloor(NCollisionTriMesh& mesh, float half = 10.0f, float z = 0.0f)
{
    BuildMesh(mesh,
              {Vec3(-half, -half, z), Vec3(half, -half, z), Vec3(half, half, z), Vec3(-half, half, z)},
              {0, 1, 2, 0, 2, 3});
}

// A blocking mesh in group 2, as the game's world has it, placed by source.
inline std::unique_ptr<NCollisionTriMesh> MakeWorldMesh(NTransformSource& source, const std::vector<Vec3>& positions,
                                                        const std::vector<uint16_t>& indices)
{
    auto mesh = std::make_unique<NCollisionTriMesh>();
    BuildMesh(*mesh, positions, indices);
    mesh->SetTransformSource(&source);
    mesh->TransformVertices();
    mesh->SetGroupMask(2);
    MakeBlocker(*mesh);
    return mesh;
}

inline void ExpectNear3(const Vec3& actual, const Vec3& expected, float tolerance = 1e-4f)
{
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
}

class CollisionFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        NCollisionMgr::DestroyInstance();
        mSavedHooks = GetCollisionContactServices();
        SetCollisionContactServices(&mContactHooks);
        mSavedEntityHooks = GetEntityServices();
        // The collision library's entity hooks, as the program installs them.
        mEntityHooks.fallback = mSavedEntityHooks;
        mEntityHooks.disableCollision = &DisableEntityCollision;
        mEntityHooks.collisionPrimitiveOwner = &GetCollisionPrimitiveOwner;
        SetEntityServices(&mEntityHooks);
        mSavedUp = gUpVector;
        mSavedBlendH = gSlideBlendHorizontal;
        mSavedBlendV = gSlideBlendVertical;
    }

    void TearDown() override
    {
        SetCollisionContactServices(mSavedHooks);
        SetEntityServices(mSavedEntityHooks);
        gUpVector = mSavedUp;
        gSlideBlendHorizontal = mSavedBlendH;
        gSlideBlendVertical = mSavedBlendV;
        NCollisionMgr::DestroyInstance();
    }

    static const NArray<NCollisionInterface*>& All() { return NCollisionMgr::GetInstance()->GetPrimitiveList(); }

    // The contact hooks installed for the test; none report a component.
    FakeCollisionContactServices mContactHooks;

private:
    NCollisionContactServices* mSavedHooks = nullptr;
    NEntityServices* mSavedEntityHooks = nullptr;
    FakeEntityServices mEntityHooks;
    Vec3 mSavedUp;
    float mSavedBlendH = 0.0f;
    float mSavedBlendV = 0.0f;
};
