/*
 * Carries out the script and verb requests for health, gameplay, animation and AI by forwarding
 * them to the entity's components. Five classes without data implement the service interfaces, and
 * InstallGameplayScriptServices puts one global object of each into the shared verb and script
 * tables. A request usually passes through With, which looks up the component, runs a small lambda
 * on it and returns whether it was found. A true result therefore says that the component exists,
 * not that the operation changed anything.
 */
#include "components/GameplayScriptServices.h"

#include "components/NAIComponent.h"
#include "components/NAllegianceComponent.h"
#include "components/NAnimComponent.h"
#include "components/NCheckpointComponent.h"
#include "components/NCollectComponent.h"
#include "components/NFrobComponent.h"
#include "components/NHandlerComponent.h"
#include "components/NHealthComponent.h"
#include "components/NPickupComponent.h"
#include "components/NRNGComponent.h"
#include "components/NRespawnComponent.h"
#include "components/NShadowComponent.h"
#include "components/NSpawnComponent.h"
#include "components/NSpriteComponent.h"
#include "components/NTagComponent.h"
#include "components/NTimerComponent.h"
#include "entity/ComponentAccess.h"
#include "entity/ScriptServices.h"
#include "entity/VerbServices.h"

namespace
{
// Runs operation on the entity's component of class T; false without one.
template <class T, typename Operation>
bool With(NEntity* entity, Operation operation)
{
    // The operation runs before With returns and is not stored, which is why the lambdas below may
    // capture locals and out parameters by reference. When the component is missing the operation
    // is skipped, so out parameters keep their old values.
    T* component = GetComponent<T>(entity);
    if (component == nullptr)
        return false;
    operation(*component);
    return true;
}

// Only DamageReceiver resolves who takes the damage. The other health verbs use the health
// component of the entity they are given, so a caller that wants the receiver must ask for it
// first and pass that entity on.
class NHealthVerbs final : public NHealthVerbServices
{
public:
    NEntity* DamageReceiver(NEntity* entity) override
    {
        NHealthComponent* health = NHealthComponent::ResolveDamageReceiver(GetComponent<NHealthComponent>(entity));
        // The resolver yields a component, but the interface deals in entities, so the owner is
        // returned; it can differ from the entity passed in.
        return health != nullptr ? health->GetOwner() : nullptr;
    }

    // Copies the three values at the moment of the call; later changes to the component do not
    // show up in out.
    bool HealthState(NEntity* entity, NHealthState& out) override
    {
        return With<NHealthComponent>(entity, [&out](NHealthComponent& health) {
            out.health = health.Health;
            out.maxHealth = health.MaxHealth;
            out.shield = health.Shield;
        });
    }

    bool Heal(NEntity* entity, const NHealthChange& change) override
    {
        // The lambda gets a modifiable copy because the parameter is const. Whatever the component
        // writes into it stays here and does not reach the caller's record.
        NHealthChange copy = change;
        return With<NHealthComponent>(entity, [&copy](NHealthComponent& health) { health.Heal(copy); });
    }

    bool TakeDamage(NEntity* entity, const NHealthChange& change) override
    {
        // Copied for the same reason as in Heal: one change record can be passed to several
        // entities and each call starts from the same values.
        NHealthChange copy = change;
        return With<NHealthComponent>(entity, [&copy](NHealthComponent& health) { health.TakeDamage(copy); });
    }

    bool SetMaxHealth(NEntity* entity, float value) override
    {
        return With<NHealthComponent>(entity, [value](NHealthComponent& health) { health.SetMaxHealth(value); });
    }

    bool RefillToMax(NEntity* entity, NHandle other) override
    {
        return With<NHealthComponent>(entity, [other](NHealthComponent& health) { health.RefillToMax(other); });
    }

    bool SetShield(NEntity* entity, float value) override
    {
        return With<NHealthComponent>(entity, [value](NHealthComponent& health) { health.SetShield(value); });
    }

