// The physics component's data: construction, the constant sets and their
// derived values, the inertia bank, loading and saving.

#include "physics/NPhysicsComponent.h"

#include "core/NIndexedNames.h"
#include "core/NLog.h"
#include "entity/ComponentAccess.h"
#include "entity/EZNode.h"
#include "entity/NDataComponent.h"
#include "physics/NSpatialComponent.h"
#include "physics/UnitConversion.h"

#include <cmath>
#include <cstdio>
#include <type_traits>

namespace
{
// Jump counts (with data bonuses, and from saved state) stay within this.
constexpr int32_t kMaxJumpCount = 1024;

NHashedString Key(const char* text)
{
    return NHashedString::FromText(text);
}

// Joins the two texts in a 96-byte buffer, where snprintf would cut a longer result. The longest
// key made here, "DefConstants.RollBounceSlideVelocityThreshold", has 45 characters.
NHashedString PrefixedKey(const char* prefix, const char* name)
{
    char text[96];
    snprintf(text, sizeof(text), "%s%s", prefix, name);
    return Key(text);
}

void LogDataFault(const char* text)
{
    char line[192];
    snprintf(line, sizeof(line), "Physics: %s", text);
    ReportFileProblem(line);
}

// The named value of the owner's data component, when it has one.
bool FindBonus(NEntity* owner, NHashedString name, NDatum& out)
{
    // The owner is null while the constructor runs, so constants applied there get no bonus.
    NDataComponent* data = owner != nullptr ? GetComponent<NDataComponent>(owner) : nullptr;
    return data != nullptr && data->GetDatum(name, out);
}

// Calls visit(name, field) for every field of a constants record but its heights.
template <class Visitor>
void VisitConstantsFields(NPhysicsConstants& c, Visitor&& visit)
{
    // The names double as saved keys and their order as the index into ConstantsKeys::fields. A
    // renamed entry no longer finds its value in existing saves. A field added here is saved and
    // loaded without further code, as long as ReadSaved and WriteSaved have an overload for its
    // type.
    visit("FootSpeed", c.FootSpeed);
    visit("JumpTime", c.JumpTime);
    visit("ShortJumpScalar", c.ShortJumpScalar);
    visit("EffectsThreshold", c.EffectsThreshold);
    visit("MovingJumpDelta", c.MovingJumpDelta);
    visit("FastFallGravMult", c.FastFallGravMult);
    visit("TermVelScalar", c.TermVelScalar);
    visit("bHasGroundFriction", c.bHasGroundFriction);
    visit("GroundFriction", c.GroundFriction);
    visit("bHasAirFriction", c.bHasAirFriction);
    visit("AirFriction", c.AirFriction);
    visit("MovementThreshold", c.MovementThreshold);
    visit("bKillInertiaOnHitWall", c.bKillInertiaOnHitWall);
    visit("bReflectInertiaOnHitWall", c.bReflectInertiaOnHitWall);
    visit("InertiaZeroingThreshold", c.InertiaZeroingThreshold);
    visit("RollBounceSlideVelocityThreshold", c.RollBounceSlideVelocityThreshold);
    visit("RollBounceInertiaDampening", c.RollBounceInertiaDampening);
}

// A constants record's saved keys under one prefix ("MyConstants.FootSpeed",
// "MyConstants.JumpHeights.size", "MyConstants.JumpHeights[0]"), made and
// looked up once for each prefix.
struct ConstantsKeys
{
    ConstantsKeys(const char* prefix, NHashedString (*jumpHeight)(int32_t))
        : jumpCount(PrefixedKey(prefix, "JumpHeights.size")), jumpHeight(jumpHeight)
    {
        // The record is a throwaway: visiting it yields the names in the same order in which
        // loading and saving later walk the real records.
        NPhysicsConstants names;
        VisitConstantsFields(names, [&](const char* name, auto&) { fields.Add(PrefixedKey(prefix, name)); });
    }

