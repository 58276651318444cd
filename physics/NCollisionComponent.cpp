/*
 * Builds an entity's collision shapes from definition blocks, switches between them and reports
 * their contacts. Load reads the flags and hands "Primitive" children to LoadPrimitive, which
 * creates or updates a shape, files it in mPrimitives and, except on points, installs the static
 * callbacks. A contact comes back through those callbacks, which find the component from the
 * primitive, fire a script event and then run the handler lists. Shape changes go through
 * ActivatePrimitive, which tests the fit with IsPrimitiveBlocked and leaves a refused name in
 * mQueuedPrimitiveId for Tick.
 */
#include "physics/NCollisionComponent.h"

#include "core/MathUtil.h"
#include "core/NArray.h"
#include "entity/ComponentAccess.h"
#include "entity/NodeReading.h"
#include "physics/CollisionContactServices.h"
#include "physics/CollisionQueries.h"
#include "physics/NCollisionBox.h"
#include "physics/NCollisionCapsule.h"
#include "physics/NCollisionInterface.h"
#include "physics/NCollisionMgr.h"
#include "physics/NCollisionPoint.h"
#include "physics/NCollisionSphere.h"
#include "physics/NListLease.h"
#include "physics/NPhysicsComponent.h"
#include "physics/NSpatialComponent.h"
#include "physics/UnitConversion.h"

namespace
{
// A shallow ledge stops only movers whose contact normal is within 45
// degrees of straight up.
constexpr float kLedgeNormalUp = 0.707107f;

NHashedString Key(const char* text)
{
    return NHashedString::FromText(text);
}

// Interned while the program starts: a first touch in a frame of play asks
// the name table for no memory.
const NHashedString kOnTouchId = Key("OnTouch");
const NHashedString kOnTouchedOtherId = Key("OnTouchedOther");
const NHashedString kOnTouchedByOtherId = Key("OnTouchedByOther");

// Response words, compared ignoring case; any other text slides.
int32_t ParseResponse(const NString& text)
{
    // The position in this table is the code returned, so "bounce" gives 3. Reordering the words
    // would change what existing data means.
    static const char* const kWords[] = {"stop", "slide", "redirect", "bounce", "penetrate", "roll"};
    for (int32_t code = 0; code < 6; ++code)
    {
        if (text.EqualsNoCase(kWords[code]))
            return code;
    }
    return kResponseSlide;
}

// The offset vector of a primitive block: the "Vector" child of its "Offset" child.
Vec3 ReadOffset(const NDefNode& block)
{
    static const NHashedString offsetId = Key("Offset");
    static const NHashedString vectorId = Key("Vector");
    return ReadXYZ(block.FindChild(0, offsetId).FindChild(0, vectorId));
}

// A length from data; a value that is no finite number counts as 0.
float FiniteOrZero(float value)
{
    return std::isfinite(value) ? value : 0.0f;
}

// The callbacks are static and carry no component, so they look it up from the primitive. On null,
// Touched does nothing and the blocker tests answer no.
NCollisionComponent* OwningComponent(NCollisionInterface* primitive)
{
    return Cast<NCollisionComponent>(primitive);
}
} // namespace

NCollisionComponent::NCollisionComponent() : NTickable(kFixedAndLateGroups)
{
}

NCollisionComponent::~NCollisionComponent()
{
    DeletePrimitives();
}

NHashedString NCollisionComponent::GetComponentName() const
{
    static const NHashedString id = Key("Collision");
    return id;
}

void NCollisionComponent::Save(NDefNode& /*node*/, NArray<NString>& /*strings*/)
{
}

