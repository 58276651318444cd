/*
 * Turns script words into values and entities, and changes named values of a target.
 * EvaluateScriptValue takes a token through literals, measured variables, hooks, targets and named
 * values, and keeps it as text when none fits. ResolveScriptTarget maps a word to an entity
 * through fixed words, handle values and tags; EvaluateScriptValue uses it, and ProbeAhead in turn
 * evaluates a word of its own. The TargetDatum functions go through the target's data component
 * and return false without one. Facts of other subsystems come from GetScriptServices, where a
 * null interface counts as no answer.
 */
#include "entity/ScriptValue.h"

#include "entity/EntitySpawn.h"
#include "entity/NDataComponent.h"
#include "entity/NDeleteComponent.h"
#include "entity/NEntity.h"
#include "entity/ScriptServices.h"

#include <cmath>
#include <cstring>

NScriptValueHooks ScriptValueHookList;

namespace
{
struct FixedWords
{
    NHashedString self = NHashedString::FromText("Self");
    NHashedString context = NHashedString::FromText("Context");
    NHashedString other = NHashedString::FromText("Other");
    NHashedString player = NHashedString::FromText("Player");
    NHashedString enemy = NHashedString::FromText("Enemy");
    NHashedString friendWord = NHashedString::FromText("Friend");
    NHashedString friendly = NHashedString::FromText("Friendly");
    NHashedString world = NHashedString::FromText("World");
};

const FixedWords& Words()
{
    // The words are hashed once, on first use, so ResolveScriptTarget compares ids and not text.
    static const FixedWords words;
    return words;
}

// The entity behind one of the application's handles; null without the application.
NEntity* EntityBehind(NHandle (NAppScriptServices::*handle)())
{
    NAppScriptServices* app = GetScriptServices().app;
    return app != nullptr ? Cast<NEntity>((app->*handle)()) : nullptr;
}

NEntity* PlayerEntity()
{
    return EntityBehind(&NAppScriptServices::PlayerHandle);
}

// "Enemy" (hostile set) and "Friend": the other entity, unless both entities
// have an allegiance and the pair is not of the wanted relation.
NEntity* AllegianceTarget(NHandle acting, NHandle other, bool hostileWanted)
{
    NEntity* otherEntity = Cast<NEntity>(other);
    const NScriptServices& services = GetScriptServices();
    NEntity* actingEntity = Cast<NEntity>(acting);
    int32_t actingSide = 0;
    int32_t otherSide = 0;
    const bool both = services.gameplay != nullptr && actingEntity != nullptr &&
                      otherEntity != nullptr && services.gameplay->Allegiance(actingEntity, actingSide) &&
                      services.gameplay->Allegiance(otherEntity, otherSide);
    // If IsHostile is false for the two sides, "Enemy" gives null and "Friend" the other entity.
    // If either side has no allegiance the relation is not asked, and both words give the other
    // entity.
    if (both && services.gameplay->IsHostile(actingSide, otherSide) != hostileWanted)
        return nullptr;
    return otherEntity;
}

// ---- Measured variables: each leaves out untouched when something it needs is missing ----

bool PositionsOfSelfAndPlayer(NHandle acting, Vec3& self, Vec3& player)
{
    const NScriptServices& services = GetScriptServices();
    NEntity* entity = Cast<NEntity>(acting);
    NEntity* playerEntity = PlayerEntity();
    // self may already be written when the player's position fails, so callers use neither vector
    // after false.
    return services.physics != nullptr && entity != nullptr && playerEntity != nullptr &&
           services.physics->SpatialPosition(entity, self) && services.physics->SpatialPosition(playerEntity, player);
}

float AxisOf(const Vec3& vector, int axis)
{
    // Any axis but 0 reads y; the templates below pass 0 and 1.
    return axis == 0 ? vector.x : vector.y;
}

// The acting entity's position minus the player's on one axis, or its size.
template <int Axis, bool Absolute>
void MeasurePlayerOffset(NHandle acting, NHandle, NDatum& out)
{
    Vec3 self, player;
    if (!PositionsOfSelfAndPlayer(acting, self, player))
        return;
    // With the entity at x 10 and the player at x 25, "playerxdiff" is -15 and "playerxprox" is
    // 15.
    const float offset = AxisOf(self, Axis) - AxisOf(player, Axis);
    out = NDatum::MakeFloat(Absolute ? std::fabs(offset) : offset);
}

// Sweeps the probe primitive ahead of the acting entity along its facing.
// False when the entity lacks its spatial, facing or collision component or
// the primitive.
bool ProbeAhead(NHandle acting, NHandle other, float length, uint32_t filterFlags, uint32_t groupMask,
                NScriptSweep& sweep)
{
    const NScriptServices& services = GetScriptServices();
    NEntity* entity = Cast<NEntity>(acting);
    Vec3 position, facing;
    if (entity == nullptr || services.physics == nullptr || services.contact == nullptr ||
        !services.physics->SpatialPosition(entity, position) || !services.contact->FacingVector(entity, facing))
        return false;

    // A "TracePrimitive" value of the entities or the game names the primitive.
    // When nothing supplies one the word evaluates to itself, which names no
    // primitive: that case takes the active primitive too, as any other kind does.
    static const NString traceWord("TracePrimitive");
    NDatum choice;
    // "TracePrimitive" is not in kMeasuredVariables, so this call does not come back here through
    // that table.
    EvaluateScriptValue(acting, other, traceWord, choice);
    NHashedString primitive = gEmptyNameId; // the active primitive
    if (choice.GetTag() == NDatum::kString && !choice.GetValue().text.EqualsNoCase(traceWord.GetText()))
        primitive = NHashedString::FromText(choice.GetValue().text.GetText());
    else if (choice.GetTag() == NDatum::kHashedString)
        primitive = choice.GetValue().name;

    // The path is the facing vector times length, so length is a true distance when that vector
    // has length 1.
    return services.physics->SweepPrimitive(entity, primitive, position, position + facing * length, filterFlags,
                                            groupMask, sweep);
}

void MeasureDistToWall(NHandle acting, NHandle other, NDatum& out)
{
    constexpr float kLength = 256.0f;
    NScriptSweep sweep;
    // A hit at fraction 0.25 gives 64. A clear path gives the full 256, which therefore means
    // "nothing within 256" and not a wall at that distance.
    if (ProbeAhead(acting, other, kLength, 4, 2, sweep))
        out = NDatum::MakeFloat(sweep.clear ? kLength : kLength * sweep.fraction);
}

void MeasurePlayerAware(NHandle acting, NHandle other, NDatum& out)
{
    NScriptSweep sweep;
    if (!ProbeAhead(acting, other, 128.0f, 1, 0x102, sweep))
        return;
    NEntity* player = PlayerEntity();
    // The first hit must be the player, so anything the sweep meets earlier makes this false. The
    // null test is needed because a hit object that is no entity casts to null and would otherwise
    // equal a missing player.
    out = NDatum::MakeBool(!sweep.clear && player != nullptr && Cast<NEntity>(sweep.firstHit) == player);
}

void MeasureFootSpeed(NHandle acting, NHandle, NDatum& out)
{
    const NScriptServices& services = GetScriptServices();
    NEntity* entity = Cast<NEntity>(acting);
    float speed = 0.0f;
    // The speed is read into a local, so out changes only on success.
    if (entity != nullptr && services.physics != nullptr && services.physics->MovementSpeed(entity, speed))
        out = NDatum::MakeFloat(speed);
}

template <int Axis>
void MeasureFacing(NHandle acting, NHandle, NDatum& out)
{
    const NScriptServices& services = GetScriptServices();
    NEntity* entity = Cast<NEntity>(acting);
    Vec3 facing;
    if (entity != nullptr && services.contact != nullptr && services.contact->FacingVector(entity, facing))
        out = NDatum::MakeFloat(AxisOf(facing, Axis));
}

struct MeasuredVariable
{
    const char* name;
    void (*measure)(NHandle acting, NHandle other, NDatum& out);
};

// EvaluateMeasuredVariable searches this table without regard to case, so a row is all a new
// variable needs. The names come before hooks, targets and named values, and a named value called
// "footspeed" cannot be read by its bare name.
constexpr MeasuredVariable kMeasuredVariables[] = {
    {"playerxprox", &MeasurePlayerOffset<0, true>},
    {"playeryprox", &MeasurePlayerOffset<1, true>},
    {"playerxdiff", &MeasurePlayerOffset<0, false>},
    {"playerydiff", &MeasurePlayerOffset<1, false>},
    {"disttowall", &MeasureDistToWall},
    {"playeraware", &MeasurePlayerAware},
    {"footspeed", &MeasureFootSpeed},
    {"facingx", &MeasureFacing<0>},
    {"facingy", &MeasureFacing<1>},
};

// True when the token names a measured variable, measured or not.
bool EvaluateMeasuredVariable(NHandle acting, NHandle other, const NString& token, NDatum& out)
{
    for (const MeasuredVariable& variable : kMeasuredVariables)
    {
        if (token.EqualsNoCase(variable.name))
        {
            variable.measure(acting, other, out);
            // True even when measure left out untouched: the name is taken, and the caller must
            // not go on to read it as a target or as plain text.
            return true;
        }
    }
    return false;
}

// A handle value of the data component reached from the handle, when the
// component has the name; kind tells whether the value was a handle at all.
enum class NamedHandle
{
    kMissing,
    kNotHandle,
    kHandle,
};

// Three outcomes and not two, because ResolveScriptTarget asks the next holder only when the name
// is missing, not when it holds a value of another kind.
NamedHandle FindNamedHandle(NHandle holder, NHashedString name, NHandle& out)
{
    NDataComponent* data = GetTargetDataComponent(holder);
    NDatum value;
    if (data == nullptr || !data->GetDatum(name, value))
        return NamedHandle::kMissing;
    if (value.GetTag() != NDatum::kHandle)
        return NamedHandle::kNotHandle;
    out = value.AsHandle();
    return NamedHandle::kHandle;
}
} // namespace

