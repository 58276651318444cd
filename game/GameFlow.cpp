/*
 * Supplies the calculations and entity helpers a running game is built from: pocket places, drop
 * timing, a toy's random start, and spawning and placing entities. The functions keep no state
 * between calls apart from the random generator they draw on and the one menu access record handed
 * out by GetGameMenuAccess.
 */
#include "game/GameFlow.h"

#include "core/MathUtil.h"
#include "core/NQuat.h"
#include "core/Random.h"
#include "entity/ComponentAccess.h"
#include "entity/EntitySpawn.h"
#include "game/TableMesh.h"
#include "physics/NSpatialComponent.h"
#include "platform/Platform.h"

#include <cmath>

namespace
{
// 0 <= r < 1.
float RandomFraction()
{
    return static_cast<float>(PlatformRand()) / 32768.0f;
}
} // namespace

void ComputePocketPositions(Vec3 out[kPocketCount])
{
    TableDimensions table;
    GetDefaultTableDimensions(table);
    // Half the length along x and a quarter along y: the playing field is twice as long as it is
    // wide. The rail offset moves both outwards.
    const float r = table.mLength * 0.5f + table.mRailOffset;
    const float ry = table.mLength * 0.25f + table.mRailOffset;
    // Corner wells are pulled in by h on both axes, which is half a pocket diameter along the
    // diagonal. A diameter of 4 gives h = sqrt(16 / 8) = 1.414 and a diagonal shift of 2.
    const float h = std::sqrt(table.mPocketDiameter * table.mPocketDiameter / 8.0f);
    const float z = -table.mPocketDepth;
    out[0] = Vec3(r - h, ry - h, z);
    out[1] = Vec3(-(r - h), ry - h, z);
    out[2] = Vec3(r - h, -(ry - h), z);
    out[3] = Vec3(-(r - h), -(ry - h), z);
    out[4] = Vec3(0.0f, ry, z);
    out[5] = Vec3(0.0f, -ry, z);
}

float ToyDropInterval(uint32_t count)
{
    // The wait grows with the root of the count: 2.5 seconds for 1 toy, 4.5 for 4. Zero is caught
    // apart and gives 0.5.
    return count >= 1 ? 2.0f * std::sqrt(static_cast<float>(count)) + 0.5f : 0.5f;
}

void DrawDroppedToyState(NSpatialState& out)
{
    const float u = RandomFraction();
    Vec2 disc;
    RandomInUnitDisc(disc);
    // Within 20 units of the centre line, at a height from 25 up to just below 50.
    const Vec3 p(20.0f * disc.x, 20.0f * disc.y, 25.0f * u + 25.0f);
    // Splits the generator's range in two equal halves: 16383 gives 0.99997 and so 0, 16384 gives
    // 1.00003 and so 1.
    const int turn = static_cast<int>(2.0f * (static_cast<float>(PlatformRand()) + 0.5f) / 32768.0f);
    const float angle = turn == 0 ? 1.5707964f : -1.5707964f;
    // Turned about Z by the angle: +pi/2 swirls counter-clockwise seen from
    // above.
    const float c = std::cos(angle);
    const float s = std::sin(angle);
    // A quarter turn makes the velocity tangential. For p = (10, 0, 30) and +pi/2, v is (0, 10,
    // 30) and the final velocity (0, 5, 6), so the toy also starts out rising.
    const Vec3 v(c * p.x - s * p.y, s * p.x + c * p.y, p.z);
    out.mPosition = p;
    out.mVelocity = Vec3(0.5f * v.x, 0.5f * v.y, 0.2f * v.z);
    Vec3 axis;
    RandomUnitVec3(axis);
    out.mRotation = Quat::FromAxisAngle(axis, kTwoPi * RandomFraction());
}

NEntity* SpawnGameEntity(NHashedString definition, NHashedString classId, bool keepOtherClass)
{
    NDefinitionList definitions;
    definitions.Add(definition);
    NEntity* entity =
        CreateEntityFromDefinitions(definitions, ResolveSpawnClass(definitions, classId), NHandle(), kNoSpawnGuid);
    // Null must be tested first, as IsA is called on the entity.
    if (entity == nullptr || keepOtherClass || entity->IsA(classId))
        return entity;
    // Nobody would own it.
    DeleteEntity(entity);
    return nullptr;
}

bool PlaceGameEntity(NEntity* entity, const Vec3& position)
{
    NSpatialComponent* spatial = GetComponent<NSpatialComponent>(entity);
    if (spatial == nullptr)
        return false;
    spatial->GetCurrent().mPosition = position;
    // Must follow the write above, since it snaps to the current state.
    spatial->SnapToCurrent();
    return true;
}

NGameMenuAccess& GetGameMenuAccess()
{
    // Built on the first call, so installing and reading work in either order; until then both
    // entries are null.
    static NGameMenuAccess access;
    return access;
}
