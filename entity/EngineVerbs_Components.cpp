// The verbs that act on components of the subsystems above the entity
// library, through the verb services.

#include "entity/EngineVerbs.h"

#include "entity/CommandText.h"
#include "entity/EngineVerbs_Internal.h"
#include "entity/NDatum.h"
#include "entity/NEntity.h"
#include "entity/ScriptEvents.h"
#include "entity/ScriptServices.h"
#include "entity/ScriptValue.h"
#include "entity/VerbServices.h"

#include <algorithm>
#include <initializer_list>

namespace
{
// Largest maximum health "healcap" gives the player.
constexpr float kPlayerHealthCap = 32.0f;
// The group mask bit of a collision primitive that still lets "rest" act.
constexpr uint32_t kRestGroupBit = 0x80;
// Volume of the sound that starts a script dialog.
constexpr float kDialogStartVolume = 0.45f;

// Each word is compared without regard to case and the search ends at the first match, so the
// order of the list does not matter.
bool IsOneOfWords(const NString& word, std::initializer_list<const char*> words)
{
    return std::any_of(words.begin(), words.end(), [&word](const char* w) { return word.EqualsNoCase(w); });
}

// The health component taking damage for the target's, with its state.
NEntity* DamageReceiver(const NArray<NString>& tokens, NHandle acting, NHandle other)
{
    const NVerbServices& services = GetVerbServices();
    if (services.health == nullptr)
        return nullptr;
    // Two steps: token 1 is resolved to an entity, then the health service names the entity that
    // takes damage for it. The callers therefore change the receiver, which may differ from the
    // entity the line names. Null covers both a word that names nothing and a target without a
    // receiver.
    NEntity* target = VerbTarget(tokens, 1, acting, other);
    return target != nullptr ? services.health->DamageReceiver(target) : nullptr;
}

// The tests run left to right, so a null entity never reaches the service and callers can pass the
// result of DamageReceiver unchecked. Use the state only when this returns true; otherwise it may
// hold nothing but the caller's initial values.
bool HealthOf(NEntity* entity, NHealthState& out)
{
    const NVerbServices& services = GetVerbServices();
    return entity != nullptr && services.health != nullptr && services.health->HealthState(entity, out);
}

bool ActingIsPlayer(NHandle acting)
{
    const NScriptServices& services = GetScriptServices();
    const NRTTIBase* object = acting.Get();
    // The comparison is between the objects behind the handles. The null test on the acting object
    // must stay: without it, an acting handle and a player handle that both resolve to nothing
    // would compare equal and count as the player.
    return object != nullptr && services.app != nullptr && services.app->PlayerHandle().Get() == object;
}

// The kinds differ in what they need: kSet takes the value as it is, while kAdd and kScale start
// from the current maximum and so need the health state read first.
enum class MaxHealthChange
{
    kSet,
    kAdd,
    kScale,
};

// verb target value ["reset"]
void ChangeMaxHealth(const NArray<NString>& tokens, NHandle acting, NHandle other, MaxHealthChange kind)
{
    const NVerbServices& services = GetVerbServices();
    if (tokens.GetCount() < 3 || services.health == nullptr)
        return;
    NEntity* receiver = DamageReceiver(tokens, acting, other);
    NHealthState state;
    // For kSet the health state is not read and keeps its initial values, so code below may use it
    // only for the other two kinds. Those give up when the state cannot be read, as they would
    // have no maximum to start from.
    if (receiver == nullptr || (kind != MaxHealthChange::kSet && !HealthOf(receiver, state)))
        return;
    const float value = VerbValueAsFloat(tokens, 2, acting, other);
    // With a current maximum of 20, kSet and a value of 5 gives 5, kAdd and 5 gives 25, and kScale
    // and 1.5 gives 30.
    float maxHealth = value;
    if (kind == MaxHealthChange::kAdd)
        maxHealth = state.maxHealth + value;
    else if (kind == MaxHealthChange::kScale)
        maxHealth = state.maxHealth * value;
    // The local state still holds the old maximum after this call, and the threshold ratio below
    // depends on that: going from 20 to 30 scales by 30 / 20 = 1.5. Reading the state again in
    // between would make the ratio 1.
    services.health->SetMaxHealth(receiver, maxHealth);
    // A maximum of 0 gives no ratio to scale the thresholds by.
    if (kind == MaxHealthChange::kScale && state.maxHealth != 0.0f && services.health != nullptr)
        services.health->ScaleThresholds(receiver, maxHealth / state.maxHealth);
    // The refill comes last so that it fills up to the new maximum, not the old one. It is open to
    // all three kinds and is credited to nobody, hence the empty handle.
    if (tokens.GetCount() > 3 && tokens[3].EqualsNoCase("reset") && services.health != nullptr)
        services.health->RefillToMax(receiver, NHandle());
}

// A movement of the AI along its facing: verb target walk|jump direction speed [duration].
void AIMove(const NArray<NString>& tokens, NHandle acting, NHandle other, NEntity* target, bool jump)
{
    const NVerbServices& services = GetVerbServices();
    const NScriptServices& scriptServices = GetScriptServices();
    // Five tokens are the verb, the target, the command, the direction and the speed; only the
    // duration may be left out.
    if (tokens.GetCount() < 5 || services.ai == nullptr || scriptServices.contact == nullptr)
        return;
    // Only "backward" reverses the movement; any other word in this place counts as forward. With
    // a facing of (1, 0, 0) and a speed of 3, "backward" gives a movement of (-3, 0, 0).
    const float direction = tokens[3].EqualsNoCase("backward") ? -1.0f : 1.0f;
    const float speed = tokens[4].ToFloat();
    // The duration is evaluated as a script value, whereas the speed above is read as a plain
    // number. A jump ignores a sixth token and passes -1, the same as a walk without a duration.
    const float duration = !jump && tokens.GetCount() > 5 ? VerbValueAsFloat(tokens, 5, acting, other) : -1.0f;
    Vec3 facing;
    if (scriptServices.contact->FacingVector(target, facing))
        services.ai->SetMove(target, facing * speed * direction, jump, duration);
}

// verb target command ...: the entity the target word names, when the line
// goes on to a command.
NEntity* CommandTarget(const NArray<NString>& tokens, NHandle acting, NHandle other)
{
    // A result other than null also guarantees that tokens[2] exists, so callers read the command
    // without a count check of their own.
    return tokens.GetCount() > 2 ? VerbTarget(tokens, 1, acting, other) : nullptr;
}

// The operation of the services on the entity the target word (token 1)
// names, when both exist.
template <class Services>
void OnTarget(const NArray<NString>& tokens, NHandle acting, NHandle other, Services* services,
              bool (Services::*operation)(NEntity*))
{
    // The operation is a pointer to a member function, so one template serves several service
    // interfaces. Callers pass the service pointer unchecked, as it is tested here, and the
    // operation's result is dropped.
    NEntity* target = VerbTarget(tokens, 1, acting, other);
    if (target != nullptr && services != nullptr)
        (services->*operation)(target);
}

// verb target enable|disable: any other word changes nothing.
template <class Services>
void SwitchTarget(const NArray<NString>& tokens, NHandle acting, NHandle other, Services* services,
                  bool (Services::*operation)(NEntity*, bool))
{
    bool on = false;
    // The count is tested before tokens[2] is read. VerbSwitchWord fills the flag and returns
    // false for a word it does not know, so the flag's initial value never reaches the operation.
    if (tokens.GetCount() < 3 || services == nullptr || !VerbSwitchWord(tokens[2], on))
        return;
    if (NEntity* target = VerbTarget(tokens, 1, acting, other))
        (services->*operation)(target, on);
}
} // namespace