const NString& GetScriptToken(const NArray<NString>& tokens, uint32_t index)
{
    // Static because a reference to it is returned. A reference to a real token lasts only as long
    // as the array keeps that token.
    static const NString empty;
    return index < tokens.GetCount() ? tokens[index] : empty;
}

NHashedString GetScriptWordId(const NString& word)
{
    // An empty word gets the null id directly and is not hashed.
    return word.IsEmpty() ? gNullNameId : NHashedString::FromText(word.GetText());
}

bool ReadScriptWordPair(const NString& word, const char* onWord, const char* offWord, bool& on)
{
    if (!word.EqualsNoCase(onWord) && !word.EqualsNoCase(offWord))
        return false;
    // Written only once the word is known to be one of the two, so on keeps its value when this
    // returns false.
    on = word.EqualsNoCase(onWord);
    return true;
}

// The first reading that fits wins, so the order of the steps is part of the script language. A
// caller should pass a fresh datum, since a measured variable that lacks a component returns
// without writing it.
void EvaluateScriptValue(NHandle acting, NHandle other, const NString& token, NDatum& out)
{
    const char* text = token.GetText();
    const int length = token.GetByteLength();
    const char first = length > 0 ? text[0] : '\0';

    // Only the first character is tested: "-x" counts as a number, while ".5" and "+5" are treated
    // as words.
    if ((first >= '0' && first <= '9') || first == '-')
    {
        // The point decides the kind: "3" is an integer, "3.0" a float. EvaluateDataCondition
        // converts to the left value's kind, so this affects comparisons.
        if (std::memchr(text, '.', static_cast<size_t>(length)) != nullptr)
            out = NDatum::MakeFloat(token.ToFloat());
        else
            out = NDatum::MakeInt(token.ToInt());
        return;
    }
    // 'door' with its quotes is 6 bytes, so Mid(1, 4) yields door. A quoted token skips every
    // lookup below, even when it spells a target or a named value.
    if (first == '"' || first == '\'')
    {
        // The bytes between the first and the last, whatever the last is.
        out = MakeStringDatum(token.Mid(1, length - 2));
        return;
    }
    bool truth = false;
    if (ReadScriptWordPair(token, "true", "false", truth))
    {
        out = NDatum::MakeBool(truth);
        return;
    }
    if (EvaluateMeasuredVariable(acting, other, token, out))
        return;
    // Hooks come after literals and measured variables and cannot replace those, but they can
    // answer ahead of targets and named values.
    if (ScriptValueHookList.GetCount() != 0 && ScriptValueHookList.InvokeUntilResult(acting, other, token, &out, false))
        return;

    const NHashedString id = NHashedString::FromText(text);
    // Targets come before named values, so a word that is also the tag of an entity gives that
    // entity's handle and hides a number or text stored under the same name.
    if (NEntity* target = ResolveScriptTarget(id, acting, other))
    {
        out = NDatum::MakeHandle(target->GetHandle());
        return;
    }
    // Named values: the acting entity's, the other entity's, the player's.
    if (acting.Get() != nullptr && GetTargetDatum(acting, id, out))
        return;
    if (other.Get() != nullptr && GetTargetDatum(other, id, out))
        return;
    // Resolved as a target word, so the second player stands in when the first is missing. The
    // measured variables use PlayerEntity, which has no such fallback.
    if (NEntity* player = ResolveScriptTarget(Words().player, acting, other))
    {
        if (GetTargetDatum(player->GetHandle(), id, out))
            return;
    }
    // A word nothing recognizes stands for its own text, which lets scripts leave out quotes;
    // ProbeAhead counts on this to tell that no primitive was supplied.
    out = MakeStringDatum(token);
}

