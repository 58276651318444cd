// The blocks of an entity's definition, and its saved state in the same node
// form, are outside input to the components that move it: whatever a
// definition file holds, its spatial, collision, physics and contact
// components must load, ground, and step over a floor without crashing and
// without giving the collision queries a position or velocity that is no
// number. The
// bytes are read as a definition file; every top-level block creates and
// loads the component its name registers, and the tree is loaded again as
// saved state; then the entity is stepped through the fixed-step group.

#include "fuzz/FuzzInput.h"

#include "components/ContactComponentServices.h"
#include "core/NTickMgr.h"
#include "data/NDefNode.h"
#include "entity/ComponentAccess.h"
#include "entity/CreatorChains.h"
#include "entity/EngineRegistry.h"
#include "entity/NEntity.h"
#include "entity/NSerialComponent.h"
#include "programs/common/EngineParts.h"
#include "physics/CollisionContactServices.h"
#include "physics/NCollisionInterface.h"
#include "physics/NCollisionMgr.h"
#include "physics/NCollisionTriMesh.h"
#include "physics/NPhysicsComponent.h"
#include "physics/NSpatialComponent.h"
#include "physics/NTransformSource.h"
#include "render/NM3DObject.h"
#include "render/VertexUsage.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <span>

namespace
{
class OriginSource : public NTransformSource
{
public:
    void GetPosition(Vec3& out) const override { out = Vec3(); }
    void GetRotation(Quat& out, int32_t /*flag*/) const override { out = Quat(); }
    void GetScale(Vec3& out) const override { out = Vec3(1.0f, 1.0f, 1.0f); }
    NRTTIBase* GetOwner() const override { return nullptr; }
};

bool Blocks(NCollisionInterface*, NCollisionInterface*)
{
    return true;
}

// A blocking floor of two triangles at z = 0 reaching 100 units out.
void BuildFloor(NCollisionTriMesh& floor, OriginSource& source)
{
    const float positions[] = {-100, -100, 0, 100, -100, 0, 100, 100, 0, -100, 100, 0};
    const uint16_t indices[] = {0, 1, 2, 0, 2, 3};
    NM3DStream stream;
    stream.mUsage = kVertexUsagePosition;
    stream.mComponentSize = sizeof(float);
    stream.mComponentCount = 3;
    stream.mData = new uint8_t[sizeof(positions)];
    std::memcpy(stream.mData, positions, sizeof(positions));
    NM3DObject object;
    object.mStreams.Add(stream);
    object.mStreamCount = 1;
    object.mVertexCount = 4;
    object.mIndexCount = 6;
    object.mIndexData = new uint16_t[6];
    std::memcpy(object.mIndexData, indices, sizeof(indices));
    floor.BuildFromMesh(1, &object);
    floor.SetTransformSource(&source);
    floor.TransformVertices();
    floor.SetGroupMask(2);
    floor.GetBlockerQueries().Add(&Blocks);
}

bool Finite(const Vec3& v)
{
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

// The blocks of the components that move an entity, and the data values
// that give them bonuses.
bool IsMovementBlock(NHashedString name)
{
    static const char* const kNames[] = {"Spatial",    "Space",  "Collision", "Coll",       "Collide",
                                         "Physics",    "Jump",   "Gravity",   "PlayerController",
                                         "Basing",     "Base",   "Pusher",    "Attachment", "Attach",
                                         "Facing",     "SurfaceOverride",     "Data"};
    for (const char* text : kNames)
    {
        if (name == NHashedString::FromText(text))
            return true;
    }
    return false;
}
} // namespace

int FuzzOneInput(const uint8_t* data, size_t size)
{
    static const bool ready = [] {
        RegisterEngineParts();
        ComponentCreatorList.Add(&CreateEngineComponent);
        InstallContactComponentServices();
        SetCollisionContactServices(&GetContactComponentServices());
        return true;
    }();
    (void)ready;

    NDefNode root;
    size_t offset = 0;
    if (!root.ReadFileBytes(std::span<const uint8_t>(data, size), offset))
        return 0;

    OriginSource origin;
    NCollisionTriMesh floor;
    BuildFloor(floor, origin);

    NEntity* entity = new NEntity();
    NArray<NString> strings;
    for (int pass = 0; pass < 2; ++pass)
    {
        for (uint32_t i = 0; i < root.GetChildCount() && i < 64; ++i)
        {
            const NDefNode& block = root.GetChild(i);
            if (!IsMovementBlock(block.GetName()))
                continue;
            auto* component = DynamicCast<NDefinedComponent>(CreateComponentByName(entity, block.GetName()));
            if (component != nullptr)
                component->Load(block, strings, pass == 1);
        }
    }
    if (NPhysicsComponent* physics = GetComponent<NPhysicsComponent>(entity))
        physics->PostLoad(NHandle(), false);
    for (int step = 0; step < 8; ++step)
        NTickMgr::GetInstance()->Tick(1.0f / 60.0f, 2 | 4);
    if (NPhysicsComponent* physics = GetComponent<NPhysicsComponent>(entity))
    {
        // Every per-step operation, in the fixed step's order.
        physics->UpdateJumpHold(true);
        physics->ApplyMovementControl(Vec3(1, 0, 0), true, true, 1.0f / 60.0f);
        physics->UpdateBounceResponse();
        physics->ApplyMoveInput(Vec3(1, 0, 0), true);
        physics->ApplyWallJumpForce(1.0f / 60.0f);
        physics->StepMotion(1.0f / 60.0f);
        physics->ApplyTerminalVelocity();
        physics->TickTimers(1.0f / 60.0f);
    }

    // What the queries read of the entity stays a number.
    if (const NSpatialComponent* spatial = GetComponent<NSpatialComponent>(entity))
    {
        if (!Finite(spatial->GetCurrent().mPosition) || !Finite(spatial->GetCurrent().mVelocity))
            std::abort();
    }
    entity->DeleteComponents();
    delete entity;
    return 0;
}