// Damage by script is not settled: the line is accepted and changes nothing.
void VerbDamage(const NArray<NString>& /*tokens*/, NHandle /*acting*/, NHandle /*other*/)
{
}

// verb target [amount | "max" | "cap" | "full"]
void VerbHeal(const NArray<NString>& tokens, NHandle acting, NHandle other)
{
    const NVerbServices& services = GetVerbServices();
    if (services.health == nullptr)
        return;
    NEntity* receiver = DamageReceiver(tokens, acting, other);
    if (receiver == nullptr)
        return;
    float amount = 0.0f;
    // All three words mean the same here. The amount asked for is the whole maximum, not the
    // missing part: a receiver at 12 of 20 gets a heal of 20, and no limit is applied before the
    // call to Heal.
    if (tokens.GetCount() > 2 && IsOneOfWords(tokens[2], {"max", "cap", "full"}))
    {
        NHealthState state;
        if (!HealthOf(receiver, state))
            return;
        amount = state.maxHealth;
    }
    else
    {
        // The line may have no token 2 at this point; the count is not checked here, so this
        // relies on VerbValueAsFloat coping with a missing token.
        amount = VerbValueAsFloat(tokens, 2, acting, other);
    }
    NHealthChange change;
    // The acting entity is passed on as the other side of the change, whichever entity the target
    // word named.
    change.Other = acting;
    change.Amount = amount;
    services.health->Heal(receiver, change);
}