    NArray<NHashedString> fields; // in VisitConstantsFields' order
    NHashedString jumpCount;
    NHashedString (*jumpHeight)(int32_t index);
};

const ConstantsKeys& MyConstantsKeys()
{
    static const ConstantsKeys keys("MyConstants.", &IndexedName<"MyConstants.JumpHeights[%d]">);
    return keys;
}

const ConstantsKeys& DefConstantsKeys()
{
    static const ConstantsKeys keys("DefConstants.", &IndexedName<"DefConstants.JumpHeights[%d]">);
    return keys;
}

// One saved value into field, when present and sound.
void ReadSaved(const NDefNode& state, NHashedString key, int32_t& field)
{
    // Reading into a local first leaves the field as it was when the key is missing.
    int32_t value = 0;
    if (EZNode::GetInt(state, key, value))
        field = value;
}

void ReadSaved(const NDefNode& state, NHashedString key, float& field)
{
    float value = 0.0f;
    if (!EZNode::GetFloat(state, key, value))
        return;
    // A NaN or infinity taken from a save would spread through every later calculation with the
    // field, so the current value stays instead.
    if (std::isfinite(value))
        field = value;
    else
        LogDataFault("a saved value is no finite number; ignored");
}

void ReadSaved(const NDefNode& state, NHashedString key, bool& field)
{
    EZNode::GetBool(state, key, field);
}

void ReadSaved(const NDefNode& state, NHashedString key, NHashedString& field)
{
    EZNode::GetName(state, key, field);
}

void ReadSaved(const NDefNode& state, NHashedString key, Vec3& field)
{
    Vec3 value;
    // One test covers all three components, since a NaN or infinite one makes the squared length
    // non-finite. A vector so long that its squared length overflows a float is turned down too.
    // Unlike the float case, nothing is logged.
    if (EZNode::GetVec3(state, key, value) && std::isfinite(Vec3LengthSq(value)))
        field = value;
}

void WriteSaved(NDefNode& node, NHashedString key, int32_t value)
{
    EZNode::SetInt(node, key, value);
}

void WriteSaved(NDefNode& node, NHashedString key, float value)
{
    EZNode::SetFloat(node, key, value);
}

void WriteSaved(NDefNode& node, NHashedString key, bool value)
{
    EZNode::SetBool(node, key, value);
}

void WriteSaved(NDefNode& node, NHashedString key, NHashedString value)
{
    EZNode::SetName(node, key, value);
}

void WriteSaved(NDefNode& node, NHashedString key, const Vec3& value)
{
    EZNode::SetVec3(node, key, value);
}

void LoadSavedConstants(const NDefNode& state, const ConstantsKeys& keys, NPhysicsConstants& c)
{
    // The counter moves on with each visited field, so the n-th field meets the n-th key. This
    // holds only because the keys were gathered by the same visitor.
    uint32_t field = 0;
    VisitConstantsFields(c, [&](const char*, auto& value) { ReadSaved(state, keys.fields[field++], value); });
    int32_t size = 0;
    if (EZNode::GetInt(state, keys.jumpCount, size))
    {
        // The count is checked before SetCount so that a damaged save can't ask for a huge list:
        // with a negative count the list becomes empty, and one above kMaxJumpHeights is cut to
        // that.
        if (size < 0 || static_cast<uint32_t>(size) > NPhysicsConstants::kMaxJumpHeights)
        {
            LogDataFault("a saved jump count is out of range; capped");
            size = size < 0 ? 0 : static_cast<int32_t>(NPhysicsConstants::kMaxJumpHeights);
        }
        c.JumpHeights.SetCount(static_cast<uint32_t>(size));
    }
    // The list has its final length by now. Without a saved count it keeps the heights it had, and
    // single saved entries can still replace them.
    for (uint32_t i = 0; i < c.JumpHeights.GetCount(); ++i)
        ReadSaved(state, keys.jumpHeight(static_cast<int32_t>(i)), c.JumpHeights[i]);
}

void SaveConstants(NDefNode& node, const ConstantsKeys& keys, NPhysicsConstants& c)
{
    uint32_t field = 0;
    VisitConstantsFields(c, [&](const char*, auto& value) { WriteSaved(node, keys.fields[field++], value); });
    // The count goes out with the heights because loading has to size the list before it can read
    // the entries.
    WriteSaved(node, keys.jumpCount, static_cast<int32_t>(c.JumpHeights.GetCount()));
    for (uint32_t i = 0; i < c.JumpHeights.GetCount(); ++i)
        WriteSaved(node, keys.jumpHeight(static_cast<int32_t>(i)), c.JumpHeights[i]);
}

// A number attribute of a "Constants" block; a text that is no finite number
// is logged and leaves the field.
template <NFixedText Key>
bool ReadNumber(const NDefNode& block, float& field, float scale = 1.0f)
{
    const NHashedString id = FixedName<Key>();
    if (!block.HasAttribute(id))
        return false;
    // The scale is applied before the check, so a product that overflows is caught as well. A text
    // of 3 with a scale of 100 stores 300. The result is true only when the field was written,
    // which lets Load derive a flag from a number that was really given.
    const float value = block.GetAttribute(id).ToFloat() * scale;
    if (!std::isfinite(value))
    {
        char text[96];
        snprintf(text, sizeof(text), "\"%s\" is no finite number; ignored", Key.value);
        LogDataFault(text);
        return false;
    }
    field = value;
    return true;
}

template <NFixedText Key>
bool ReadFlag(const NDefNode& block, bool& field)
{
    const NHashedString id = FixedName<Key>();
    if (!block.HasAttribute(id))
        return false;
    field = block.GetAttribute(id).ToBool();
    return true;
}

// Taking 64 bits lets the caller add a bonus to a count without overflowing before the limit
// applies: 2 plus 5000 gives 1024. Negative counts down to -1024 pass, so the initial -1 survives.
int32_t ClampJumpCount(int64_t count)
{
    return static_cast<int32_t>(count < -kMaxJumpCount ? -kMaxJumpCount : (count > kMaxJumpCount ? kMaxJumpCount : count));
}
} // namespace

