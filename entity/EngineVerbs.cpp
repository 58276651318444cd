/*
 * Runs the engine's script verbs: DispatchEngineVerb looks the verb id up in a map, filled from
 * one table on first use, and calls the function found with the whole token array, where word 0 is
 * the verb and the arguments start at 1. The verbs share helpers that resolve a target word,
 * evaluate a value or read a switch word, and the datum verbs that take a value differ only in the
 * operation they hand to RunDatumVerb. Work outside the entity layer goes through GetVerbServices,
 * whose members may be null. Where the target, component or service a verb needs is absent, it
 * returns quietly.
 */
#include "entity/EngineVerbs.h"

#include "entity/ComponentAccess.h"
#include "entity/EngineVerbs_Internal.h"
#include "entity/NDatum.h"
#include "entity/NDeleteComponent.h"
#include "entity/NEntity.h"
#include "entity/NRenderableComponent.h"
#include "entity/NScriptComponent.h"
#include "entity/ScriptValue.h"
#include "entity/VerbServices.h"

#include <cstring>

NTreeMap<NHashedString, ScriptVerbFn> gEngineVerbRegistry;

namespace
{
struct VerbRow
{
    const char* name;
    ScriptVerbFn function;
};

// Several words may share a function, as "inc" and "add" do. The function still gets the word used
// as token 0, should it need to tell them apart.
constexpr VerbRow kEngineVerbs[] = {
    {"add", &VerbAdd},
    {"inc", &VerbAdd},
    {"sub", &VerbSub},
    {"dec", &VerbSub},
    {"min", &VerbMin},
    {"max", &VerbMax},
    {"mul", &VerbMul},
    {"div", &VerbDiv},
    {"cs", &VerbSet},
    {"set", &VerbSet},
    {"init", &VerbInit},
    {"clear", &VerbClear},
    {"damage", &VerbDamage},
    {"heal", &VerbHeal},
    {"healcap", &VerbHealCap},
    {"setmaxhealth", &VerbSetMaxHealth},
    {"incmaxhealth", &VerbIncMaxHealth},
    {"scalemaxhealth", &VerbScaleMaxHealth},
    {"incshield", &VerbIncShield},
    {"sethurtanim", &VerbSetHurtAnim},
    {"kill", &VerbKill},
    {"delete", &VerbDelete},
    {"pickup", &VerbPickup},
    {"spawn", &VerbSpawn},
    {"spawner", &VerbSpawner},
    {"respawn", &VerbRespawn},
    {"checkpoint", &VerbCheckpoint},
    {"run", &VerbRun},
    {"runscript", &VerbRun},
    {"runfunction", &VerbRun},
    {"runfunctiononattachments", &VerbRunFunctionOnAttachments},
    {"initdialog", &VerbInitDialog},
    {"timer", &VerbTimer},
    {"anim", &VerbAnim},
    {"setidleanim", &VerbSetIdleAnim},
    {"render", &VerbRender},
    {"collision", &VerbCollision},
    {"frob", &VerbFrob},
    {"setpal", &VerbSetPal},
    {"setsubpal", &VerbSetPal},
    {"setallegiance", &VerbSetAllegiance},
    {"face", &VerbFace},
    {"initphysics", &VerbInitPhysics},
    {"reinitphys", &VerbReinitPhys},
    {"setphysconsts", &VerbSetPhysConsts},
    {"zeromovement", &VerbZeroMovement},
    {"rest", &VerbRest},
    {"rejump", &VerbRejump},
    {"suppressphysics", &VerbSuppressPhysics},
    {"ai", &VerbAI},
    {"trycollect", &VerbTryCollect},
    {"checkach", &VerbCheckAch},
    {"unlockach", &VerbUnlockAch},
};

using DatumOperation = bool (*)(NHandle target, NHashedString name, const NDatum& value);

// verb target name value: the value first, then the target and the name.
void RunDatumVerb(const NArray<NString>& tokens, NHandle acting, NHandle other, DatumOperation operation)
{
    if (tokens.GetCount() < 4)
        return;
    NDatum value;
    // The value is evaluated against the line's acting and other entities, not the target, and
    // this happens even when the target then resolves to nothing.
    EvaluateScriptValue(acting, other, tokens[3], value);
    if (NEntity* target = VerbTarget(tokens, 1, acting, other))
        operation(target->GetHandle(), GetScriptWordId(tokens[2]), value);
}

bool StartsWithNoCase(const NString& text, const char* prefix)
{
    const int length = static_cast<int>(std::strlen(prefix));
    // The length test keeps short words out: "per" has 3 bytes against 4 and fails, while
    // "PERMANENT" is cut to "PERM" and matches.
    return text.GetByteLength() >= length && text.Left(length).EqualsNoCase(prefix);
}
} // namespace