    bool ScaleThresholds(NEntity* entity, float factor) override
    {
        return With<NHealthComponent>(entity, [factor](NHealthComponent& health) { health.ScaleThresholds(factor); });
    }

    bool SetHurtAnim(NEntity* entity, NHashedString sequence) override
    {
        // Writes the field directly; the new sequence is stored and no animation is started here.
        return With<NHealthComponent>(entity, [sequence](NHealthComponent& health) { health.MyHurtAnim = sequence; });
    }

    // Reads the handler component, not the health component, so it can succeed on an entity that
    // has no health. The handle is passed on as it is, without checking that it still leads to an
    // entity.
    bool HandlerRootHandle(NEntity* entity, NHandle& out) override
    {
        return With<NHandlerComponent>(entity, [&out](NHandlerComponent& handler) { out = handler.GetHandler(); });
    }
};

NHealthVerbs gHealthVerbs;

// Mixes calls that run component code, such as PickUp and Spawn, with verbs that only set a field,
// such as SetSpawnerActive, SetFrobbable and SetAllegiance. The latter trigger nothing by
// themselves; the component sees the new value when it next reads the field.
class NGameplayVerbs final : public NGameplayVerbServices
{
public:
    bool PickUp(NEntity* entity, NEntity* carrier) override
    {
        return With<NPickupComponent>(entity, [carrier](NPickupComponent& pickup) { pickup.PickUp(carrier); });
    }

    bool Spawn(NEntity* entity) override
    {
        return With<NSpawnComponent>(entity, [](NSpawnComponent& spawn) { spawn.DoSpawn(); });
    }

    // Only flips the flag: switching a spawner on does not spawn at once, for which Spawn is the
    // verb.
    bool SetSpawnerActive(NEntity* entity, bool active) override
    {
        return With<NSpawnComponent>(entity, [active](NSpawnComponent& spawn) { spawn.bActive = active; });
    }

    bool Respawn(NEntity* entity) override
    {
        return With<NRespawnComponent>(entity, [](NRespawnComponent& respawn) { respawn.Respawn(); });
    }

    // The reacher is handed over as a handle and not looked up here, so a false result can only
    // mean that the entity has no checkpoint component.
    bool ActivateCheckpoint(NEntity* entity, NHandle reacher) override
    {
        return With<NCheckpointComponent>(entity, [reacher](NCheckpointComponent& checkpoint) {
            checkpoint.Reached(reacher);
        });
    }

    bool SetFrobbable(NEntity* entity, bool frobbable) override
    {
        return With<NFrobComponent>(entity, [frobbable](NFrobComponent& frob) { frob.bFrobbable = frobbable; });
    }

    bool SetPalette(NEntity* entity, NHashedString palette, bool overridePalette) override
    {
        return With<NSpriteComponent>(entity, [=](NSpriteComponent& sprite) {
            // The flag picks which of two settings receives the name: with true the override is
            // set and the plain palette name is left alone, with false the other way round.
            // ApplyPalette is a separate verb and is not called from here.
            if (overridePalette)
                sprite.SetSubpaletteOverride(palette);
            else
                sprite.SetSubpaletteName(palette);
        });
    }

    bool ApplyPalette(NEntity* entity) override
    {
        return With<NSpriteComponent>(entity, [](NSpriteComponent& sprite) { sprite.ApplySubpalette(); });
    }

    bool SetAllegiance(NEntity* entity, int32_t allegiance) override
    {
        return With<NAllegianceComponent>(entity, [allegiance](NAllegianceComponent& side) {
            side.MyAllegiance = allegiance;
        });
    }

    // Returns the component itself instead of a bool, so the caller gets both roles and the object
    // that holds them in one lookup. On null neither flag has been written, so test the result
    // before reading them. The pointer is borrowed; the entity's component is not handed over.
    NDefinedComponent* CollectRoles(NEntity* entity, bool& collectable, bool& collector) override
    {
        NCollectComponent* collect = GetComponent<NCollectComponent>(entity);
        if (collect == nullptr)
            return nullptr;
        collectable = collect->bCollectable;
        collector = collect->bCollector;
        return collect;
    }

