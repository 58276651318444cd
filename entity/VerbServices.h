#pragma once
// What the engine's script verbs ask of the subsystems above the entity
// library: the application and audio, and the operations of the health,
// spawning, timer, animation, sprite, allegiance, facing, AI, collect,
// dialog, collision and physics components. The verbs do their own work
// (token checks, values, target words, the records they pass) and hand the
// component's part to these entries. Each is a plain function pointer that
// the owning library installs at start-up; an entry that answers false, or a
// null entry, means the entity lacks the component, and the verb then does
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

struct NVerbServices
{
    // ---- Application and audio ----
    void (*onScriptText)(const NString& text) = nullptr;
    void (*onScriptDialogStart)(int32_t kind) = nullptr;
    // The application's unlock of an achievement ("unlockach").
    void (*unlockAchievement)(NHashedString achievement) = nullptr;
    NHashedString (*sfxBusId)() = nullptr;
    // The audio manager's handle of a new voice playing the sound once on the
    // bus (audio handles are the manager's own, not object handles).
    uint32_t (*playSound)(NHashedString sound, NHashedString bus, float fadeInSeconds) = nullptr;
    void (*setVoiceVolume)(uint32_t voice, float volume, float seconds) = nullptr;

    // ---- Health ----
    // The entity whose health component takes damage for this entity's
    // health component (a weak point passes on to the entity it is based on);
    // null without a health component.
    NEntity* (*damageReceiver)(NEntity* entity) = nullptr;
    bool (*healthState)(NEntity* entity, NHealthState& out) = nullptr;
    bool (*heal)(NEntity* entity, const NHealthChange& change) = nullptr;
    bool (*takeDamage)(NEntity* entity, const NHealthChange& change) = nullptr;
    bool (*setMaxHealth)(NEntity* entity, float maxHealth) = nullptr;
    bool (*refillToMax)(NEntity* entity, NHandle instigator) = nullptr;
    bool (*setShield)(NEntity* entity, float shield) = nullptr;
    bool (*scaleThresholds)(NEntity* entity, float factor) = nullptr;
    bool (*setHurtAnim)(NEntity* entity, NHashedString sequence) = nullptr;
    // The handler component's root handle.
    bool (*handlerRootHandle)(NEntity* entity, NHandle& out) = nullptr;

    // ---- Basing ----
    // The entity it rides on; false without a basing component or a base.
    bool (*basingBase)(NEntity* entity, NHandle& out) = nullptr;
    // The entities based on it, in order.
    bool (*basedEntities)(NEntity* entity, NArray<NHandle>& out) = nullptr;

    // ---- Spawning, pickups, checkpoints ----
    bool (*pickUp)(NEntity* entity, NEntity* carrier) = nullptr; // carrier may be null
    bool (*spawn)(NEntity* entity) = nullptr;
    bool (*setSpawnerActive)(NEntity* entity, bool active) = nullptr;
    bool (*respawn)(NEntity* entity) = nullptr;
    bool (*activateCheckpoint)(NEntity* entity, NHandle activator) = nullptr;

    // ---- Dialogs ----
    bool (*hasDialogProvider)(NEntity* entity) = nullptr;
    bool (*hasDialogConsumer)(NEntity* entity) = nullptr;
    // The provider keeps the consumer's handle, prepares its dialog, and the
    // consumer starts it.
    void (*startDialog)(NEntity* provider, NEntity* consumer) = nullptr;

    // ---- Timers and animation ----
    // The named timer, made with its defaults when missing.
    bool (*getTimer)(NEntity* entity, NHashedString name, NTimerState& out) = nullptr;
    bool (*setTimer)(NEntity* entity, NHashedString name, const NTimerState& state) = nullptr;
    bool (*playSequence)(NEntity* entity, NHashedString sequence, int32_t rate, int32_t start) = nullptr;
    bool (*stopSequence)(NEntity* entity, NHashedString sequence, bool rewind) = nullptr;
    bool (*stopAll)(NEntity* entity, bool rewind) = nullptr;
    bool (*stopAllAndPlay)(NEntity* entity, NHashedString sequence, bool flag) = nullptr;
    bool (*idleSequence)(NEntity* entity, NHashedString& out) = nullptr;
    bool (*setIdleSequence)(NEntity* entity, NHashedString sequence) = nullptr;

    // ---- Frob, sprite, allegiance, facing, collect ----
    bool (*setFrobbable)(NEntity* entity, bool frobbable) = nullptr;
    // Stores the palette id as the sprite's override palette or its palette.
    bool (*setPalette)(NEntity* entity, NHashedString palette, bool overridePalette) = nullptr;
    bool (*applyPalette)(NEntity* entity) = nullptr;
    bool (*setAllegiance)(NEntity* entity, int32_t allegiance) = nullptr;
    bool (*setFacing)(NEntity* entity, int32_t facing) = nullptr; // 1 left, 2 right
    bool (*faceToward)(NEntity* entity, NHandle target) = nullptr;
    // The collect component and its roles; null without one.
    NDefinedComponent* (*collectRoles)(NEntity* entity, bool& collectable, bool& collector) = nullptr;

    // ---- AI ----
    bool (*aiChooseBehavior)(NEntity* entity) = nullptr;
    bool (*aiSetMove)(NEntity* entity, const Vec3& move, bool jump, float durationSeconds) = nullptr; // -1: no limit
    bool (*aiTurn)(NEntity* entity) = nullptr;
    bool (*aiSetWait)(NEntity* entity, float seconds) = nullptr;
    bool (*aiRunBehavior)(NEntity* entity, NHashedString behavior) = nullptr;
    bool (*aiKill)(NEntity* entity) = nullptr;
    bool (*aiSetSleep)(NEntity* entity, bool sleeping) = nullptr;

    // ---- Collision and physics ----
    bool (*enablePrimitives)(NEntity* entity, bool enable) = nullptr;
    // The group mask of a collision primitive; false for any other object.
    bool (*primitiveGroupMask)(NRTTIBase* object, uint32_t& out) = nullptr;
    // Builds movement constants of the first value, one jump entry and three
    // values, and applies them with the data bonuses (defaults untouched).
    bool (*initPhysicsConstants)(NEntity* entity, float first, float jump, float a, float b, float c) = nullptr;
    // Applies its current constants again with the data bonuses.
    bool (*reapplyPhysicsConstants)(NEntity* entity) = nullptr;
    // Makes the named set (inserted empty when missing) current and applies it.
    bool (*usePhysicsConstantsSet)(NEntity* entity, NHashedString set) = nullptr;
    // Velocity and acceleration 0; the current transform over the previous,
    // saved and render ones.
    bool (*zeroMovement)(NEntity* entity) = nullptr;
    bool (*setPhysicsDisabled)(NEntity* entity, bool disabled) = nullptr;
    bool (*setAllowRejump)(NEntity* entity, bool allow) = nullptr;
    bool (*setSuppressPhysics)(NEntity* entity, bool suppress) = nullptr;
    bool (*setShadowPinned)(NEntity* entity, bool pinned) = nullptr;
};

// The process-wide table; libraries fill their entries during start-up.
NVerbServices& GetVerbServices();
