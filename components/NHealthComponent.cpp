/*
 * Keeps an entity's health and shield and carries a hit from arrival to death. TakeDamage lets
 * listeners and modifiers change the hit, passes a weak point's hit to the entity it rides on,
 * asks CanTakeDamage, applies the loss and starts a hurt state. UpdateTimers then counts down the
 * invulnerable and stun times. OnDepleted fires with the hit itself, OnDied only when the stun of
 * a depleted entity runs out. UpdateHurtFlash draws from the same state and timers without
 * changing them.
 */
#include "components/NHealthComponent.h"

#include "app/EngineSettings.h"
#include "components/BlockReading.h"
#include "components/GameplayAppServices.h"
#include "components/NAIComponent.h"
#include "components/NAllegianceComponent.h"
#include "components/NAnimComponent.h"
#include "components/NAttachmentComponent.h"
#include "components/NBasingComponent.h"
#include "components/NGodModeComponent.h"
#include "components/NSpriteComponent.h"
#include "core/MathUtil.h"
#include "entity/ComponentAccess.h"
#include "entity/EZNode.h"
#include "entity/NDeleteComponent.h"
#include "entity/NRenderableComponent.h"
#include "physics/NCollisionComponent.h"
#include "physics/NSpatialComponent.h"

#include <cmath>

// Shared by all health components. The first list hears each TakeDamage call, even one refused
// later; the second hears only hits that were applied.
NDamageNotifyList gBeforeDamageDelegates;
NDamageNotifyList gAfterDamageDelegates;

namespace
{
// Weak points riding weak points: the hand-over stops after this many links,
// so a loop of them cannot recurse for ever.
constexpr int kMaxWeakPointLinks = 16;
int gWeakPointDepth = 0; // weak points handing on the damage now

int CompareThresholdsDescending(const NHealthThreshold* a, const NHealthThreshold* b, void* /*user*/)
{
    // A greater value sorts first, so the result is negative when a is the larger.
    if (a->Value > b->Value)
        return -1;
    return a->Value < b->Value ? 1 : 0;
}

NHashedString Key(const char* text)
{
    return NHashedString::FromText(text);
}

// Interned while the program starts: a first hurt or death in a frame of play
// asks the name table for no memory.
const NHashedString kOnRevivedId = Key("OnRevived");
const NHashedString kOnRefilledId = Key("OnRefilled");
const NHashedString kOnDamagedId = Key("OnDamaged");
const NHashedString kOnDepletedId = Key("OnDepleted");
const NHashedString kOnDiedId = Key("OnDied");

// The hurt flash's frame: the whole cycles so far, plus shift, mod count, in
// 0..count - 1 also where the cycles run backwards (a negative "Flashing" or
// frequency) or past what 32 bits hold, and 0 where they are no number.
int32_t HurtFrame(float cycles, int32_t shift, int32_t count)
{
    const double n = static_cast<double>(count);
    // The inner fmod comes before the shift because a huge cycle count would swallow so small an
    // addend. With count 4 and shift 2, 7.9 cycles give 7, then 3, then 5, then frame 1; -3.5
    // cycles give -3, then -1, and adding 4 makes frame 3.
    double i = std::fmod(std::fmod(std::trunc(static_cast<double>(cycles)), n) + shift, n);
    if (i < 0.0)
        i += n;
    // A result that is not a number fails both comparisons and ends here as 0.
    return i >= 0.0 ? static_cast<int32_t>(i) : 0;
}
} // namespace

// The fixed group drives the timers in Tick; the flash is refreshed in each group.
NHealthComponent::NHealthComponent() : NTickable(kFixedAndLateGroups)
{
}