void NCollisionComponent::Load(const NDefNode& block, NArray<NString>& strings, bool fromSave)
{
    NDefinedComponent::Load(block, strings, fromSave);
    static const NHashedString sweepId = Key("Sweep");
    static const NHashedString blockerId = Key("Blocker");
    static const NHashedString shallowLedgeId = Key("ShallowLedge");
    static const NHashedString primitiveId = Key("Primitive");
    // An absent attribute leaves its member as it was, so a further block changes only what it
    // names.
    if (block.HasAttribute(sweepId))
        mSweepMask = static_cast<uint32_t>(ParseHexInt(block.GetAttribute(sweepId).GetText()));
    // Any text but "True" clears the flag, which lets a later block switch it off again.
    if (block.HasAttribute(blockerId))
        bBlocker = block.GetAttribute(blockerId).EqualsNoCase("True");
    if (block.HasAttribute(shallowLedgeId))
        bShallowLedge = block.GetAttribute(shallowLedgeId).EqualsNoCase("True");
    for (uint32_t i = 0; i < block.GetChildCount(); ++i)
    {
        const NDefNode& child = block.GetChild(i);
        if (child.IsNull())
            break;
        if (child.GetName() == primitiveId)
            LoadPrimitive(child);
    }
}

// A block with a known "Type" creates a fresh primitive that replaces the one of that name.
// Without a type, only filter, default and response are applied to the existing primitive; its
// size and offset stay as they are.
void NCollisionComponent::LoadPrimitive(const NDefNode& block)
{
    static const NHashedString unitsId = Key("Units");
    static const NHashedString nameId = Key("Name");
    static const NHashedString typeId = Key("Type");
    static const NHashedString extentsId = Key("Extents");
    static const NHashedString vectorId = Key("Vector");
    static const NHashedString shapeId = Key("Shape");
    static const NHashedString radiusId = Key("Radius");
    static const NHashedString heightId = Key("Height");
    static const NHashedString filterId = Key("Filter");
    static const NHashedString defaultId = Key("Default");
    static const NHashedString responseId = Key("Response");

    const float units = block.HasAttribute(unitsId) ? ConvertUnits(block.GetAttribute(unitsId).ToHashedString()) : 1.0f;
    // Blocks without a name share this one key, so a second typed one replaces the first.
    const NHashedString name = block.HasAttribute(nameId) ? block.GetAttribute(nameId).ToHashedString() : gNullNameId;
    NCollisionInterface* primitive = GetPrimitive(name);

    if (block.HasAttribute(typeId))
    {
        const NString& type = block.GetAttribute(typeId);
        const NDefNode& shape = block.FindChild(0, shapeId);
        // Stays null for an unknown type word; the primitive found above, if there is one, is then
        // kept and still gets the settings at the end.
        NCollisionInstance* created = nullptr;
        bool withCallbacks = true;
        if (type.EqualsNoCase("Box"))
        {
            auto* box = new NCollisionBox();
            // The data holds half sizes: an x of 2 at a unit factor of 1 makes a box 4 wide.
            box->SetHalfExtents(ReadXYZ(block.FindChild(0, extentsId).FindChild(0, vectorId)) * units);
            box->SetExclusive(true);
            created = box;
        }
        else if (type.EqualsNoCase("Point"))
        {
            created = new NCollisionPoint();
            // Not being exclusive, a point is switched on by EnablePrimitives whichever primitive
            // is active.
            created->SetExclusive(false);
            created->SetGroupMask(0); // sweeps never meet a point
            withCallbacks = false;
        }
        else if (type.EqualsNoCase("Capsule"))
        {
            auto* capsule = new NCollisionCapsule();
            capsule->SetRadius(FiniteOrZero(shape.GetAttribute(radiusId).ToFloat() * units));
            // "Height" is the length of the axis segment without the round ends. At a unit factor
            // of 1, height 2 and radius 0.5 give a half height of 1, so the capsule reaches 1.5
            // above its centre.
            capsule->SetHalfHeight(FiniteOrZero(shape.GetAttribute(heightId).ToFloat() * units * 0.5f));
            capsule->SetExclusive(true);
            created = capsule;
        }
        else if (type.EqualsNoCase("Sphere"))
        {
            auto* sphere = new NCollisionSphere();
            sphere->SetRadius(FiniteOrZero(shape.GetAttribute(radiusId).ToFloat() * units));
            sphere->SetExclusive(true);
            created = sphere;
        }
        if (created != nullptr)
        {
            const Vec3 offset = ReadOffset(block) * units;
            // A NaN or infinity in one component carries into the squared length, so this single
            // test covers all three; such an offset becomes zero.
            created->SetOffset(std::isfinite(Vec3LengthSq(offset)) ? offset : Vec3());
            // Nothing else in this class sets the transform source, so the spatial component must
            // be on the entity before the block is loaded. With a null source, EnablePrimitives
            // skips the overlap search for this primitive.
            NSpatialComponent* spatial = GetOwner() != nullptr ? GetComponent<NSpatialComponent>(GetOwner()) : nullptr;
            created->SetTransformSource(spatial);
            if (withCallbacks)
            {
                created->GetTouchedOtherCallbacks().Set(&TouchedOtherCallback);
                created->GetTouchedByOtherCallbacks().Set(&TouchedByOtherCallback);
                created->GetBlockerQueries().Set(&BlockerCallback);
                created->GetBlocksHitQueries().Set(&BlocksHitCallback);
                created->GetCanTouchQueries().Set(&CanTouchCallback);
            }
            AddPrimitive(name, created);
            // AddPrimitive may just have deleted the primitive found at the top, so the pointer
            // must be replaced before the settings below use it.
            primitive = created;
        }
    }

    if (primitive == nullptr)
        return;
    // Runs after creation, so a filter in the data also replaces the mask of 0 that a point starts
    // with.
    if (block.HasAttribute(filterId))
        primitive->SetGroupMask(static_cast<uint32_t>(ParseHexInt(block.GetAttribute(filterId).GetText())));
    if (block.HasAttribute(defaultId))
    {
        const bool isDefault = block.GetAttribute(defaultId).ToBool();
        // The last block with a true value names the default. A false value disables the primitive
        // but leaves mDefaultPrimitiveId alone.
        primitive->SetEnabled(isDefault);
        if (isDefault)
            mDefaultPrimitiveId = name;
    }
    if (block.HasAttribute(responseId))
        primitive->SetDefaultResponse(ParseResponse(block.GetAttribute(responseId)));
}