// The one list of saved fields, used by both Load and Save, so the two can't drift apart. The
// visitor gets each field by reference, and the field's type picks the ReadSaved or WriteSaved
// overload. The keys are the save format: changing one orphans the value in existing saves.
template <class Visitor>
void NPhysicsComponent::VisitSavedFields(Visitor&& visit)
{
    visit(FixedName<"BouncesRemaining">(), BouncesRemaining);
    visit(FixedName<"BounceDampening">(), BounceDampening);
    visit(FixedName<"BounceThreshold">(), BounceThreshold);
    visit(FixedName<"LiveSetName">(), LiveSetName);
    visit(FixedName<"bGrounded">(), bGrounded);
    visit(FixedName<"bOldGrounded">(), bOldGrounded);
    visit(FixedName<"bSliding">(), bSliding);
    visit(FixedName<"GroundNormal">(), GroundNormal);
    visit(FixedName<"bWallHugging">(), bWallHugging);
    visit(FixedName<"bOldWallHugging">(), bOldWallHugging);
    visit(FixedName<"WallHugNormal">(), WallHugNormal);
    visit(FixedName<"DownJumpTime">(), DownJumpTime);
    visit(FixedName<"WallGripTimer">(), WallGripTimer);
    visit(FixedName<"MaxJumps">(), MaxJumps);
    visit(FixedName<"JumpsRemaining">(), JumpsRemaining);
    visit(FixedName<"GravityAlpha">(), GravityAlpha);
    visit(FixedName<"bCanWallJump">(), bCanWallJump);
    visit(FixedName<"bCanDownJump">(), bCanDownJump);
    visit(FixedName<"NUM_JUMPS">(), NUM_JUMPS);
    visit(FixedName<"TERMINAL_VELOCITY">(), TERMINAL_VELOCITY);
    visit(FixedName<"MOVEMENT_SPEED">(), MOVEMENT_SPEED);
    visit(FixedName<"THIS_JUMP_HEIGHT">(), THIS_JUMP_HEIGHT);
    visit(FixedName<"THIS_JUMP_UP">(), THIS_JUMP_UP);
    visit(FixedName<"THIS_JUMP_HEIGHT_SHORT">(), THIS_JUMP_HEIGHT_SHORT);
    visit(FixedName<"THIS_JUMP_START_HEIGHT">(), THIS_JUMP_START_HEIGHT);
    visit(FixedName<"THIS_JUMP_START_TIME">(), THIS_JUMP_START_TIME);
    visit(FixedName<"LATERAL_SPEED">(), LATERAL_SPEED);
    visit(FixedName<"bReleasedJump">(), bReleasedJump);
    visit(FixedName<"WallJumpNormal">(), WallJumpNormal);
    visit(FixedName<"WallJumpForceTime">(), WallJumpForceTime);
    visit(FixedName<"bDoGraceJumpNextTick">(), bDoGraceJumpNextTick);
    visit(FixedName<"MULTI_JUMP_HEIGHT_SUM">(), MULTI_JUMP_HEIGHT_SUM);
    visit(FixedName<"SHORT_JUMP_SCALAR">(), SHORT_JUMP_SCALAR);
    visit(FixedName<"CANON_JUMP_TIME">(), CANON_JUMP_TIME);
    visit(FixedName<"CANON_JUMP_HEIGHT">(), CANON_JUMP_HEIGHT);
    visit(FixedName<"CANON_JUMP_UP">(), CANON_JUMP_UP);
    visit(FixedName<"CANON_GRAV_DOWN">(), CANON_GRAV_DOWN);
    visit(FixedName<"CANON_GRAV_DOWN_SHORT">(), CANON_GRAV_DOWN_SHORT);
    visit(FixedName<"CANON_MOVING_JUMP_DELTA">(), CANON_MOVING_JUMP_DELTA);
    visit(FixedName<"CANON_GRAV_FASTFALL_MULT">(), CANON_GRAV_FASTFALL_MULT);
    visit(FixedName<"bEffectsReady_Land">(), bEffectsReady_Land);
    visit(FixedName<"bEffectsReady_Slide">(), bEffectsReady_Slide);
    visit(FixedName<"EFFECTS_THRESHOLD">(), EFFECTS_THRESHOLD);
    visit(FixedName<"WALLJUMP_VELOCITY">(), WALLJUMP_VELOCITY);
    visit(FixedName<"WALLJUMP_FORCE_DURATION">(), WALLJUMP_FORCE_DURATION);
    visit(FixedName<"bStickyWalking">(), bStickyWalking);
    visit(FixedName<"StickyWalkingScalar">(), StickyWalkingScalar);
    visit(FixedName<"bIgnoreStickyWalkingThisTick">(), bIgnoreStickyWalkingThisTick);
    visit(FixedName<"bPhysicsDisabled">(), bPhysicsDisabled);
    visit(FixedName<"bLastPhysicsDisabled">(), bLastPhysicsDisabled);
    visit(FixedName<"bAllowRejump">(), bAllowRejump);
    visit(FixedName<"bEffHasGroundFriction">(), bEffHasGroundFriction);
    visit(FixedName<"EffGroundFriction">(), EffGroundFriction);
    visit(FixedName<"GroundMaterial.Surface">(), GroundMaterial_Surface);
    visit(FixedName<"GroundMaterial.bHasFrictionScalar">(), GroundMaterial_bHasFrictionScalar);
    visit(FixedName<"GroundMaterial.FrictionScalar">(), GroundMaterial_FrictionScalar);
    visit(FixedName<"bSuppressPhysics">(), bSuppressPhysics);
    visit(FixedName<"bSuppressTerminalVelocity">(), bSuppressTerminalVelocity);
    visit(FixedName<"bSkipInitialGrounding">(), bSkipInitialGrounding);
}