// verb target [increase [heal amount]]: the player's maximum stops at 32.
void VerbHealCap(const NArray<NString>& tokens, NHandle acting, NHandle other)
{
    const NVerbServices& services = GetVerbServices();
    NEntity* receiver = DamageReceiver(tokens, acting, other);
    NHealthState state;
    if (services.health != nullptr && HealthOf(receiver, state))
    {
        float maxHealth = state.maxHealth + VerbValueAsFloat(tokens, 2, acting, other);
        // The test looks at the acting entity, not at the receiver. A maximum of 30 raised by 4
        // becomes 32 when the player acts and 34 otherwise; one already above 32 is brought down
        // to 32.
        if (ActingIsPlayer(acting))
            maxHealth = std::min(maxHealth, kPlayerHealthCap);
        services.health->SetMaxHealth(receiver, maxHealth);
    }
    // This stands outside the block above, so the heal is tried even when the maximum could not be
    // changed. It follows the change, so a heal word such as "max" reads the raised maximum.
    if (tokens.GetCount() > 3)
    {
        // VerbHeal expects its amount in token 2, where this line has the increase. The token
        // array is const, so a copy is shortened: "healcap Self 4 10" becomes "healcap Self 10",
        // and the heal amount moves from place 3 to place 2.
        NArray<NString> healTokens = tokens;
        healTokens.RemoveAt(2);
        VerbHeal(healTokens, acting, other);
    }
}

void VerbSetMaxHealth(const NArray<NString>& tokens, NHandle acting, NHandle other)
{
    ChangeMaxHealth(tokens, acting, other, MaxHealthChange::kSet);
}

void VerbIncMaxHealth(const NArray<NString>& tokens, NHandle acting, NHandle other)
{
    ChangeMaxHealth(tokens, acting, other, MaxHealthChange::kAdd);
}

void VerbScaleMaxHealth(const NArray<NString>& tokens, NHandle acting, NHandle other)
{
    ChangeMaxHealth(tokens, acting, other, MaxHealthChange::kScale);
}

void VerbIncShield(const NArray<NString>& tokens, NHandle acting, NHandle other)
{
    const NVerbServices& services = GetVerbServices();
    if (tokens.GetCount() < 3 || services.health == nullptr)
        return;
    NEntity* receiver = DamageReceiver(tokens, acting, other);
    NHealthState state;
    // The new shield is the current one plus the value, so a negative value lowers it. The sum is
    // handed on without a limit, and nothing is written when the state could not be read.
    if (HealthOf(receiver, state))
        services.health->SetShield(receiver, state.shield + VerbValueAsFloat(tokens, 2, acting, other));
}

// On the target's own health component, not its damage receiver.
void VerbSetHurtAnim(const NArray<NString>& tokens, NHandle acting, NHandle other)
{
    const NVerbServices& services = GetVerbServices();
    if (tokens.GetCount() < 3 || services.health == nullptr)
        return;
    if (NEntity* target = VerbTarget(tokens, 1, acting, other))
        services.health->SetHurtAnim(target, tokens[2].ToHashedString());
}