void NCollisionComponent::Tick(float /*dt*/, uint8_t /*mask*/)
{
    // ActivatePrimitive either clears the queue or puts the same name back, so the attempt repeats
    // until the shape fits.
    if (mQueuedPrimitiveId != gNullNameId)
        ActivatePrimitive(mQueuedPrimitiveId);
}

void NCollisionComponent::AddPrimitive(NHashedString name, NCollisionInterface* primitive)
{
    // The replaced primitive goes at once, so that no ghost of it collides on.
    if (auto* existing = mPrimitives.FindNode(name))
    {
        // Filing the same pointer again must not free it, or the map would keep a dead pointer.
        if (existing->GetValue() != primitive)
            delete existing->GetValue();
    }
    mPrimitives.Set(name, primitive);
}

NCollisionInterface* NCollisionComponent::GetPrimitive(NHashedString name) const
{
    // While no default is set, mDefaultPrimitiveId is itself the empty name, and the lookup is for
    // an entry filed under that name.
    const auto* node = mPrimitives.FindNode(name == gEmptyNameId ? mDefaultPrimitiveId : name);
    return node != nullptr ? node->GetValue() : nullptr;
}

NHashedString NCollisionComponent::GetActivePrimitiveId() const
{
    return mActivePrimitiveId == gEmptyNameId ? mDefaultPrimitiveId : mActivePrimitiveId;
}

NCollisionInterface* NCollisionComponent::GetActivePrimitive() const
{
    return GetPrimitive(GetActivePrimitiveId());
}

void NCollisionComponent::ActivatePrimitive(NHashedString name)
{
    // Asking for the shape that is already active cancels a waiting change. The comparison uses
    // the stored name, so the default primitive's own name does not match while the empty name is
    // stored; the steps below then switch that primitive off and restore its state.
    if (name == mActivePrimitiveId)
    {
        mQueuedPrimitiveId = gNullNameId;
        return;
    }
    NEntity* attachedTo = nullptr;
    NCollisionContactServices* hooks = GetCollisionContactServices();
    // Only the answer counts here, not the target. Without an owner or contact services the entity
    // is taken as unattached and must pass the fit test.
    const bool attached = GetOwner() != nullptr && hooks != nullptr && hooks->GetAttachmentTarget(GetOwner(), attachedTo);
    if (!attached && IsPrimitiveBlocked(name))
    {
        // One name can wait at a time: a later refused request replaces it. The old shape stays
        // active meanwhile.
        mQueuedPrimitiveId = name;
        return;
    }
    mQueuedPrimitiveId = gNullNameId;
    bool wasEnabled = false;
    // The old primitive must be fetched before mActivePrimitiveId changes, because
    // GetActivePrimitive looks it up through that name.
    if (NCollisionInterface* old = GetActivePrimitive())
    {
        wasEnabled = old->IsEnabled();
        old->SetEnabled(false);
    }
    mActivePrimitiveId = name;
    if (NCollisionInterface* active = GetActivePrimitive())
        active->SetEnabled(wasEnabled);
}