NPhysicsComponent::NPhysicsComponent()
{
    // No owner yet: the default set becomes live without data bonuses.
    ApplyConstants(NPhysicsConstants(), true);
    // A count of 0 fails the test for a bank, which leaves just the zero tap; tap 0 therefore
    // exists from construction on.
    SetupInertiaTaps(0, 0.0f, 0.0f);
}

void NPhysicsComponent::OnAttached()
{
    PrepareJump(0);
}

NHashedString NPhysicsComponent::GetComponentName() const
{
    static const NHashedString id = Key("Physics");
    return id;
}

// Null before the component has an owner and for an entity without a spatial component, so callers
// have to check.
NSpatialComponent* NPhysicsComponent::GetSpatial() const
{
    return GetOwner() != nullptr ? GetComponent<NSpatialComponent>(GetOwner()) : nullptr;
}

NPhysicsConstants& NPhysicsComponent::FindOrAddConstantSet(NHashedString name)
{
    return mConstantSets.FindOrInsert(name);
}

// Copies the set, then derives jump counts, speeds and gravities from it, in an order where later
// values use earlier ones. With JumpTime 0.5, heights 3 and 2, a MovingJumpDelta of 0.5 and the
// other scalars at 1, the launch speed is 12, the gravity 24 and the terminal speed about 17.
// Changing MyConstants directly doesn't update these values.
void NPhysicsComponent::ApplyConstants(const NPhysicsConstants& set, bool alsoDefaults)
{
    // The set may be one of our own records.
    const NPhysicsConstants source = set;
    MyConstants = source;
    if (alsoDefaults)
        DefConstants = source;

    NUM_JUMPS = static_cast<int32_t>(source.JumpHeights.GetCount());
    // A limit from 1 up to one less than the length of the series is kept; anything else becomes
    // the full length. For three heights, 1 stays 1, while the initial -1 or a 5 becomes 3.
    if (!(MaxJumps > 0 && MaxJumps < NUM_JUMPS))
        MaxJumps = NUM_JUMPS;
    NDatum bonus;
    if (FindBonus(GetOwner(), FixedName<"MaxJumpsBonus">(), bonus))
        MaxJumps = ClampJumpCount(static_cast<int64_t>(MaxJumps) + bonus.AsInt());
    // The remaining jumps are only ever lowered here, never refilled: the initial -1 stays when
    // the limit is not negative.
    JumpsRemaining = JumpsRemaining < MaxJumps ? JumpsRemaining : MaxJumps;

    CANON_GRAV_FASTFALL_MULT = source.FastFallGravMult;
    CANON_MOVING_JUMP_DELTA = source.MovingJumpDelta;
    // The height the whole series can climb, with the moving delta counted once for each jump:
    // heights 3 and 2 with a delta of 0.5 give 3.5 + 2.5 = 6. The terminal speed below builds on
    // it.
    MULTI_JUMP_HEIGHT_SUM = 0.0f;
    for (float height : source.JumpHeights)
        MULTI_JUMP_HEIGHT_SUM += height + CANON_MOVING_JUMP_DELTA;
    MOVEMENT_SPEED = source.FootSpeed;
    if (FindBonus(GetOwner(), FixedName<"FootSpeedBonus">(), bonus))
        MOVEMENT_SPEED += bonus.AsFloat();
    SHORT_JUMP_SCALAR = source.ShortJumpScalar;
    CANON_JUMP_TIME = source.JumpTime;
    const float t = CANON_JUMP_TIME;
    const float h0 = source.JumpHeights.GetCount() != 0 ? source.JumpHeights[0] : 0.0f;
    CANON_JUMP_HEIGHT = h0;
    // Launch speed and gravity for reaching height h0 exactly at time t: speed 2h0/t and gravity
    // speed/t. For h0 = 3 and t = 0.5 that is 12 and 24, and 12 * 12 / (2 * 24) is 3 again. A time
    // of 0 or less gives 0 for both instead of a division by zero.
    CANON_JUMP_UP = t > 0.0f ? 2.0f * h0 / t : 0.0f;
    CANON_GRAV_DOWN = t > 0.0f ? CANON_JUMP_UP / t : 0.0f;
    // Dividing gravity by the scalar multiplies the height reached at the same launch speed by it:
    // a scalar of 0.5 turns 24 into 48 and a height of 3 into 1.5.
    CANON_GRAV_DOWN_SHORT = SHORT_JUMP_SCALAR > 0.0f ? CANON_GRAV_DOWN / SHORT_JUMP_SCALAR : 0.0f;
    // The speed gained by falling the summed height. Fall speed grows with the square root of the
    // height, and a fall from h0 ends at the launch speed, so the ratio's root scales that: sqrt(6
    // / 3) * 12 is about 17. Without a positive first height the result is 0, which stands for no
    // limit.
    TERMINAL_VELOCITY =
        h0 > 0.0f ? std::sqrt(MULTI_JUMP_HEIGHT_SUM / h0) * CANON_JUMP_UP * CANON_GRAV_FASTFALL_MULT : 0.0f;
    TERMINAL_VELOCITY *= source.TermVelScalar;
    // The absolute value makes the sign in the data irrelevant: with a launch speed of 12, both
    // 0.5 and -0.5 give -6, a downward speed.
    EFFECTS_THRESHOLD = -(CANON_JUMP_UP * std::fabs(source.EffectsThreshold));
    // Taken after the bonus was added, so a faster walker also gets the faster wall jump.
    WALLJUMP_VELOCITY = MOVEMENT_SPEED;
    WALLJUMP_FORCE_DURATION = 0.4f;

    // Extreme data (a jump time near 0, a negative height sum) must not give
    // the movement values that are no numbers.
    float* const derived[] = {&MULTI_JUMP_HEIGHT_SUM, &MOVEMENT_SPEED,       &CANON_JUMP_UP,     &CANON_GRAV_DOWN,
                              &CANON_GRAV_DOWN_SHORT, &TERMINAL_VELOCITY,    &EFFECTS_THRESHOLD, &WALLJUMP_VELOCITY,
                              &CANON_GRAV_FASTFALL_MULT, &CANON_MOVING_JUMP_DELTA};
    bool fault = false;
    for (float* value : derived)
    {
        // A negative height sum over a positive h0 makes the square root NaN, and a tiny jump time
        // overflows the speeds. For TERMINAL_VELOCITY the replacement 0 switches the limit off.
        if (!std::isfinite(*value))
        {
            *value = 0.0f;
            fault = true;
        }
    }
    if (fault)
        LogDataFault("movement constants give values that are no finite numbers; those are 0");
}