// Maximum 1, refilled, then damage of all its health and shield, credited to
// the other entity (or the root of its handler chain, or its base).
void VerbKill(const NArray<NString>& tokens, NHandle acting, NHandle other)
{
    const NVerbServices& services = GetVerbServices();
    if (services.health == nullptr)
        return;
    NEntity* target = VerbTarget(tokens, 1, acting, other);
    // The target itself is used here, not its damage receiver. The result of SetMaxHealth doubles
    // as the test whether the verb can go on: on false there is no refill and no damage.
    if (target == nullptr || !services.health->SetMaxHealth(target, 1.0f))
        return;
    services.health->RefillToMax(target, NHandle());
    NHealthState state;
    // The state must be read after the refill, since the damage is computed from it: a health of 1
    // and a shield of 5 give an amount of 6.
    HealthOf(target, state);
    NHealthChange change;
    change.bIgnoreGodMode = true;
    change.Amount = state.health + state.shield;
    change.Target = target->GetHandle();
    change.Other = other;
    change.Source = other;
    // Other keeps the entity that acted directly, while Source may move on to the one behind it.
    // The handler root is tried first and the base only when there is no root; if neither is
    // found, Source stays the other entity.
    if (NEntity* killer = VerbEntity(other))
    {
        NHandle root;
        if (services.health != nullptr && services.health->HandlerRootHandle(killer, root))
            change.Source = root;
        else if (services.contact != nullptr && services.contact->BasingBase(killer, root))
            change.Source = root;
    }
    services.health->TakeDamage(target, change);
}

// The acting entity is picked up by the other entity when that is an entity.
void VerbPickup(const NArray<NString>& /*tokens*/, NHandle acting, NHandle other)
{
    const NVerbServices& services = GetVerbServices();
    NEntity* self = VerbEntity(acting);
    if (self == nullptr || services.gameplay == nullptr)
        return;
    // The cast gives null when the other object is gone or is not an entity, and the call is still
    // made, so PickUp has to accept a null second argument.
    services.gameplay->PickUp(self, DynamicCast<NEntity>(other.Get()));
}

void VerbSpawn(const NArray<NString>& tokens, NHandle acting, NHandle other)
{
    OnTarget(tokens, acting, other, GetVerbServices().gameplay, &NGameplayVerbServices::Spawn);
}

void VerbSpawner(const NArray<NString>& tokens, NHandle acting, NHandle other)
{
    SwitchTarget(tokens, acting, other, GetVerbServices().gameplay, &NGameplayVerbServices::SetSpawnerActive);
}

// A respawn destroys and rebuilds the entity's components. While one of them
// is walking a list of entries (the line runs from its event or function) the
// rebuild would free that list under it, so it waits for the next flush of
// deferred lines, where no list runs.
void VerbRespawn(const NArray<NString>& tokens, NHandle acting, NHandle other)
{
    // The deferred line does not reuse the original target word. It runs with the target as its
    // acting entity, so "Self" names the right one however the first line referred to it.
    static const NString deferredLine("respawn Self");
    const NVerbServices& services = GetVerbServices();
    NEntity* target = VerbTarget(tokens, 1, acting, other);
    if (target == nullptr || services.gameplay == nullptr)
        return;
    // The target is kept as a handle, not as a pointer, because it may be deleted before the
    // flush. When the deferred line runs, it comes through this verb again and the same test is
    // repeated.
    if (IsEntityRunningScript(target))
        DeferCommandText(deferredLine, target->GetHandle(), NHandle());
    else
        services.gameplay->Respawn(target);
}

void VerbCheckpoint(const NArray<NString>& tokens, NHandle acting, NHandle other)
{
    const NVerbServices& services = GetVerbServices();
    NEntity* target = VerbTarget(tokens, 1, acting, other);
    // The acting entity goes along as the one that activates the checkpoint.
    if (target != nullptr && services.gameplay != nullptr)
        services.gameplay->ActivateCheckpoint(target, acting);
}

// verb [consumer]: the acting entity's dialog starts on the consumer (the
// other entity without a target word).
void VerbInitDialog(const NArray<NString>& tokens, NHandle acting, NHandle other)
{
    static const NHashedString throwSound = NHashedString::FromText("Throw");
    const NVerbServices& services = GetVerbServices();
    NEntity* provider = VerbEntity(acting);
    if (provider == nullptr || services.dialog == nullptr || !services.dialog->HasDialogProvider(provider))
        return;
    NEntity* consumer = tokens.GetCount() < 2 ? VerbEntity(other) : VerbTarget(tokens, 1, acting, other);
    // Both sides are checked before anything happens, so a line that cannot start a dialog neither
    // announces one to the application nor plays the sound.
    if (consumer == nullptr || !services.dialog->HasDialogConsumer(consumer))
        return;
    if (services.app != nullptr)
        services.app->ScriptDialogStart(0);
    // The sound needs the application as well, since the bus comes from it. Without either service
    // the dialog still starts, only silently.
    if (services.audio != nullptr && services.app != nullptr)
    {
        const uint32_t voice = services.audio->PlaySound(throwSound, services.app->SfxBusId(), 0.0f);
        services.audio->SetVoiceVolume(voice, kDialogStartVolume, 0.0f);
    }
    services.dialog->StartDialog(provider, consumer);
}