void NHealthComponent::Load(const NDefNode& block, NArray<NString>& strings, bool fromSave)
{
    NSerialComponent::Load(block, strings, fromSave);
    float value = 0.0f;
    // The maximum goes first because SetHealth clamps to it: with the order turned round,
    // "Default" would be cut to the old maximum.
    if (ReadBlockFloat(block, FixedName<"Max">(), value))
        SetMaxHealth(value);
    if (ReadBlockFloat(block, FixedName<"Default">(), value))
        SetHealth(value);
    ReadBlockName(block, FixedName<"HurtAnim">(), MyHurtAnim);
    ReadBlockName(block, FixedName<"HurtAnimLoop">(), HurtAnimLoop);
    ReadBlockFloat(block, FixedName<"StunTime">(), MyStunDuration);
    ReadBlockFloat(block, FixedName<"DyingTime">(), MyDyingDuration);
    ReadBlockFloat(block, FixedName<"InvTime">(), MyInvDuration);
    ReadBlockBool(block, FixedName<"Freeze">(), bFreezeWhenStunned);
    // A boss dies through the dying state unless "BossDying" says otherwise.
    ReadBlockBool(block, FixedName<"Boss">(), bWantsBossDying);
    ReadBlockBool(block, FixedName<"BossDying">(), bWantsBossDying);
    ReadBlockBool(block, FixedName<"Boss">(), bIsBoss);
    ReadBlockBool(block, FixedName<"WeakPoint">(), bIsWeakPoint);
    ReadBlockBool(block, FixedName<"Integer">(), bIntegerHealth);
    static const NHashedString thresholdId = Key("Threshold");
    ForEachChildNamed(block, thresholdId, [this](const NDefNode& threshold) {
        NHealthThreshold entry;
        ReadBlockFloat(threshold, FixedName<"Value">(), entry.Value);
        // The whole child node is kept as the action list that TakeDamage runs when the threshold
        // is crossed.
        entry.Actions = threshold;
        Thresholds.Add(entry);
    });

    // These are the names Save writes. They are read after the block's short names so that saved
    // values win, and they go straight into the fields, so Health is not clamped against a maximum
    // that has yet to be read.
    EZNode::GetFloat(block, FixedName<"Health">(), Health);
    EZNode::GetFloat(block, FixedName<"MaxHealth">(), MaxHealth);
    EZNode::GetFloat(block, FixedName<"Shield">(), Shield);
    EZNode::GetFloat(block, FixedName<"MyInvDuration">(), MyInvDuration);
    EZNode::GetFloat(block, FixedName<"MyStunDuration">(), MyStunDuration);
    EZNode::GetFloat(block, FixedName<"MyDyingDuration">(), MyDyingDuration);
    EZNode::GetFloat(block, FixedName<"RemInvTime">(), RemInvTime);
    EZNode::GetFloat(block, FixedName<"RemStunTime">(), RemStunTime);
    EZNode::GetBool(block, FixedName<"bStunned">(), bStunned);
    EZNode::GetBool(block, FixedName<"bFreezeWhenStunned">(), bFreezeWhenStunned);
    EZNode::GetBool(block, FixedName<"bIsBoss">(), bIsBoss);
    EZNode::GetBool(block, FixedName<"bIsWeakPoint">(), bIsWeakPoint);
    EZNode::GetFloat(block, FixedName<"KnockbackSpeed">(), KnockbackSpeed);
    EZNode::GetFloat(block, FixedName<"KnockbackFalloff">(), KnockbackFalloff);
    EZNode::GetInt(block, FixedName<"MyHurtState">(), MyHurtState);
    EZNode::GetFloat(block, FixedName<"HurtFlashFreq">(), HurtFlashFreq);
    EZNode::GetInt(block, FixedName<"NumHurtFrames">(), NumHurtFrames);
    EZNode::GetHandle(block, FixedName<"Killer">(), Killer);
    EZNode::GetName(block, FixedName<"MyHurtAnim">(), MyHurtAnim);
    EZNode::GetBool(block, FixedName<"bWantsBossDying">(), bWantsBossDying);
}

void NHealthComponent::PostLoad(NHandle /*spawner*/, bool /*restored*/)
{
    // With the highest value first, a hit that crosses several thresholds runs their actions in
    // the order the falling health meets them.
    if (Thresholds.GetCount() > 1)
        QuickSort(Thresholds.GetItems(), Thresholds.GetCount(), &CompareThresholdsDescending, nullptr);
}

NHashedString NHealthComponent::GetComponentName() const
{
    static const NHashedString id = Key("Health");
    return id;
}