NEntity* ResolveScriptTarget(NHashedString word, NHandle acting, NHandle other)
{
    const FixedWords& words = Words();
    // A fixed word returns at once, even with null, and does not go on to the named values and
    // tags. A tag called "Other" can therefore not be reached by this function.
    if (word == words.self || word == words.context)
        return Cast<NEntity>(acting);
    if (word == words.other)
        return Cast<NEntity>(other);
    if (word == words.player)
    {
        NEntity* player = PlayerEntity();
        return player != nullptr ? player : EntityBehind(&NAppScriptServices::SecondPlayerHandle);
    }
    if (word == words.world)
        return EntityBehind(&NAppScriptServices::WorldHandle);
    if (word == words.enemy)
        return AllegianceTarget(acting, other, true);
    if (word == words.friendWord || word == words.friendly)
        return AllegianceTarget(acting, other, false);

    // A handle-valued named value: the acting entity's decides when it has
    // the name at all; the other entity's is asked only when it has not.
    NHandle named;
    NamedHandle found = FindNamedHandle(acting, word, named);
    // A value of another kind in the acting entity's data gives kNotHandle, which skips the other
    // entity and goes straight to the tags.
    if (found == NamedHandle::kMissing)
        found = FindNamedHandle(other, word, named);
    if (found == NamedHandle::kHandle)
    {
        // A handle that leads to no entity does not end the search; the tags are still tried.
        if (NEntity* entity = Cast<NEntity>(named))
            return entity;
    }

    NArray<NHandle> tagged;
    CollectEntitiesWithTag(word, tagged);
    // Several entities may carry the tag; the first in the order of gObjectGuids is taken.
    return tagged.GetCount() != 0 ? Cast<NEntity>(tagged[0]) : nullptr;
}

