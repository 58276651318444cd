#pragma once
// Hit points, an absorbing shield and what a hit does: invulnerability for a
// while, a stun (or, for a boss, a dying period) with a coloured hurt flash
// through the sprite's sub-palette, knockback values, thresholds that run
// script actions as the health falls past them, weak points that hand their
// damage on to the entity they ride on, and bosses that only weak points can
// hurt. Who may hurt whom is the allegiance components' answer.
//
// A depleting hit stops the entity (velocity, collision, AI, animations but
// the hurt ones); when its stun ends it is deleted for good and "OnDied"
// fires, which only happens to an entity with a sprite. Events: "OnDamaged",
// "OnDepleted", "OnRevived", "OnRefilled", "OnDied", with the entity acting.
// Short name "Health". Ticks in kFixedStepGroup (timers, flash) and
// kLateGroup (flash). Main thread only.

#include "core/NDelegateList.h"
#include "core/NTickMgr.h"
#include "entity/NHealthChange.h"
#include "entity/NSerialComponent.h"

class NEntity;

struct NHealthThreshold
{
    float Value = 0.0f;
    NDefNode Actions; // its children run when the health falls past Value
};

// Told with the record at the start of every TakeDamage and after every
// accepted damage; nothing in the engine registers here.
using NDamageNotifyList = NDelegateList<void(NHealthChange*, bool, bool, bool, bool)>;
extern NDamageNotifyList gBeforeDamageDelegates;
extern NDamageNotifyList gAfterDamageDelegates;

class NHealthComponent : public NRTTIClass<NSerialComponent, "NHealthComponent">, public NTickable
{
public:
    enum HurtState : int32_t
    {
        kNone = 0,
        kHurt = 1,
        kBossDying = 2,
    };

    // (owner, other, amount, from a weak point, damage type)
    using NotifyList = NDelegateList<void(NEntity*, NHandle, float, bool, NHashedString)>;
    // (owner, handle, three false flags)
    using EventList = NDelegateList<void(NEntity*, NHandle, bool, bool, bool)>;
    // (owner, other, amount, from a weak point, damage type) -> the new amount
    using ModifierList = NDelegateList<float(NEntity*, NHandle, float, bool, NHashedString)>;
    // (owner, other, verdict so far, from a weak point, damage type) -> verdict
    using FilterList = NDelegateList<bool(NEntity*, NHandle, bool, bool, NHashedString)>;

    NHealthComponent();

    void Load(const NDefNode& block, NArray<NString>& strings, bool fromSave) override;
    // Sorts the thresholds, highest first.
    void PostLoad(NHandle spawner, bool restored) override;
    NHashedString GetComponentName() const override;
    void Save(NDefNode& node, NArray<NString>& strings) override;

    void Tick(float dt, uint8_t mask) override;
    void LateTick(float /*dt*/, uint8_t /*mask*/) override {}

    void SetHealth(float value);    // within 0 .. MaxHealth
    void SetMaxHealth(float value); // the health follows into 0 .. value
    void SetShield(float value);    // not below 0
    void ScaleThresholds(float factor);
    void RefillToMax(NHandle other);
    void Heal(NHealthChange& change);
    void TakeDamage(NHealthChange& change);
    bool CanTakeDamage(NHealthChange& change);
    // The component that takes this one's damage: a weak point hands it on to
    // the health of the entity its attachment is based on. Null for null.
    static NHealthComponent* ResolveDamageReceiver(NHealthComponent* health);
    // Hurt and depleted, or hurt while "Freeze" stuns.
    bool IsDead() const;
    // Clears the knockback speed when x points against it.
    void CancelKnockbackAgainst(float x);
    void SetHurtState(int32_t state);

    NotifyList OnDamagedDelegates;
    NotifyList OnDepletedDelegates;
    EventList OnDiedDelegates;
    EventList OnRevivedDelegates;
    EventList OnRefilledDelegates;
    ModifierList DamageModifiers; // default result 0
    FilterList DamageFilters;     // default result false

    float Health = 1.0f;
    float MaxHealth = 1.0f;
    float Shield = 0.0f;
    bool bIntegerHealth = false;
    float MyInvDuration = 0.0f;   // seconds
    float MyStunDuration = 0.0f;  // seconds
    float MyDyingDuration = 0.0f; // seconds
    float RemInvTime = 0.0f;      // seconds; keeps falling below 0
    float RemStunTime = 0.0f;     // seconds
    bool bStunned = false;        // restored, never changed here
    bool bFreezeWhenStunned = false;
    bool bIsBoss = false;
    bool bIsWeakPoint = false;
    float KnockbackSpeed = 0.0f;  // signed
    float KnockbackFalloff = 0.0f;
    int32_t MyHurtState = kNone;
    float HurtFlashFreq = 1.0f;   // flashes per second
    int32_t NumHurtFrames = 0;    // 4 while hurt, 3 while dying
    NHandle Killer;
    NHashedString MyHurtAnim = gNullNameId;
    NHashedString HurtAnimLoop = gNullNameId;
    bool bWantsBossDying = false;
    NArray<NHealthThreshold> Thresholds;

private:
    void UpdateTimers(float dt);
    void UpdateHurtFlash();
    float InvokeDamageModifiers(const NHealthChange& change) const;
    // Runs the event and then the list, which is skipped when empty.
    void FireNotify(NHashedString eventId, NotifyList& list, const NHealthChange& change);
    void FireHealthEvent(NHashedString eventId, EventList& list, NHandle other);
    // The health component of the entity this weak point's attachment is
    // based on; null when a link is missing.
    NHealthComponent* FindWeakPointBase() const;
};
