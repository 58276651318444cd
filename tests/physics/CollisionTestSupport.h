#pragma once
// Shared pieces of the collision tests: a transform source with plain fields,
// shape makers, the blocker and touch callbacks owners install, a flat floor
// mesh, and a fixture that gives each test a fresh collision manager and puts
// the engine-wide collision settings back afterwards.

#include "physics/CollisionContactHooks.h"
#include "physics/NCollisionBox.h"
#include "physics/NCollisionCapsule.h"
#include "physics/NCollisionMgr.h"
#include "physics/NCollisionPoint.h"
#include "physics/NCollisionSphere.h"
#include "physics/NCollisionTriMesh.h"
#include "physics/NTransformSource.h"

#include <gtest/gtest.h>

#include <cstdint>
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

// Builds a mesh from one object of positions and indices.
inline bool BuildMesh(NCollisionTriMesh& mesh, const std::vector<Vec3>& positions,
                      const std::vector<uint16_t>& indices)
{
    NCollisionMeshObject object;
    object.mPositions = positions.data();
    object.mVertexCount = static_cast<int32_t>(positions.size());
    object.mIndices = indices.data();
    object.mIndexCount = static_cast<int32_t>(indices.size());
    return mesh.BuildFromMesh(&object, 1);
}

// Two up-facing triangles from (-half, -half) to (half, half) at height z;
// their shared edge is the diagonal through (0, 0).
inline void BuildFloor(NCollisionTriMesh& mesh, float half = 10.0f, float z = 0.0f)
{
    BuildMesh(mesh,
              {Vec3(-half, -half, z), Vec3(half, -half, z), Vec3(half, half, z), Vec3(-half, half, z)},
              {0, 1, 2, 0, 2, 3});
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
        mSavedHooks = gCollisionContactHooks;
        mSavedUp = gUpVector;
        mSavedBlendH = gSlideBlendHorizontal;
        mSavedBlendV = gSlideBlendVertical;
    }

    void TearDown() override
    {
        gCollisionContactHooks = mSavedHooks;
        gUpVector = mSavedUp;
        gSlideBlendHorizontal = mSavedBlendH;
        gSlideBlendVertical = mSavedBlendV;
        NCollisionMgr::DestroyInstance();
    }

    static const NArray<NCollisionInterface*>& All() { return NCollisionMgr::GetInstance()->GetPrimitiveList(); }

private:
    NCollisionContactHooks mSavedHooks;
    Vec3 mSavedUp;
    float mSavedBlendH = 0.0f;
    float mSavedBlendV = 0.0f;
};