    bool SetShadowPinned(NEntity* entity, bool pinned) override
    {
        // What the verb calls pinned is the component's frozen state.
        return With<NShadowComponent>(entity, [pinned](NShadowComponent& shadow) { shadow.SetFrozen(pinned); });
    }
};

NGameplayVerbs gGameplayVerbs;

class NAnimationVerbs final : public NAnimationVerbServices
{
public:
    bool GetTimer(NEntity* entity, NHashedString name, NTimerState& out) override
    {
        return With<NTimerComponent>(entity, [name, &out](NTimerComponent& timers) {
            // The entry is looked up with the same call SetTimer uses, so the result does not tell
            // whether a timer of this name had been set before; false means only that the entity
            // has no timer component.
            const NTimerEntry& entry = timers.FindOrInsert(name);
            out.duration = entry.Duration;
            out.remaining = entry.Remaining;
            out.running = entry.Active;
        });
    }

    // Overwrites all three values together. To change one of them, read the state with GetTimer,
    // alter it and write it back: pausing a timer at duration 2 and remaining 0.5 means sending 2,
    // 0.5 and false, or the other two values are lost.
    bool SetTimer(NEntity* entity, NHashedString name, const NTimerState& state) override
    {
        return With<NTimerComponent>(entity, [name, &state](NTimerComponent& timers) {
            NTimerEntry& entry = timers.FindOrInsert(name);
            entry.Duration = state.duration;
            entry.Remaining = state.remaining;
            entry.Active = state.running;
        });
    }

    // The verb plays without rewinding and keeps the sequence's rate.
    bool PlaySequence(NEntity* entity, NHashedString sequence, int32_t /*rate*/, int32_t /*start*/) override
    {
        // The interface's rate and start are dropped: a request with rate 30 and start 5 still
        // reaches the component as the sequence, false and -1.0f.
        return With<NAnimComponent>(entity,
                                    [sequence](NAnimComponent& anim) { anim.PlaySequence(sequence, false, -1.0f); });
    }

    bool StopSequence(NEntity* entity, NHashedString sequence, bool rewind) override
    {
        return With<NAnimComponent>(entity, [=](NAnimComponent& anim) { anim.StopSequence(sequence, rewind); });
    }

    bool StopAll(NEntity* entity, bool rewind) override
    {
        return With<NAnimComponent>(entity, [rewind](NAnimComponent& anim) { anim.StopAllSequences(rewind); });
    }

    // Forwards to the component's single combined call instead of chaining StopAll and
    // PlaySequence from here.
    bool StopAllAndPlay(NEntity* entity, NHashedString sequence, bool rewind) override
    {
        return With<NAnimComponent>(entity, [=](NAnimComponent& anim) { anim.StopAllAndPlay(sequence, rewind); });
    }

    bool IdleSequence(NEntity* entity, NHashedString& out) override
    {
        return With<NAnimComponent>(entity, [&out](NAnimComponent& anim) { out = anim.GetDefaultSequenceName(); });
    }

    bool SetIdleSequence(NEntity* entity, NHashedString sequence) override
    {
        return With<NAnimComponent>(entity,
                                    [sequence](NAnimComponent& anim) { anim.SetDefaultSequenceName(sequence); });
    }
};

NAnimationVerbs gAnimationVerbs;

// Steers the AI component from verbs. Waiting and sleeping are plain fields that the component has
// to read for itself, while the other verbs call into it straight away.
class NAIVerbs final : public NAIVerbServices
{
public:
    bool ChooseBehavior(NEntity* entity) override
    {
        return With<NAIComponent>(entity, [](NAIComponent& ai) { ai.ChooseBehavior(); });
    }