// verb target start|restart|stop|reset|pause timer
void VerbTimer(const NArray<NString>& tokens, NHandle acting, NHandle other)
{
    const NVerbServices& services = GetVerbServices();
    if (tokens.GetCount() < 4 || services.animation == nullptr)
        return;
    NEntity* target = VerbTarget(tokens, 1, acting, other);
    const NHashedString name = GetScriptWordId(tokens[3]);
    NTimerState timer;
    // GetTimer fills a local copy and the branches below change only that copy. Nothing reaches
    // the entity until SetTimer at the end, which an unknown command word never gets to.
    if (target == nullptr || !services.animation->GetTimer(target, name, timer))
        return;
    const NString& command = tokens[2];
    if (command.EqualsNoCase("start"))
    {
        // Start resumes where the timer stood: with 3 of 10 left it goes on from 3. Only a
        // negative remainder is reloaded to the full duration; a remainder of exactly 0 is kept.
        if (timer.remaining < 0.0f)
            timer.remaining = timer.duration;
        timer.running = true;
    }
    else if (command.EqualsNoCase("restart"))
    {
        // Unlike "start", this discards the time left, so a timer with 3 of 10 left runs the full
        // 10 again.
        timer.remaining = timer.duration;
        timer.running = true;
    }
    else if (command.EqualsNoCase("stop"))
    {
        // Stopping also rewinds, so a later "start" runs the full duration; "pause" is the command
        // that keeps the time left.
        timer.remaining = timer.duration;
        timer.running = false;
    }
    else if (command.EqualsNoCase("reset"))
    {
        // The running flag is left alone: a running timer goes on from its full duration and a
        // halted one stays halted.
        timer.remaining = timer.duration;
    }
    else if (command.EqualsNoCase("pause"))
    {
        // This is a toggle, so a second "pause" sets the timer running again.
        timer.running = !timer.running;
    }
    else
    {
        return;
    }
    services.animation->SetTimer(target, name, timer);
}

// verb target play|stop|stopall|stopallandplay [sequence [flag]]
void VerbAnim(const NArray<NString>& tokens, NHandle acting, NHandle other)
{
    const NVerbServices& services = GetVerbServices();
    NEntity* target = CommandTarget(tokens, acting, other);
    if (target == nullptr)
        return;
    const NString& command = tokens[2];
    // Handled before the count check below because it needs no sequence. Its token 3 is the flag,
    // true when left out, whereas for the other commands token 3 is the sequence.
    if (command.EqualsNoCase("stopall"))
    {
        if (services.animation != nullptr)
            services.animation->StopAll(target, tokens.GetCount() > 3 ? tokens[3].ToBool() : true);
        return;
    }
    if (tokens.GetCount() < 4)
        return;
    const NHashedString sequence = GetScriptWordId(tokens[3]);
    if (command.EqualsNoCase("play") && services.animation != nullptr)
        services.animation->PlaySequence(target, sequence, 0, -1);
    else if (command.EqualsNoCase("stop") && services.animation != nullptr)
        services.animation->StopSequence(target, sequence, true);
    else if (command.EqualsNoCase("stopallandplay") && services.animation != nullptr)
        services.animation->StopAllAndPlay(target, sequence, tokens.GetCount() > 4 ? tokens[4].ToBool() : false);
}

// The new idle sequence replaces the old one, which stops rewound.
void VerbSetIdleAnim(const NArray<NString>& tokens, NHandle acting, NHandle other)
{
    const NVerbServices& services = GetVerbServices();
    if (tokens.GetCount() < 3 || services.animation == nullptr)
        return;
    NEntity* target = VerbTarget(tokens, 1, acting, other);
    NHashedString previous;
    // The old idle sequence has to be fetched before the new one is set, or its name would be lost
    // and it could not be stopped.
    if (target == nullptr || !services.animation->IdleSequence(target, previous))
        return;
    const NHashedString idle = tokens[2].ToHashedString();
    services.animation->SetIdleSequence(target, idle);
    // Stop comes before play on purpose of order: when the new idle sequence is the same as the
    // old one, the reverse order would stop the sequence just started.
    services.animation->StopSequence(target, previous, true);
    services.animation->PlaySequence(target, idle, 0, -1);
}