bool NCollisionComponent::IsPrimitiveBlocked(NHashedString name)
{
    NCollisionInterface* primitive = GetPrimitive(name);
    NSpatialComponent* spatial = GetOwner() != nullptr ? GetComponent<NSpatialComponent>(GetOwner()) : nullptr;
    if (primitive == nullptr || spatial == nullptr)
        return false;
    // Scratch space that the query needs; the hits are not read, only the return value is.
    NHitListLease hits;
    return OverlapPrimitive(spatial->GetCurrent().mPosition, hits.Get(), primitive,
                            NCollisionMgr::GetInstance()->GetPrimitiveList(), kQueryStopAtBlocker | kQueryBlockersOnly,
                            mSweepMask);
}

void NCollisionComponent::EnablePrimitives(bool enable)
{
    // Read once before the loop, so all primitives of this pass are judged against the same active
    // name, even if a touch handler activates another.
    const NHashedString activeId = GetActivePrimitiveId();
    NHitListLease lease;
    NArray<NCollisionHit>& hits = lease.Get();
    for (auto* node = mPrimitives.GetFirst(); node != nullptr; node = node->Successor())
    {
        NCollisionInterface* primitive = node->GetValue();
        if (primitive == nullptr)
            continue;
        // With exclusive shapes "A" and "B" and "A" active, enabling turns on "A" and leaves "B"
        // off, while a shape that is not exclusive comes on regardless.
        const bool enabled = enable && !(primitive->IsExclusive() && node->GetKey() != activeId);
        primitive->SetEnabled(enabled);
        const NTransformSource* source = primitive->GetTransformSource();
        if (!enabled || source == nullptr)
            continue;
        Vec3 position;
        source->GetPosition(position);
        // Passes no flags, unlike IsPrimitiveBlocked, because touches with shapes that do not
        // block are wanted too.
        OverlapPrimitive(position, hits, primitive, NCollisionMgr::GetInstance()->GetPrimitiveList(), 0, mSweepMask);
        for (const NCollisionHit& hit : hits)
        {
            // A notification may have deleted the other primitive.
            NCollisionInterface* other = DynamicCast<NCollisionInterface>(hit.mPrimitive.Get());
            if (other == nullptr)
                continue;
            // Both directions are reported to each side. For a primitive with this component's
            // callbacks, one overlap therefore fires "OnTouchedOther", "OnTouch",
            // "OnTouchedByOther" and "OnTouch", in that order.
            primitive->NotifyTouchedOther(primitive, other, &hit);
            primitive->NotifyTouchedByOther(primitive, other, &hit);
            // The two calls above ran handlers that may have deleted the other primitive, so its
            // handle is resolved again before anything is called on it.
            if (DynamicCast<NCollisionInterface>(hit.mPrimitive.Get()) != other)
                continue;
            other->NotifyTouchedOther(other, primitive, &hit);
            other->NotifyTouchedByOther(other, primitive, &hit);
        }
    }
}

void NCollisionComponent::SetResponseAll(int32_t response)
{
    for (auto* node = mPrimitives.GetFirst(); node != nullptr; node = node->Successor())
    {
        // The default responses are untouched, so GetActiveDefaultResponse still gives the value
        // to go back to.
        if (node->GetValue() != nullptr)
            node->GetValue()->SetResponse(response);
    }
}

int32_t NCollisionComponent::GetActiveDefaultResponse() const
{
    const NCollisionInterface* active = GetActivePrimitive();
    return active != nullptr ? active->GetDefaultResponse() : kResponseSlide;
}