void NHealthComponent::Save(NDefNode& node, NArray<NString>& /*strings*/)
{
    // Each name here must match one in the second half of Load. Thresholds, HurtAnimLoop and
    // bIntegerHealth are not written and come only from the block.
    EZNode::SetFloat(node, FixedName<"Health">(), Health);
    EZNode::SetFloat(node, FixedName<"MaxHealth">(), MaxHealth);
    EZNode::SetFloat(node, FixedName<"Shield">(), Shield);
    EZNode::SetFloat(node, FixedName<"MyInvDuration">(), MyInvDuration);
    EZNode::SetFloat(node, FixedName<"MyStunDuration">(), MyStunDuration);
    EZNode::SetFloat(node, FixedName<"MyDyingDuration">(), MyDyingDuration);
    EZNode::SetFloat(node, FixedName<"RemInvTime">(), RemInvTime);
    EZNode::SetFloat(node, FixedName<"RemStunTime">(), RemStunTime);
    EZNode::SetBool(node, FixedName<"bStunned">(), bStunned);
    EZNode::SetBool(node, FixedName<"bFreezeWhenStunned">(), bFreezeWhenStunned);
    EZNode::SetBool(node, FixedName<"bIsBoss">(), bIsBoss);
    EZNode::SetBool(node, FixedName<"bIsWeakPoint">(), bIsWeakPoint);
    EZNode::SetFloat(node, FixedName<"KnockbackSpeed">(), KnockbackSpeed);
    EZNode::SetFloat(node, FixedName<"KnockbackFalloff">(), KnockbackFalloff);
    EZNode::SetInt(node, FixedName<"MyHurtState">(), MyHurtState);
    EZNode::SetFloat(node, FixedName<"HurtFlashFreq">(), HurtFlashFreq);
    EZNode::SetInt(node, FixedName<"NumHurtFrames">(), NumHurtFrames);
    EZNode::SetHandle(node, FixedName<"Killer">(), Killer);
    EZNode::SetName(node, FixedName<"MyHurtAnim">(), MyHurtAnim);
    EZNode::SetBool(node, FixedName<"bWantsBossDying">(), bWantsBossDying);
}

void NHealthComponent::Tick(float dt, uint8_t mask)
{
    // Timers advance only on fixed steps, so a late tick in the same frame does not count the time
    // twice. They run before the flash, which then sees the new state.
    if ((mask & kFixedStepGroup) != 0)
        UpdateTimers(dt);
    UpdateHurtFlash();
}

void NHealthComponent::SetHealth(float value)
{
    // Sets the value silently: reaching 0 this way starts no hurt state and fires no event, unlike
    // TakeDamage.
    Health = std::min(std::max(value, 0.0f), MaxHealth);
}

void NHealthComponent::SetMaxHealth(float value)
{
    MaxHealth = value;
    // A lower maximum cuts the health, a higher one does not raise it: 80 becomes 50 under a
    // maximum of 50 and stays 80 under 200.
    Health = std::min(std::max(Health, 0.0f), value);
}

void NHealthComponent::SetShield(float value)
{
    Shield = std::max(value, 0.0f);
}

void NHealthComponent::ScaleThresholds(float factor)
{
    // The sorted order from PostLoad holds as long as the factor is not negative.
    for (NHealthThreshold& threshold : Thresholds)
        threshold.Value *= factor;
}

void NHealthComponent::RefillToMax(NHandle other)
{
    NHealthChange change;
    change.Other = other;
    // The missing part goes through Heal, so reviving and refilling fire their events as for other
    // healing.
    change.Amount = MaxHealth - Health;
    Heal(change);
}

void NHealthComponent::Heal(NHealthChange& change)
{
    float amount = change.Amount;
    if (bIntegerHealth)
        amount = amount > 0.0f ? std::max(std::floor(amount), 1.0f) : 0.0f;
    const float previous = Health;
    Health = std::min(Health + amount, MaxHealth);
    if (bIntegerHealth)
        Health = std::floor(Health);
    // Only a step from empty to above zero revives, and it grants a fresh invulnerable time.
    if (previous <= 0.0f && Health > 0.0f)
    {
        FireHealthEvent(kOnRevivedId, OnRevivedDelegates, change.Other);
        RemInvTime = MyInvDuration;
    }
    // Healing an entity that was already full fires nothing. The tolerance accepts a sum that
    // misses the maximum by rounding.
    if (previous < MaxHealth && NearlyEqualRelative(Health, MaxHealth, 0.00001f))
        FireHealthEvent(kOnRefilledId, OnRefilledDelegates, change.Other);
}

NHealthComponent* NHealthComponent::FindWeakPointBase() const
{
    // The path runs from this entity's attachment to the basing component, to its base entity and
    // to the health there; a missing step gives null.
    const NAttachmentComponent* attachment = GetComponent<NAttachmentComponent>(GetOwner());
    const NBasingComponent* basing = attachment != nullptr ? Cast<NBasingComponent>(attachment->GetOwner()) : nullptr;
    NEntity* base = basing != nullptr ? basing->GetBase() : nullptr;
    return base != nullptr ? GetComponent<NHealthComponent>(base) : nullptr;
}