NEntity* VerbEntity(NHandle handle)
{
    // A handle to a component leads to its owner, since Cast goes on from there; a null object
    // gives null.
    return Cast<NEntity>(handle);
}

NEntity* VerbTarget(const NArray<NString>& tokens, uint32_t index, NHandle acting, NHandle other)
{
    // A missing word and a word that resolves to no entity both come back as null, so callers need
    // one test.
    return index < tokens.GetCount() ? ResolveTargetWord(tokens[index], acting, other) : nullptr;
}

float VerbValueAsFloat(const NArray<NString>& tokens, uint32_t index, NHandle acting, NHandle other)
{
    // A missing word counts as 0, which callers cannot tell from a written 0; a verb where that
    // matters must check the token count first.
    if (index >= tokens.GetCount())
        return 0.0f;
    NDatum value;
    EvaluateScriptValue(acting, other, tokens[index], value);
    return value.AsFloat();
}

bool VerbSwitchWord(const NString& word, bool& on)
{
    return ReadScriptWordPair(word, "enable", "disable", on);
}

bool DispatchEngineVerb(NHashedString* verb, NArray<NString>& tokens, NHandle acting, NHandle other)
{
    // Filling the map here lets the first script line work without a separate start-up call; later
    // calls find it filled and return at once.
    RegisterEngineVerbs();
    if (verb == nullptr)
        return false;
    const auto* entry = gEngineVerbRegistry.FindNode(*verb);
    if (entry == nullptr)
        return false;
    // The result below means that the verb is known, not that it did anything. A line with too few
    // words still counts as handled, so in a handler chain no later entry gets a try at an engine
    // verb name.
    entry->GetValue()(tokens, acting, other);
    return true;
}

void RegisterEngineVerbs()
{
    if (gEngineVerbRegistry.GetFirst() != nullptr)
        return;
    for (const VerbRow& row : kEngineVerbs)
        gEngineVerbRegistry.Set(NHashedString::FromText(row.name), row.function);
}

void VerbAdd(const NArray<NString>& tokens, NHandle acting, NHandle other)
{
    RunDatumVerb(tokens, acting, other, &TargetDatumAdd);
}

void VerbSub(const NArray<NString>& tokens, NHandle acting, NHandle other)
{
    RunDatumVerb(tokens, acting, other, &TargetDatumSub);
}

void VerbMin(const NArray<NString>& tokens, NHandle acting, NHandle other)
{
    RunDatumVerb(tokens, acting, other, &TargetDatumMin);
}

void VerbMax(const NArray<NString>& tokens, NHandle acting, NHandle other)
{
    RunDatumVerb(tokens, acting, other, &TargetDatumMax);
}

void VerbMul(const NArray<NString>& tokens, NHandle acting, NHandle other)
{
    RunDatumVerb(tokens, acting, other, &TargetDatumMul);
}

void VerbDiv(const NArray<NString>& tokens, NHandle acting, NHandle other)
{
    RunDatumVerb(tokens, acting, other, &TargetDatumDiv);
}

void VerbSet(const NArray<NString>& tokens, NHandle acting, NHandle other)
{
    RunDatumVerb(tokens, acting, other, &TargetDatumSet);
}

void VerbInit(const NArray<NString>& tokens, NHandle acting, NHandle other)
{
    RunDatumVerb(tokens, acting, other, &TargetDatumInit);
}

void VerbClear(const NArray<NString>& tokens, NHandle acting, NHandle other)
{
    if (NEntity* target = VerbTarget(tokens, 1, acting, other))
        TargetDatumClear(target->GetHandle());
}

// verb target ["perm..."]: a third word starting with "perm" deletes for good.
void VerbDelete(const NArray<NString>& tokens, NHandle acting, NHandle other)
{
    NEntity* target = VerbTarget(tokens, 1, acting, other);
    // GetComponent only looks the component up, so an entity without an NDeleteComponent is left
    // alone rather than given one.
    NDeleteComponent* deletion = target != nullptr ? GetComponent<NDeleteComponent>(target) : nullptr;
    if (deletion == nullptr)
        return;
    deletion->Delete(tokens.GetCount() > 2 && StartsWithNoCase(tokens[2], "perm"));
}