void VerbCollision(const NArray<NString>& tokens, NHandle acting, NHandle other)
{
    SwitchTarget(tokens, acting, other, GetVerbServices().physics, &NPhysicsVerbServices::EnablePrimitives);
}

void VerbFrob(const NArray<NString>& tokens, NHandle acting, NHandle other)
{
    SwitchTarget(tokens, acting, other, GetVerbServices().gameplay, &NGameplayVerbServices::SetFrobbable);
}

// verb palette ["override"] on the acting entity's sprite.
void VerbSetPal(const NArray<NString>& tokens, NHandle acting, NHandle /*other*/)
{
    const NVerbServices& services = GetVerbServices();
    NEntity* self = VerbEntity(acting);
    if (tokens.GetCount() < 2 || self == nullptr || services.gameplay == nullptr)
        return;
    const bool overridePalette = tokens.GetCount() > 2 && tokens[2].EqualsNoCase("override");
    // The palette is applied to the sprite only when SetPalette reports success; otherwise the
    // sprite is left as it was.
    if (services.gameplay->SetPalette(self, GetScriptWordId(tokens[1]), overridePalette))
        services.gameplay->ApplyPalette(self);
}

void VerbSetAllegiance(const NArray<NString>& tokens, NHandle acting, NHandle other)
{
    const NVerbServices& services = GetVerbServices();
    const NScriptServices& scriptServices = GetScriptServices();
    if (tokens.GetCount() < 3 || services.gameplay == nullptr || scriptServices.gameplay == nullptr)
        return;
    if (NEntity* target = VerbTarget(tokens, 1, acting, other))
    {
        // Two service sets share the work: the script services turn the word into a number and the
        // verb services store it. The number is passed on unchecked, whatever the word was.
        const int32_t allegiance = scriptServices.gameplay->ParseAllegiance(tokens[2].ToHashedString());
        services.gameplay->SetAllegiance(target, allegiance);
    }
}

// verb left|right|target on the acting entity's facing.
void VerbFace(const NArray<NString>& tokens, NHandle acting, NHandle other)
{
    const NVerbServices& services = GetVerbServices();
    NEntity* self = VerbEntity(acting);
    if (tokens.GetCount() < 2 || self == nullptr)
        return;
    // These two words are taken before the target lookup, so they can never serve as target names.
    // The branch returns even without a contact service, which keeps "left" from being looked up
    // as an entity.
    if (tokens[1].EqualsNoCase("left") || tokens[1].EqualsNoCase("right"))
    {
        if (services.contact != nullptr)
            services.contact->SetFacing(self, tokens[1].EqualsNoCase("left") ? 1 : 2);
        return;
    }
    NEntity* target = ResolveScriptTarget(tokens[1].ToHashedString(), acting, other);
    if (target != nullptr && services.contact != nullptr)
        services.contact->FaceToward(self, target->GetHandle());
}

void VerbInitPhysics(const NArray<NString>& tokens, NHandle acting, NHandle other)
{
    const NVerbServices& services = GetVerbServices();
    NEntity* target = VerbTarget(tokens, 1, acting, other);
    // The constants are fixed here; values written on the line after the target are ignored.
    if (target != nullptr && services.physics != nullptr)
        services.physics->InitPhysicsConstants(target, 0.0f, 32.0f, 0.3f, 1.0f, 0.0f);
}

void VerbReinitPhys(const NArray<NString>& tokens, NHandle acting, NHandle other)
{
    OnTarget(tokens, acting, other, GetVerbServices().physics, &NPhysicsVerbServices::ReapplyPhysicsConstants);
}

// verb target [set]: without a set name, the "NULL" set.
void VerbSetPhysConsts(const NArray<NString>& tokens, NHandle acting, NHandle other)
{
    const NVerbServices& services = GetVerbServices();
    NEntity* target = VerbTarget(tokens, 1, acting, other);
    if (target == nullptr || services.physics == nullptr)
        return;
    services.physics->UsePhysicsConstantsSet(target, tokens.GetCount() > 2 ? tokens[2].ToHashedString() : gNullNameId);
}