// Finds who would take a hit, without dealing it. Unlike TakeDamage, which drops the hit when a
// weak point has no base, this returns that weak point. Null gives null.
NHealthComponent* NHealthComponent::ResolveDamageReceiver(NHealthComponent* health)
{
    for (int link = 0; health != nullptr && link < kMaxWeakPointLinks; ++link)
    {
        if (!health->bIsWeakPoint)
            return health;
        NHealthComponent* base = health->FindWeakPointBase();
        if (base == nullptr)
            return health;
        health = base;
    }
    return health;
}

void NHealthComponent::TakeDamage(NHealthChange& change)
{
    // Listeners get a pointer to the record, so what they change counts for all the steps below.
    gBeforeDamageDelegates.InvokeVoid(&change, false, false, false, false);
    if (DamageModifiers.GetCount() != 0)
        change.Amount = InvokeDamageModifiers(change);

    if (bIsWeakPoint)
    {
        // Lost when a link is missing, and past the last allowed link.
        NHealthComponent* base = FindWeakPointBase();
        if (base == nullptr || gWeakPointDepth >= kMaxWeakPointLinks)
            return;
        // The mark lets the hit through to a boss, which otherwise refuses damage. The base runs
        // its own listeners and modifiers on the amount already modified here.
        change.bFromWeakPoint = true;
        // The depth is global because the recursion crosses components; each increment must be
        // matched by the decrement after the call.
        ++gWeakPointDepth;
        base->TakeDamage(change);
        --gWeakPointDepth;
        return;
    }

    // An entity that is already empty takes no second hit, so it cannot be depleted twice while
    // dying.
    if (!CanTakeDamage(change) || Health + Shield <= 0.0f)
        return;

    // Tells the caller that the hit counted, even if god mode then keeps health and shield
    // unchanged.
    change.bApplied = true;
    // Knockback: speed from the record, its x share from the direction.
    change.KnockbackSpeed = std::fabs(change.KnockbackSpeed);
    Vec3 direction;
    Vec3Normalize(change.KnockbackDirection, direction);
    // Speed 10 along (3, 4, 0) gives 10 * 0.6 = 6. It replaces the current knockback only if that
    // is weaker in size, while the falloff is taken from each applied hit.
    const float k = change.KnockbackSpeed * direction.x;
    if (std::fabs(KnockbackSpeed) < std::fabs(k))
        KnockbackSpeed = k;
    KnockbackFalloff = change.KnockbackFalloff;
    RemInvTime = MyInvDuration;
    const float previous = Health;

    NEntity* entity = GetOwner();
    const NGodModeComponent* godMode = GetComponent<NGodModeComponent>(entity);
    if (godMode == nullptr || !godMode->bEnabled || change.bIgnoreGodMode)
    {
        float amount = change.Amount;
        if (bIntegerHealth && amount > 0.0f)
            amount = std::max(std::floor(amount), 1.0f);
        // The shield pays first: 5 damage against shield 3 and health 10 leaves shield 0 and
        // health 8.
        const float absorbed = Shield > 0.0f ? std::min(amount, Shield) : 0.0f;
        Shield = std::max(Shield - absorbed, 0.0f);
        Health = std::max(Health - (amount - absorbed), 0.0f);
        if (bIntegerHealth)
        {
            Health = std::floor(Health);
            Shield = std::floor(Shield);
        }
    }

    for (uint32_t i = 0; i < Thresholds.GetCount(); ++i)
    {
        const NHealthThreshold& threshold = Thresholds[i];
        // A threshold runs when health falls from above it to it or below. From 80 to 40,
        // thresholds 75 and 50 run and 25 does not; a later hit from 40 to 25 runs only 25. Health
        // is read again for each one, so an action that changes it affects the rest.
        if (previous > threshold.Value && threshold.Value >= Health)
            RunActions(threshold.Actions, HandleOf(this), change.Other);
    }

    const bool depleted = Health + Shield <= 0.0f;
    SetHurtState(depleted && bWantsBossDying ? kBossDying : kHurt);
    FireNotify(kOnDamagedId, OnDamagedDelegates, change);

    // Tested again because an OnDamaged listener may have restored health or shield.
    if (Health + Shield <= 0.0f)
    {
        if (NSpatialComponent* spatial = GetComponent<NSpatialComponent>(entity))
            spatial->GetCurrent().mVelocity = Vec3();
        if (NCollisionComponent* collision = GetComponent<NCollisionComponent>(entity))
            collision->EnablePrimitives(false);
        if (NAIComponent* ai = GetComponent<NAIComponent>(entity))
            ai->Die();
        if (NAnimComponent* anim = GetComponent<NAnimComponent>(entity))
        {
            NArray<NHashedString> keep;
            // The hurt animations must outlive this stop, since they play on while the entity is
            // dying.
            keep.Add(MyHurtAnim);
            if (HurtAnimLoop != gNullNameId)
                keep.Add(HurtAnimLoop);
            anim->StopAllSequencesExcept(keep, true);
        }
        // Kept for OnDied, which fires from UpdateTimers when the damage record is no longer at
        // hand.
        Killer = HandleOf(Cast<NEntity>(change.Other));
        FireNotify(kOnDepletedId, OnDepletedDelegates, change);
    }
    gAfterDamageDelegates.InvokeVoid(&change, false, false, false, false);
}