// verb target function. Run on another entity's script, the function acts as
// that entity, with the caller as the other entity.
void VerbRun(const NArray<NString>& tokens, NHandle acting, NHandle other)
{
    if (tokens.GetCount() < 3)
        return;
    NEntity* target = VerbTarget(tokens, 1, acting, other);
    NScriptComponent* script = target != nullptr ? GetComponent<NScriptComponent>(target) : nullptr;
    if (script == nullptr)
        return;
    // A copy: the function's lines may run while this line's tokens are reused.
    const NString function = tokens[2];
    NEntity* owner = script->GetOwner();
    // For example, when A's line targets B, B's function runs with B acting and A as other; when A
    // targets itself, the line's own acting and other pass through unchanged.
    if (VerbEntity(acting) != owner)
        script->RunFunction(function, owner->GetHandle(), acting);
    else
        script->RunFunction(function, acting, other);
}

// verb function: the function of each entity riding on the acting entity.
void VerbRunFunctionOnAttachments(const NArray<NString>& tokens, NHandle acting, NHandle /*other*/)
{
    const NVerbServices& services = GetVerbServices();
    NEntity* self = VerbEntity(acting);
    if (tokens.GetCount() < 2 || self == nullptr || services.contact == nullptr)
        return;
    NArray<NHandle> riders;
    if (!services.contact->BasedEntities(self, riders))
        return;
    const NString function = tokens[1];
    // An earlier rider's function may delete a later rider or move it to another base. Each handle
    // is therefore resolved again and its base compared with the acting entity just before its
    // function runs.
    for (const NHandle rider : riders)
    {
        NEntity* entity = VerbEntity(rider);
        NHandle base;
        if (entity == nullptr || !services.contact->BasingBase(entity, base) || base.Get() != self)
            continue;
        if (NScriptComponent* script = GetComponent<NScriptComponent>(entity))
            script->RunFunction(function, entity->GetHandle(), acting);
    }
}

void VerbRender(const NArray<NString>& tokens, NHandle acting, NHandle other)
{
    bool visible = false;
    // The switch word is checked before the target is resolved, so a word that is not accepted
    // leaves visibility as it was.
    if (tokens.GetCount() < 3 || !VerbSwitchWord(tokens[2], visible))
        return;
    NEntity* target = VerbTarget(tokens, 1, acting, other);
    if (NRenderableComponent* renderable = target != nullptr ? GetComponent<NRenderableComponent>(target) : nullptr)
        renderable->SetVisible(visible);
}

// The acting entity's collect component fires "OnCollected" when it is
// collectable and the other entity's is a collector.
void VerbTryCollect(const NArray<NString>& /*tokens*/, NHandle acting, NHandle other)
{
    static const NHashedString onCollected = NHashedString::FromText("OnCollected");
    const NVerbServices& services = GetVerbServices();
    NEntity* self = VerbEntity(acting);
    NEntity* collector = VerbEntity(other);
    if (self == nullptr || collector == nullptr || services.gameplay == nullptr)
        return;
    bool collectable = false;
    bool isCollector = false;
    // CollectRoles returns the collect component and fills in both flags. The roles are not
    // symmetrical: the acting entity must be collectable and the other a collector, so swapping
    // the two handles can change the outcome.
    NDefinedComponent* collect = services.gameplay->CollectRoles(self, collectable, isCollector);
    if (collect == nullptr || !collectable)
        return;
    bool otherCollectable = false;
    bool otherCollector = false;
    if (services.gameplay->CollectRoles(collector, otherCollectable, otherCollector) == nullptr || !otherCollector)
        return;
    collect->FireEvent(onCollected, acting, other);
}

void VerbCheckAch(const NArray<NString>& tokens, NHandle /*acting*/, NHandle /*other*/)
{
    const NVerbServices& services = GetVerbServices();
    // The achievement verbs use neither handle, so it does not matter to them which entities the
    // line runs for, and without an app service they do nothing.
    if (services.app != nullptr)
        services.app->ScriptText(NString(GetScriptToken(tokens, 1)));
}

void VerbUnlockAch(const NArray<NString>& tokens, NHandle /*acting*/, NHandle /*other*/)
{
    const NVerbServices& services = GetVerbServices();
    if (services.app != nullptr)
        services.app->UnlockAchievement(GetScriptWordId(GetScriptToken(tokens, 1)));
}
