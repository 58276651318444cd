/*
 * Gives tests replaceable answers to the questions scripts ask about the player, physics, contacts
 * and gameplay. Each override hands its own std::function field, the matching service method and a
 * fixed fallback to Answer in the FakeService base, which picks between them. The fields and the
 * wrapped service pointer are the only state, so no answer follows from an earlier call unless the
 * test's functions or the wrapped service make it so. Call Use() first and set the fields after
 * it, because Use() empties them.
 */
#pragma once
// Stand-ins for the script services (entity/ScriptServices.h), in the manner
// of ServiceFakes.h: each call answers with the function the test set, else
// with the wrapped service, else as a program without the part would.

#include "entity/ScriptServices.h"
#include "tests/support/ServiceFakes.h"

// With nothing set and nothing wrapped, the three handles are default-made NHandles and the game
// time stays at 0, so a test of elapsed time must supply its own clock through fixedGameTime.
class FakeAppScript final : public FakeService<NAppScriptServices, FakeAppScript>
{
public:
    NHandle PlayerHandle() override { return Answer(player, &NAppScriptServices::PlayerHandle, NHandle()); }
    NHandle SecondPlayerHandle() override
    {
        return Answer(secondPlayer, &NAppScriptServices::SecondPlayerHandle, NHandle());
    }
    NHandle WorldHandle() override { return Answer(world, &NAppScriptServices::WorldHandle, NHandle()); }
    float FixedGameTime() override { return Answer(fixedGameTime, &NAppScriptServices::FixedGameTime, 0.0f); }

    std::function<NHandle()> player;
    std::function<NHandle()> secondPlayer;
    std::function<NHandle()> world;
    std::function<float()> fixedGameTime;
};

// Every query here falls back to false. The out arguments are then left as the caller had them, so
// read them only after a true result. An entity neither moves nor stands on the ground until the
// test says so.
class FakePhysicsScript final : public FakeService<NPhysicsScriptServices, FakePhysicsScript>
{
public:
    bool SpatialPosition(NEntity* entity, Vec3& out) override
    {
        return Answer(spatialPosition, &NPhysicsScriptServices::SpatialPosition, false, entity, out);
    }
    bool SweepPrimitive(NEntity* entity, NHashedString primitive, const Vec3& start, const Vec3& end,
                        uint32_t filterFlags, uint32_t groupMask, NScriptSweep& out) override
    {
        return Answer(sweepPrimitive, &NPhysicsScriptServices::SweepPrimitive, false, entity, primitive, start, end,
                      filterFlags, groupMask, out);
    }
    bool MovementSpeed(NEntity* entity, float& out) override
    {
        return Answer(movementSpeed, &NPhysicsScriptServices::MovementSpeed, false, entity, out);
    }
    bool CanMove(NEntity* entity) override { return Answer(canMove, &NPhysicsScriptServices::CanMove, false, entity); }
    bool IsGrounded(NEntity* entity) override
    {
        return Answer(isGrounded, &NPhysicsScriptServices::IsGrounded, false, entity);
    }

    std::function<bool(NEntity*, Vec3&)> spatialPosition;
    // The parameter types must repeat those of SweepPrimitive exactly, references included, since
    // Answer deduces one list from both. filterFlags comes before groupMask; both are uint32_t, so
    // swapping them in a lambda still compiles.
    std::function<bool(NEntity*, NHashedString, const Vec3&, const Vec3&, uint32_t, uint32_t, NScriptSweep&)>
        sweepPrimitive;
    std::function<bool(NEntity*, float&)> movementSpeed;
    std::function<bool(NEntity*)> canMove;
    std::function<bool(NEntity*)> isGrounded;
};

class FakeContactScript final : public FakeService<NContactScriptServices, FakeContactScript>
{
public:
    bool FacingVector(NEntity* entity, Vec3& out) override
    {
        return Answer(facingVector, &NContactScriptServices::FacingVector, false, entity, out);
    }

    std::function<bool(NEntity*, Vec3&)> facingVector;
};

// The answers are independent: setting allegiance does not affect isHostile, and parseAllegiance
// left unset gives 0 for every word, so two different words then compare equal. A test of
// hostility usually sets several together.
class FakeGameplayScript final : public FakeService<NGameplayScriptServices, FakeGameplayScript>
{
public:
    bool Allegiance(NEntity* entity, int32_t& out) override
    {
        return Answer(allegiance, &NGameplayScriptServices::Allegiance, false, entity, out);
    }
    bool IsHostile(int32_t a, int32_t b) override
    {
        return Answer(isHostile, &NGameplayScriptServices::IsHostile, false, a, b);
    }
    int32_t ParseAllegiance(NHashedString word) override
    {
        return Answer(parseAllegiance, &NGameplayScriptServices::ParseAllegiance, 0, word);
    }
    bool HasTag(NEntity* entity, NHashedString tag) override
    {
        return Answer(hasTag, &NGameplayScriptServices::HasTag, false, entity, tag);
    }
    bool CanSpawn(NEntity* entity, int32_t count) override
    {
        return Answer(canSpawn, &NGameplayScriptServices::CanSpawn, false, entity, count);
    }
    bool IsFacingPlayer(NEntity* entity) override
    {
        return Answer(isFacingPlayer, &NGameplayScriptServices::IsFacingPlayer, false, entity);
    }
    NMersenneTwister* RandomGenerator(NEntity* entity, NHashedString name) override
    {
        return Answer(randomGenerator, &NGameplayScriptServices::RandomGenerator, nullptr, entity, name);
    }

    std::function<bool(NEntity*, int32_t&)> allegiance;
    // Gets the two values in the caller's order; a function meant to be symmetric has to handle
    // both (1, 2) and (2, 1).
    std::function<bool(int32_t, int32_t)> isHostile;
    std::function<int32_t(NHashedString)> parseAllegiance;
    std::function<bool(NEntity*, NHashedString)> hasTag;
    std::function<bool(NEntity*, int32_t)> canSpawn;
    std::function<bool(NEntity*)> isFacingPlayer;
    // The fake only passes the pointer on, so the generator must outlive the code that draws from
    // it. Unset and unwrapped, the caller gets null.
    std::function<NMersenneTwister*(NEntity*, NHashedString)> randomGenerator;
};