void NPhysicsComponent::InitPhysics(float footSpeed, float jumpHeight, float jumpTime, float shortJumpScalar,
                                    float effectsThreshold)
{
    // This set is not entered under a name and LiveSetName stays as it was. A "Constants" block
    // loaded later under that name, or marked as default, therefore replaces these values.
    NPhysicsConstants set;
    set.FootSpeed = footSpeed;
    set.JumpHeights.Add(jumpHeight);
    set.JumpTime = jumpTime;
    set.ShortJumpScalar = shortJumpScalar;
    set.EffectsThreshold = effectsThreshold;
    ApplyConstants(set, false);
}

void NPhysicsComponent::SetupInertiaTaps(int32_t count, float minFriction, float maxFriction)
{
    // Whatever the old taps had built up is lost. Tap 0 goes in before the test below, so it is
    // present even when the rest of the bank is refused.
    mInertiaTaps.RemoveAll();
    mInertiaTaps.Add(NInertiaTap());
    // Written as a negated condition so that a NaN friction is refused too. The count of at least
    // 2 also keeps the exponent below from dividing by zero.
    if (!(minFriction > 0.0f && minFriction < maxFriction && count >= 2))
        return;
    // Capping comes before the step is worked out, so a shortened bank still spans the range from
    // minFriction to maxFriction, only more coarsely.
    if (count > kMaxInertiaTaps)
    {
        LogDataFault("an inertia bank asks for too many taps; capped");
        count = kMaxInertiaTaps;
    }
    // The constant ratio between neighbours, with count - 1 steps from first to last: 4 taps from
    // 1 to 8 give 8^(1/3) = 2 and the frictions 1, 2, 4, 8.
    const float step = std::pow(maxFriction / minFriction, 1.0f / static_cast<float>(count - 1));
    float friction = minFriction;
    for (int32_t i = 0; i < count; ++i)
    {
        NInertiaTap tap;
        tap.friction = friction;
        mInertiaTaps.Add(tap);
        friction *= step;
    }
}

