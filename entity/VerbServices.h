#pragma once
// What the engine's script verbs ask of the subsystems above the entity
// library: the application and audio, and the operations of the health,
// spawning, timer, animation, sprite, allegiance, facing, AI, collect,
// dialog, collision and physics components. The verbs do their own work
// (token checks, values, target words, the records they pass) and hand the
// component's part to these interfaces, one for each part of the engine that
// answers. The program installs every one at start-up
// (programs/common/EngineServices.cpp) and checks it is there. An entry that
// answers false, or an interface left out (a library test that installs
// none), means the entity lacks the component, and the verb then does
// nothing, as the script layer does for every missing component.
//
// The entity arguments are never null. Main thread only.

#include "core/NHandle.h"
#include "core/NHashedString.h"
#include "core/NString.h"
#include "core/NVector.h"
#include "entity/NHealthChange.h"

#include <cstdint>

template <typename T>
class NArray;
class NDefinedComponent;
class NEntity;
class NRTTIBase;

struct NHealthState
{
    float health = 0.0f;
    float maxHealth = 0.0f;
    float shield = 0.0f;
};

// A named timer of the timer component.
struct NTimerState
{
    float duration = -1.0f;  // seconds
    float remaining = -1.0f; // seconds; below 0 once run out
    bool running = false;
};

// The application and its sounds' bus.
class NAppVerbServices
{
public:
    virtual void ScriptText(const NString& text) = 0;
    virtual void ScriptDialogStart(int32_t kind) = 0;
    // The application's unlock of an achievement ("unlockach").
    virtual void UnlockAchievement(NHashedString achievement) = 0;
    virtual NHashedString SfxBusId() = 0;

protected:
    ~NAppVerbServices() = default;
};

class NAudioVerbServices
{
public:
    // The audio manager's handle of a new voice playing the sound once on the
    // bus (audio handles are the manager's own, not object handles).
    virtual uint32_t PlaySound(NHashedString sound, NHashedString bus, float fadeInSeconds) = 0;
    virtual void SetVoiceVolume(uint32_t voice, float volume, float seconds) = 0;

protected:
    ~NAudioVerbServices() = default;
};

// The health and handler components.
class NHealthVerbServices
{
public:
    // The entity whose health component takes damage for this entity's
    // health component (a weak point passes on to the entity it is based on);
    // null without a health component.
    virtual NEntity* DamageReceiver(NEntity* entity) = 0;
    virtual bool HealthState(NEntity* entity, NHealthState& out) = 0;
    virtual bool Heal(NEntity* entity, const NHealthChange& change) = 0;
    virtual bool TakeDamage(NEntity* entity, const NHealthChange& change) = 0;
    virtual bool SetMaxHealth(NEntity* entity, float maxHealth) = 0;
    virtual bool RefillToMax(NEntity* entity, NHandle instigator) = 0;
    virtual bool SetShield(NEntity* entity, float shield) = 0;
    virtual bool ScaleThresholds(NEntity* entity, float factor) = 0;
    virtual bool SetHurtAnim(NEntity* entity, NHashedString sequence) = 0;
    // The handler component's root handle.
    virtual bool HandlerRootHandle(NEntity* entity, NHandle& out) = 0;

protected:
    ~NHealthVerbServices() = default;
};

// The basing and facing components.
class NContactVerbServices
{
public:
    // The entity it rides on; false without a basing component or a base.
    virtual bool BasingBase(NEntity* entity, NHandle& out) = 0;
    // The entities based on it, in order.
    virtual bool BasedEntities(NEntity* entity, NArray<NHandle>& out) = 0;
    virtual bool SetFacing(NEntity* entity, int32_t facing) = 0; // 1 left, 2 right
    virtual bool FaceToward(NEntity* entity, NHandle target) = 0;

protected:
    ~NContactVerbServices() = default;
};

// Spawning, pickups, checkpoints, frob, sprite, allegiance, collect, shadow.
class NGameplayVerbServices
{
public:
    virtual bool PickUp(NEntity* entity, NEntity* carrier) = 0; // carrier may be null
    virtual bool Spawn(NEntity* entity) = 0;
    virtual bool SetSpawnerActive(NEntity* entity, bool active) = 0;
    virtual bool Respawn(NEntity* entity) = 0;
    virtual bool ActivateCheckpoint(NEntity* entity, NHandle activator) = 0;
    virtual bool SetFrobbable(NEntity* entity, bool frobbable) = 0;
    // Stores the palette id as the sprite's override palette or its palette.
    virtual bool SetPalette(NEntity* entity, NHashedString palette, bool overridePalette) = 0;
    virtual bool ApplyPalette(NEntity* entity) = 0;
    virtual bool SetAllegiance(NEntity* entity, int32_t allegiance) = 0;
    // The collect component and its roles; null without one.
    virtual NDefinedComponent* CollectRoles(NEntity* entity, bool& collectable, bool& collector) = 0;
    virtual bool SetShadowPinned(NEntity* entity, bool pinned) = 0;

protected:
    ~NGameplayVerbServices() = default;
};