bool NHealthComponent::CanTakeDamage(NHealthChange& change)
{
    if (RemInvTime > 0.0f)
        return false;
    const NAllegianceComponent* own = GetComponent<NAllegianceComponent>(GetOwner());
    if (own == nullptr)
        return false;
    // One hostile party is enough, either the source or the other; an entity without an allegiance
    // was refused above.
    if (!NAllegianceComponent::AreHostile(own, Cast<NAllegianceComponent>(change.Source)) &&
        !NAllegianceComponent::AreHostile(own, Cast<NAllegianceComponent>(change.Other)))
        return false;
    bool verdict = false;
    if (!bIsWeakPoint && (!bIsBoss || change.bFromWeakPoint))
        verdict = change.bCanHurt;
    // The filters receive the verdict so far and their answer replaces it, so they can allow or
    // refuse a hit. They cannot overrule the invulnerable time or the allegiance checks, which
    // return earlier.
    if (DamageFilters.GetCount() != 0)
        verdict = DamageFilters.InvokeUntilResult(GetOwner(), change.Other, verdict, change.bFromWeakPoint,
                                                  change.DamageType);
    return verdict;
}

bool NHealthComponent::IsDead() const
{
    // Also true for an entity with health left that freezes while stunned.
    return MyHurtState > 0 && (bFreezeWhenStunned || Health + Shield <= 0.0f);
}

void NHealthComponent::CancelKnockbackAgainst(float x)
{
    // Clears the knockback when the signs differ: x = 2 against -3 gives 1 - -1 = 2. Equal signs
    // give 0 and keep it.
    if (std::fabs(SignF(x) - SignF(KnockbackSpeed)) > 0.5f)
        KnockbackSpeed = 0.0f;
}

void NHealthComponent::SetHurtState(int32_t state)
{
    NEntity* entity = GetOwner();
    NSpriteComponent* sprite = GetComponent<NSpriteComponent>(entity);
    // Without a sprite the state never changes, and UpdateTimers then runs no stun and fires no
    // OnDied.
    if (sprite == nullptr)
        return;
    NAnimComponent* anim = GetComponent<NAnimComponent>(entity);
    // Played only on entering a hurt state, so a further hit during the stun renews the timer
    // without restarting the animation.
    if (MyHurtState == kNone && state != kNone && anim != nullptr && MyHurtAnim != gNullNameId)
        anim->PlaySequence(MyHurtAnim, false, -1.0f);
    if (state == kHurt)
    {
        RemStunTime = MyStunDuration;
        NumHurtFrames = 4;
        HurtFlashFreq = 60.0f;
    }
    else if (state == kBossDying)
    {
        RemStunTime = MyDyingDuration;
        NumHurtFrames = 3;
        HurtFlashFreq = 24.0f;
    }
    // Leaving the state undoes what it showed: the palette override and both hurt animations. The
    // flash frequency stays, and the invulnerable blink goes on using it.
    if (MyHurtState != kNone && state == kNone)
    {
        sprite->SetSubpaletteOverride(gNullNameId);
        if (anim != nullptr)
        {
            if (MyHurtAnim != gNullNameId)
                anim->StopSequence(MyHurtAnim, true);
            if (HurtAnimLoop != gNullNameId)
                anim->StopSequence(HurtAnimLoop, true);
        }
    }
    MyHurtState = state;
}