NEntity* ResolveTargetWord(const NString& word, NHandle acting, NHandle other)
{
    return ResolveScriptTarget(GetScriptWordId(word), acting, other);
}

void CollectEntitiesWithTag(NHashedString tag, NArray<NHandle>& out)
{
    // Emptied before the service test, so a caller never sees entries from an earlier search.
    out.RemoveAll();
    const NScriptServices& services = GetScriptServices();
    if (services.gameplay == nullptr)
        return;
    // Visits every registered object. Each word that reaches the end of ResolveScriptTarget pays
    // for this walk, including plain text that a script leaves unquoted.
    for (auto* node = gObjectGuids.GetFirst(); node != nullptr; node = node->Successor())
    {
        NEntity* entity = node->GetKey();
        if (!services.gameplay->HasTag(entity, tag))
            continue;
        const NDeleteComponent* deletion = GetComponent<NDeleteComponent>(entity);
        // An entity without a delete component is kept; one that is dead for good is left out, so
        // a target word does not pick it.
        if (deletion != nullptr && deletion->IsDeadAndPermanent())
            continue;
        out.Add(entity->GetHandle());
    }
}

NDataComponent* GetTargetDataComponent(NHandle target)
{
    return Cast<NDataComponent>(target);
}

bool GetTargetDatum(NHandle target, NHashedString name, NDatum& out)
{
    NDataComponent* data = GetTargetDataComponent(target);
    // out is handed to the component only when there is one, so without it the caller's value
    // stays.
    return data != nullptr && data->GetDatum(name, out);
}