void VerbZeroMovement(const NArray<NString>& /*tokens*/, NHandle acting, NHandle /*other*/)
{
    const NVerbServices& services = GetVerbServices();
    NEntity* self = VerbEntity(acting);
    // This always acts on the acting entity; a target word on the line has no effect.
    if (self != nullptr && services.physics != nullptr)
        services.physics->ZeroMovement(self);
}

// The acting entity comes to rest, unless the other object is a collision
// primitive outside the rest group.
void VerbRest(const NArray<NString>& /*tokens*/, NHandle acting, NHandle other)
{
    const NVerbServices& services = GetVerbServices();
    NEntity* self = VerbEntity(acting);
    if (self == nullptr)
        return;
    NRTTIBase* object = other.Get();
    uint32_t groupMask = 0;
    // The mask is tested only after the service has filled it. A mask of 0x81 contains the bit
    // 0x80 and lets the entity rest, while 0x01 does not and ends the verb. With no other object,
    // or one for which no mask is returned, the entity rests too.
    if (object != nullptr && services.physics != nullptr && services.physics->PrimitiveGroupMask(object, groupMask) &&
        (groupMask & kRestGroupBit) == 0)
        return;
    // The two steps are independent: if one service is absent, the other step is still carried
    // out.
    if (services.physics != nullptr)
        services.physics->SetPhysicsDisabled(self, true);
    if (services.gameplay != nullptr)
        services.gameplay->SetShadowPinned(self, true);
}

void VerbRejump(const NArray<NString>& /*tokens*/, NHandle /*acting*/, NHandle other)
{
    const NVerbServices& services = GetVerbServices();
    NEntity* target = VerbEntity(other);
    // The other entity is the one changed, not the acting one, and this verb can only grant the
    // permission, not withdraw it.
    if (target != nullptr && services.physics != nullptr)
        services.physics->SetAllowRejump(target, true);
}

void VerbSuppressPhysics(const NArray<NString>& tokens, NHandle acting, NHandle /*other*/)
{
    const NVerbServices& services = GetVerbServices();
    NEntity* self = VerbEntity(acting);
    // There is no target word in this verb, so token 1 is already the switch. It is read with
    // ToBool, unlike the enable and disable words that SwitchTarget accepts.
    if (tokens.GetCount() > 1 && self != nullptr && services.physics != nullptr)
        services.physics->SetSuppressPhysics(self, tokens[1].ToBool());
}

// verb target command [arguments]
void VerbAI(const NArray<NString>& tokens, NHandle acting, NHandle other)
{
    const NVerbServices& services = GetVerbServices();
    NEntity* target = CommandTarget(tokens, acting, other);
    if (target == nullptr)
        return;
    const NString& command = tokens[2];
    if (command.EqualsNoCase("choosebehavior"))
    {
        if (services.ai != nullptr)
            services.ai->ChooseBehavior(target);
    }
    else if (command.EqualsNoCase("walk") || command.EqualsNoCase("jump"))
    {
        // Both commands share one routine and differ only in the jump flag. AIMove makes its own
        // checks of the token count and the services.
        AIMove(tokens, acting, other, target, command.EqualsNoCase("jump"));
    }
    else if (command.EqualsNoCase("stop"))
    {
        if (services.ai != nullptr)
            services.ai->SetMove(target, Vec3(), false, -1.0f);
    }
    else if (command.EqualsNoCase("turn"))
    {
        if (services.ai != nullptr)
            services.ai->Turn(target);
    }
    else if (command.EqualsNoCase("wait"))
    {
        // Without a time the command does nothing, rather than setting a wait of some default
        // length.
        if (tokens.GetCount() > 3 && services.ai != nullptr)
            services.ai->SetWait(target, VerbValueAsFloat(tokens, 3, acting, other));
    }
    else if (command.EqualsNoCase("runbehavior"))
    {
        if (tokens.GetCount() > 3 && services.ai != nullptr)
            services.ai->RunBehavior(target, tokens[3].ToHashedString());
    }
    else if (command.EqualsNoCase("kill"))
    {
        if (services.ai != nullptr)
            services.ai->Kill(target);
    }
    else if (command.EqualsNoCase("sleep") || command.EqualsNoCase("wake"))
    {
        // Only these two words reach this branch, so a word other than "sleep" must be "wake" and
        // passes false.
        if (services.ai != nullptr)
            services.ai->SetSleep(target, command.EqualsNoCase("sleep"));
    }
}