// Reads definition data first and saved state last, from the same block and whatever fromSave
// says. The order matters: a "Constants" block that goes live recomputes the derived values, and
// the saved ones must then overwrite them. Keys that are absent leave their fields alone, so a
// block may carry just part of the data.
void NPhysicsComponent::Load(const NDefNode& block, NArray<NString>& strings, bool fromSave)
{
    NDefinedComponent::Load(block, strings, fromSave);
    static const NHashedString constantsId = Key("Constants");
    static const NHashedString unitsId = Key("Units");
    static const NHashedString nameId = Key("Name");
    static const NHashedString deltaId = Key("Delta");
    static const NHashedString clearJumpsId = Key("ClearJumps");
    static const NHashedString jumpId = Key("Jump");
    static const NHashedString heightId = Key("Height");
    static const NHashedString defaultId = Key("Default");
    static const NHashedString inertiaId = Key("Inertia");
    static const NHashedString bounceId = Key("Bounce");
    static const NHashedString remainingId = Key("Remaining");
    static const NHashedString numTapsId = Key("NumTaps");
    static const NHashedString minFrictionId = Key("MinFriction");
    static const NHashedString maxFrictionId = Key("MaxFriction");

    for (uint32_t i = 0; i < block.GetChildCount(); ++i)
    {
        const NDefNode& constants = block.GetChild(i);
        if (constants.IsNull())
            break;
        if (constants.GetName() != constantsId)
            continue;
        // The factor applies to heights, FootSpeed, EffectsThreshold and MovingJumpDelta; the
        // other numbers are read unscaled. Without "Units" they are all taken as they stand.
        float units = 1.0f;
        if (constants.HasAttribute(unitsId))
            units = ConvertUnits(constants.GetAttribute(unitsId).ToHashedString());
        // A block without a name belongs to the set gNullNameId. LiveSetName starts with the same
        // value, so an unnamed block goes live at first even without "Default".
        const NHashedString name =
            constants.HasAttribute(nameId) ? constants.GetAttribute(nameId).ToHashedString() : gNullNameId;
        // A name seen before returns the existing set, so a later block changes just what it
        // mentions and adds its jumps to those already there.
        NPhysicsConstants& set = FindOrAddConstantSet(name);
        // Replaces everything the set held with the current defaults, before the block's own
        // values are read. The defaults come from the last set that went live in Load, so a block
        // meant as the base has to stand before the "Delta" blocks that build on it.
        if (constants.GetAttribute(deltaId).ToBool())
            set = DefConstants;
        // Done ahead of the jump loop, so the position of "ClearJumps" inside the block doesn't
        // matter. On defaults with heights 3 and 2, a "Jump" of 4 gives 3, 2, 4 without it and
        // just 4 with it.
        if (!constants.FindChild(0, clearJumpsId).IsNull())
            set.JumpHeights.RemoveAll();
        for (uint32_t j = 0; j < constants.GetChildCount(); ++j)
        {
            const NDefNode& jump = constants.GetChild(j);
            if (jump.IsNull())
                break;
            if (jump.GetName() != jumpId || !jump.HasAttribute(heightId))
                continue;
            float height = 0.0f;
            // An unusable height leaves its jump out altogether, so the jumps after it move up one
            // place in the series.
            if (!ReadNumber<"Height">(jump, height, units))
                continue;
            // Leaves only the jump loop; the block's other attributes are still read.
            if (set.JumpHeights.GetCount() >= NPhysicsConstants::kMaxJumpHeights)
            {
                LogDataFault("a jump series is longer than the engine keeps; the rest is left out");
                break;
            }
            set.JumpHeights.Add(height);
        }
        ReadNumber<"FootSpeed">(constants, set.FootSpeed, units);
        ReadNumber<"JumpTime">(constants, set.JumpTime);
        ReadNumber<"ShortJumpScalar">(constants, set.ShortJumpScalar);
        ReadNumber<"EffectsThreshold">(constants, set.EffectsThreshold, units);
        ReadNumber<"MovingJumpDelta">(constants, set.MovingJumpDelta, units);
        ReadNumber<"FastFallGravMult">(constants, set.FastFallGravMult);
        ReadNumber<"TermVelScalar">(constants, set.TermVelScalar);
        ReadNumber<"MovementThreshold">(constants, set.MovementThreshold);
        // A negative number is the way to switch friction off: -1 clears the flag, while 0 sets it
        // with a friction of 0. Those are different cases, as an air friction set to 0 takes away
        // air control. Without the attribute, the flag keeps what the set or the defaults gave it.
        if (ReadNumber<"GroundFriction">(constants, set.GroundFriction))
            set.bHasGroundFriction = set.GroundFriction >= 0.0f;
        if (ReadNumber<"AirFriction">(constants, set.AirFriction))
            set.bHasAirFriction = set.AirFriction >= 0.0f;
        ReadFlag<"KillInertiaOnHitWall">(constants, set.bKillInertiaOnHitWall);
        ReadFlag<"ReflectInertiaOnHitWall">(constants, set.bReflectInertiaOnHitWall);
        // This attribute and the two after it are shorter in the data than the fields they fill,
        // whereas saved state uses the full field names.
        ReadNumber<"InertiaZeroing">(constants, set.InertiaZeroingThreshold);
        ReadNumber<"RollVelThreshold">(constants, set.RollBounceSlideVelocityThreshold);
        ReadNumber<"RollDampening">(constants, set.RollBounceInertiaDampening);
        // Comes after all attributes are read, because ApplyConstants takes a copy and would miss
        // later changes. The name test makes a block that alters the live set take effect at once.
        // Since the set also becomes the defaults, "Delta" blocks further down start from it.
        if (constants.GetAttribute(defaultId).ToBool() || name == LiveSetName)
        {
            LiveSetName = name;
            ApplyConstants(set, true);
        }
    }

    const NDefNode& inertia = block.FindChild(0, inertiaId);
    // All three attributes are needed; otherwise the present bank and its contents stay.
    if (inertia.HasAttribute(minFrictionId) && inertia.HasAttribute(maxFrictionId) && inertia.HasAttribute(numTapsId))
        SetupInertiaTaps(inertia.GetAttribute(numTapsId).ToInt(), inertia.GetAttribute(minFrictionId).ToFloat(),
                         inertia.GetAttribute(maxFrictionId).ToFloat());

    const NDefNode& bounce = block.FindChild(0, bounceId);
    if (bounce.HasAttribute(remainingId))
        BouncesRemaining = bounce.GetAttribute(remainingId).ToInt();
    ReadNumber<"Dampening">(bounce, BounceDampening);
    ReadNumber<"Threshold">(bounce, BounceThreshold);

    ReadFlag<"SuppressPhysics">(block, bSuppressPhysics);
    // Second spelling of the same switch; when a block has both, this one wins.
    ReadFlag<"Suppress">(block, bSuppressPhysics);
    ReadFlag<"SuppressTerminal">(block, bSuppressTerminalVelocity);

    // Saved state.
    VisitSavedFields([&](NHashedString key, auto& field) { ReadSaved(block, key, field); });
    // Saved counts come from outside and replace the ones ApplyConstants had limited, so they are
    // limited again.
    MaxJumps = ClampJumpCount(MaxJumps);
    JumpsRemaining = ClampJumpCount(JumpsRemaining);
    NUM_JUMPS = ClampJumpCount(NUM_JUMPS);
    // The records are filled without calling ApplyConstants: the derived values have saved keys of
    // their own and were read just above. Recomputing them here would overwrite that state,
    // including anything changed during play.
    LoadSavedConstants(block, MyConstantsKeys(), MyConstants);
    LoadSavedConstants(block, DefConstantsKeys(), DefConstants);
}

void NPhysicsComponent::Save(NDefNode& node, NArray<NString>& /*strings*/)
{
    // The named sets, the inertia taps and the four private timers are not written. Sets and taps
    // come back from the "Constants" and "Inertia" blocks; what the taps had built up and the time
    // left on the timers do not.
    VisitSavedFields([&](NHashedString key, auto& field) { WriteSaved(node, key, field); });
    SaveConstants(node, MyConstantsKeys(), MyConstants);
    SaveConstants(node, DefConstantsKeys(), DefConstants);
}