// The timer and animation components.
class NAnimationVerbServices
{
public:
    // The named timer, made with its defaults when missing.
    virtual bool GetTimer(NEntity* entity, NHashedString name, NTimerState& out) = 0;
    virtual bool SetTimer(NEntity* entity, NHashedString name, const NTimerState& state) = 0;
    virtual bool PlaySequence(NEntity* entity, NHashedString sequence, int32_t rate, int32_t start) = 0;
    virtual bool StopSequence(NEntity* entity, NHashedString sequence, bool rewind) = 0;
    virtual bool StopAll(NEntity* entity, bool rewind) = 0;
    virtual bool StopAllAndPlay(NEntity* entity, NHashedString sequence, bool flag) = 0;
    virtual bool IdleSequence(NEntity* entity, NHashedString& out) = 0;
    virtual bool SetIdleSequence(NEntity* entity, NHashedString sequence) = 0;

protected:
    ~NAnimationVerbServices() = default;
};

class NAIVerbServices
{
public:
    virtual bool ChooseBehavior(NEntity* entity) = 0;
    virtual bool SetMove(NEntity* entity, const Vec3& move, bool jump, float durationSeconds) = 0; // -1: no limit
    virtual bool Turn(NEntity* entity) = 0;
    virtual bool SetWait(NEntity* entity, float seconds) = 0;
    virtual bool RunBehavior(NEntity* entity, NHashedString behavior) = 0;
    virtual bool Kill(NEntity* entity) = 0;
    virtual bool SetSleep(NEntity* entity, bool sleeping) = 0;

protected:
    ~NAIVerbServices() = default;
};

class NDialogVerbServices
{
public:
    virtual bool HasDialogProvider(NEntity* entity) = 0;
    virtual bool HasDialogConsumer(NEntity* entity) = 0;
    // The provider keeps the consumer's handle, prepares its dialog, and the
    // consumer starts it.
    virtual void StartDialog(NEntity* provider, NEntity* consumer) = 0;

protected:
    ~NDialogVerbServices() = default;
};

// The collision and physics components.
class NPhysicsVerbServices
{
public:
    virtual bool EnablePrimitives(NEntity* entity, bool enable) = 0;
    // The group mask of a collision primitive; false for any other object.
    virtual bool PrimitiveGroupMask(NRTTIBase* object, uint32_t& out) = 0;
    // Builds movement constants of the first value, one jump entry and three
    // values, and applies them with the data bonuses (defaults untouched).
    virtual bool InitPhysicsConstants(NEntity* entity, float first, float jump, float a, float b, float c) = 0;
    // Applies its current constants again with the data bonuses.
    virtual bool ReapplyPhysicsConstants(NEntity* entity) = 0;
    // Makes the named set (inserted empty when missing) current and applies it.
    virtual bool UsePhysicsConstantsSet(NEntity* entity, NHashedString set) = 0;
    // Velocity and acceleration 0; the current transform over the previous,
    // saved and render ones.
    virtual bool ZeroMovement(NEntity* entity) = 0;
    virtual bool SetPhysicsDisabled(NEntity* entity, bool disabled) = 0;
    virtual bool SetAllowRejump(NEntity* entity, bool allow) = 0;
    virtual bool SetSuppressPhysics(NEntity* entity, bool suppress) = 0;

protected:
    ~NPhysicsVerbServices() = default;
};

// The interfaces together; the holder owns none of them.
struct NVerbServices
{
    NAppVerbServices* app = nullptr;
    NAudioVerbServices* audio = nullptr;
    NHealthVerbServices* health = nullptr;
    NContactVerbServices* contact = nullptr;
    NGameplayVerbServices* gameplay = nullptr;
    NAnimationVerbServices* animation = nullptr;
    NAIVerbServices* ai = nullptr;
    NDialogVerbServices* dialog = nullptr;
    NPhysicsVerbServices* physics = nullptr;
};

// The process-wide holder, filled by the program at start-up.
NVerbServices& GetVerbServices();