namespace
{
// A changing operation of the target's data component; false without one.
bool ChangeTargetDatum(NHandle target, NHashedString name, const NDatum& value,
                       bool (NDataComponent::*operation)(NHashedString, const NDatum&))
{
    NDataComponent* data = GetTargetDataComponent(target);
    // The result is the operation's own. Unlike TargetDatumSet, this does not call InitDatum
    // first, so a name that does not exist yet is left to the component to deal with.
    return data != nullptr && (data->*operation)(name, value);
}
} // namespace

bool TargetDatumAdd(NHandle target, NHashedString name, const NDatum& value)
{
    return ChangeTargetDatum(target, name, value, &NDataComponent::AddDatum);
}

bool TargetDatumSub(NHandle target, NHashedString name, const NDatum& value)
{
    return ChangeTargetDatum(target, name, value, &NDataComponent::SubDatum);
}

bool TargetDatumMin(NHandle target, NHashedString name, const NDatum& value)
{
    return ChangeTargetDatum(target, name, value, &NDataComponent::MinDatum);
}

bool TargetDatumMax(NHandle target, NHashedString name, const NDatum& value)
{
    return ChangeTargetDatum(target, name, value, &NDataComponent::MaxDatum);
}

bool TargetDatumMul(NHandle target, NHashedString name, const NDatum& value)
{
    return ChangeTargetDatum(target, name, value, &NDataComponent::MulDatum);
}

bool TargetDatumDiv(NHandle target, NHashedString name, const NDatum& value)
{
    return ChangeTargetDatum(target, name, value, &NDataComponent::DivDatum);
}

bool TargetDatumSet(NHandle target, NHashedString name, const NDatum& value)
{
    NDataComponent* data = GetTargetDataComponent(target);
    if (data == nullptr)
        return false;
    // Runs for names that exist as well as for new ones, before the value is stored;
    // TargetDatumInit does the same pair of calls for new names only.
    data->InitDatum(name);
    return data->SetDatum(name, value);
}

bool TargetDatumInit(NHandle target, NHashedString name, const NDatum& value)
{
    NDataComponent* data = GetTargetDataComponent(target);
    if (data == nullptr)
        return false;
    // An existing value is kept and still counts as success: initializing to 100 where 40 is
    // stored leaves 40 and returns true.
    if (data->HasDatum(name))
        return true;
    data->InitDatum(name);
    return data->SetDatum(name, value);
}

bool TargetDatumClear(NHandle target)
{
    NDataComponent* data = GetTargetDataComponent(target);
    if (data == nullptr)
        return false;
    data->ClearDatums();
    // True says that there was a component to clear, not that it held any values.
    return true;
}