void NHealthComponent::UpdateTimers(float dt)
{
    NEntity* entity = GetOwner();
    const float previousInv = RemInvTime;
    RemInvTime -= dt;
    // The timer keeps falling below zero, so the crossing is tested to do this once per
    // invulnerable time.
    if (previousInv > 0.0f && RemInvTime <= 0.0f)
    {
        if (NCollisionComponent* collision = GetComponent<NCollisionComponent>(entity))
            collision->EnablePrimitives(true);
        // The same condition as for the blink in UpdateHurtFlash, which may have left the entity
        // hidden on its last frame.
        if (Health + Shield > 0.0f || RemStunTime > 0.0f)
        {
            if (NRenderableComponent* renderable = GetComponent<NRenderableComponent>(entity))
                renderable->SetVisible(true);
        }
    }
    // A stun time below zero counts as not running, so the end below is handled once.
    if (MyHurtState > 0 && GetComponent<NSpriteComponent>(entity) != nullptr && RemStunTime >= 0.0f)
    {
        RemStunTime -= dt;
        if (RemStunTime < 0.0f)
        {
            SetHurtState(kNone);
            // The stun of a depleted entity is its dying time; a survivor merely returns to
            // normal.
            if (Health + Shield <= 0.0f)
            {
                if (NDeleteComponent* deletion = GetComponent<NDeleteComponent>(entity))
                    deletion->Delete(true);
                FireHealthEvent(kOnDiedId, OnDiedDelegates, Killer);
            }
        }
    }
}

void NHealthComponent::UpdateHurtFlash()
{
    static const NHashedString stateOneColours[4] = {Key("Blue"), Key("Red"), Key("Orange"), gNullNameId};
    static const NHashedString stateTwoColours[3] = {Key("Dying Boss 1"), Key("Dying Boss 2"), Key("Dying Boss 3")};
    NEntity* entity = GetOwner();
    const float t = GameplayRenderTime();
    if (MyHurtState > 0)
    {
        NSpriteComponent* sprite = GetComponent<NSpriteComponent>(entity);
        // A restored hurt state without frames shows no flash.
        if (sprite == nullptr || RemStunTime <= 0.0f || NumHurtFrames <= 0)
            return;
        const float cycles = HurtFlashFreq * t * EngineSettings::kFlashing.Get();
        if (MyHurtState == kHurt)
        {
            const int32_t i = HurtFrame(cycles, 2, NumHurtFrames);
            // A restored frame count can exceed the table, and frames beyond it show no override.
            // With 4 frames, 7.9 cycles pick entry 1, "Red".
            sprite->SetSubpaletteOverride(i < 4 ? stateOneColours[i] : gNullNameId);
        }
        else
        {
            const int32_t i = HurtFrame(cycles, 0, NumHurtFrames);
            sprite->SetSubpaletteOverride(i < 3 ? stateTwoColours[i] : gNullNameId);
        }
        return;
    }
    if (RemInvTime > 0.0f && (Health + Shield > 0.0f || RemStunTime > 0.0f))
    {
        // Blinks once the hurt state is over but the invulnerable time is not: an odd whole part
        // shows the entity, an even one hides it. At frequency 60, time 1.01 gives 60, hidden, and
        // 1.02 gives 61, shown.
        if (NRenderableComponent* renderable = GetComponent<NRenderableComponent>(entity))
            renderable->SetVisible((static_cast<int64_t>(HurtFlashFreq * t) & 1) != 0);
    }
}

float NHealthComponent::InvokeDamageModifiers(const NHealthChange& change) const
{
    float result = 0.0f;
    for (uint32_t i = 0; i < DamageModifiers.GetCount(); ++i)
    {
        if (ModifierList::Function function = DamageModifiers[i])
            result = function(GetOwner(), change.Other, change.Amount, change.bFromWeakPoint, change.DamageType);
    }
    return result;
}

void NHealthComponent::FireNotify(NHashedString eventId, NotifyList& list, const NHealthChange& change)
{
    NEntity* entity = GetOwner();
    // The script event goes out before the native listeners, here and in FireHealthEvent.
    FireEvent(eventId, HandleOf(entity), change.Other);
    if (list.GetCount() != 0)
        list.InvokeVoid(entity, change.Other, change.Amount, change.bFromWeakPoint, change.DamageType);
}

void NHealthComponent::FireHealthEvent(NHashedString eventId, EventList& list, NHandle other)
{
    NEntity* entity = GetOwner();
    FireEvent(eventId, HandleOf(entity), other);
    // Healing and death have no damage record, so the damage arguments are passed as false.
    if (list.GetCount() != 0)
        list.InvokeVoid(entity, other, false, false, false);
}