    bool SetMove(NEntity* entity, const Vec3& move, bool jump, float distance) override
    {
        return With<NAIComponent>(entity, [&](NAIComponent& ai) { ai.SetMoveAttempt(move, jump, distance); });
    }

    bool Turn(NEntity* entity) override
    {
        return With<NAIComponent>(entity, [](NAIComponent& ai) { ai.TurnAround(); });
    }

    bool SetWait(NEntity* entity, float seconds) override
    {
        // Replaces the wait time, so it does not add up: setting 2 and then 3 leaves 3.
        return With<NAIComponent>(entity, [seconds](NAIComponent& ai) { ai.WaitTime = seconds; });
    }

    bool RunBehavior(NEntity* entity, NHashedString behavior) override
    {
        // True means that an AI component received the name, not that a behavior of that name
        // exists.
        return With<NAIComponent>(entity, [behavior](NAIComponent& ai) { ai.SetBehaviorByName(behavior); });
    }

    bool Kill(NEntity* entity) override
    {
        return With<NAIComponent>(entity, [](NAIComponent& ai) { ai.Die(); });
    }

    bool SetSleep(NEntity* entity, bool sleeping) override
    {
        return With<NAIComponent>(entity, [sleeping](NAIComponent& ai) { ai.bFakingNonSentience = sleeping; });
    }
};

NAIVerbs gAIVerbs;

// The read side for scripts. IsHostile and ParseAllegiance work on plain values through static
// functions and need no entity; the others look up a component first.
class NGameplayScript final : public NGameplayScriptServices
{
public:
    bool Allegiance(NEntity* entity, int32_t& out) override
    {
        return With<NAllegianceComponent>(entity, [&out](NAllegianceComponent& side) { out = side.MyAllegiance; });
    }

    bool IsHostile(int32_t a, int32_t b) override { return NAllegianceComponent::AreHostileValues(a, b); }

    int32_t ParseAllegiance(NHashedString word) override { return NAllegianceComponent::ParseAllegiance(word); }

    bool HasTag(NEntity* entity, NHashedString tag) override
    {
        const NTagComponent* tags = GetComponent<NTagComponent>(entity);
        // An entity without a tag component simply has no tags, so false does not tell the two
        // cases apart.
        return tags != nullptr && tags->HasTag(tag);
    }

    bool CanSpawn(NEntity* entity, int32_t count) override
    {
        const NSpawnComponent* spawn = GetComponent<NSpawnComponent>(entity);
        // Without a spawn component the answer is false for every count.
        return spawn != nullptr && spawn->CanSpawn(count);
    }

    bool IsFacingPlayer(NEntity* entity) override
    {
        const NAIComponent* ai = GetComponent<NAIComponent>(entity);
        return ai != nullptr && ai->IsFacingPlayer();
    }

    // Generators are kept by name in the entity's RNG component, so asking does more than read: a
    // name not used before gets its generator here. The caller receives a pointer to the
    // component's generator and draws from it directly, so users of the same name on one entity
    // share a sequence. Null means that there is no RNG component.
    NMersenneTwister* RandomGenerator(NEntity* entity, NHashedString name) override
    {
        NRNGComponent* rng = GetComponent<NRNGComponent>(entity);
        return rng != nullptr ? rng->GetOrCreateRNG(name).Generator : nullptr;
    }
};

NGameplayScript gGameplayScript;
} // namespace

// Run this before scripts or verbs use these services. It only stores pointers to the global
// objects above, which live as long as the program, so a repeated call changes nothing.
void InstallGameplayScriptServices()
{
    NVerbServices& verbs = GetVerbServices();
    verbs.health = &gHealthVerbs;
    verbs.gameplay = &gGameplayVerbs;
    verbs.animation = &gAnimationVerbs;
    verbs.ai = &gAIVerbs;

    // The script side has its own table, so the read-only questions are registered apart from the
    // four verb groups.
    GetScriptServices().gameplay = &gGameplayScript;
}