void NCollisionComponent::DeletePrimitives()
{
    for (auto* node = mPrimitives.GetFirst(); node != nullptr; node = node->Successor())
        delete node->GetValue();
    // Drops the pointers just freed. The default, active and queued names survive, and lookups
    // give null until primitives are added again.
    mPrimitives.Clear();
}

void NCollisionComponent::FireOnTouch(NCollisionInterface* self, const NCollisionHit* hit, NCollisionInterface* other)
{
    FireEvent(kOnTouchId, GetHandle(), HandleOf(other));
    if (mTouchHandlers.GetCount() != 0)
        mTouchHandlers.InvokeVoid(GetOwner(), self, other, hit);
}

// The member pointer picks which handler list of the component to run, so both touch directions
// share this body. The component told is the one that self belongs to.
void NCollisionComponent::Touched(NCollisionInterface* self, NCollisionInterface* other, const NCollisionHit* hit,
                                  NHashedString eventId, TouchHandlers NCollisionComponent::*handlers)
{
    NCollisionComponent* component = OwningComponent(self);
    if (component == nullptr)
        return;
    component->FireEvent(eventId, component->GetHandle(), HandleOf(other));
    if ((component->*handlers).GetCount() != 0)
        (component->*handlers).InvokeVoid(component->GetOwner(), self, other, hit);
    component->FireOnTouch(self, hit, other);
}

void NCollisionComponent::TouchedOtherCallback(NCollisionInterface* self, NCollisionInterface* other,
                                               const NCollisionHit* hit)
{
    Touched(self, other, hit, kOnTouchedOtherId, &NCollisionComponent::mTouchedOtherHandlers);
}

void NCollisionComponent::TouchedByOtherCallback(NCollisionInterface* self, NCollisionInterface* other,
                                                 const NCollisionHit* hit)
{
    Touched(self, other, hit, kOnTouchedByOtherId, &NCollisionComponent::mTouchedByOtherHandlers);
}

bool NCollisionComponent::BlockerCallback(NCollisionInterface* self, NCollisionInterface* /*other*/)
{
    const NCollisionComponent* component = OwningComponent(self);
    // A coarse answer: a ledge counts as a blocker here, and BlocksHitCallback then decides for
    // the particular contact.
    return component != nullptr && (component->bBlocker || component->bShallowLedge);
}

bool NCollisionComponent::BlocksHitCallback(NCollisionInterface* self, NCollisionInterface* other,
                                            const NCollisionHit* hit)
{
    const NCollisionComponent* component = OwningComponent(self);
    if (component == nullptr || (!component->bBlocker && !component->bShallowLedge))
        return false;
    // With both flags set the ledge rule below wins. For a unit normal tilted 40 degrees from up
    // the dot product is about 0.766, above the limit, so the ledge stops the mover; at 50 degrees
    // it is about 0.643 and the mover passes.
    if (!component->bShallowLedge)
        return true;
    // A one-way platform: only from above, and not while the mover drops through.
    if (hit == nullptr || !(Vec3Dot(hit->mNormal, gUpVector) > kLedgeNormalUp))
        return false;
    // A mover without a physics component cannot be dropping through, so the ledge stops it.
    NPhysicsComponent* moverPhysics = Cast<NPhysicsComponent>(other);
    return moverPhysics == nullptr || !moverPhysics->IsDroppingThroughLedges();
}

bool NCollisionComponent::CanTouchCallback(NCollisionInterface* /*self*/, NCollisionInterface* /*other*/)
{
    // Has to be registered even though it agrees to everything: NCollisionInstance::CanTouch
    // answers no while its query list is empty.
    return true;
}

void DisableEntityCollision(NEntity* entity)
{
    if (NCollisionComponent* collision = Cast<NCollisionComponent>(entity))
        collision->EnablePrimitives(false);
}

NRTTIBase* GetCollisionPrimitiveOwner(NRTTIBase* object)
{
    const NCollisionInterface* primitive = DynamicCast<NCollisionInterface>(object);
    const NTransformSource* source = primitive != nullptr ? primitive->GetTransformSource() : nullptr;
    return source != nullptr ? source->GetOwner() : nullptr;
}
