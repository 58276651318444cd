#include "physics/NCollisionComponent.h"

#include "core/NArray.h"
#include "entity/ComponentAccess.h"
#include "entity/EngineComponentFactories.h"
#include "physics/CollisionQueries.h"
#include "physics/NCollisionInterface.h"
#include "physics/NCollisionMgr.h"

NCollisionComponent::~NCollisionComponent()
{
    DeletePrimitives();
}

NHashedString NCollisionComponent::GetComponentName() const
{
    static const NHashedString id = NHashedString::FromText("Collision");
    return id;
}

void NCollisionComponent::Save(NDefNode& /*node*/, NArray<NString>& /*strings*/)
{
}

void NCollisionComponent::AddPrimitive(NHashedString name, NCollisionInterface* primitive)
{
    if (auto* existing = mPrimitives.FindNode(name))
    {
        if (existing->GetValue() != primitive)
            delete existing->GetValue();
    }
    mPrimitives.Set(name, primitive);
}

NCollisionInterface* NCollisionComponent::GetPrimitive(NHashedString name) const
{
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

void NCollisionComponent::EnablePrimitives(bool enable)
{
    const NHashedString activeId = GetActivePrimitiveId();
    NArray<NCollisionHit> hits;
    for (auto* node = mPrimitives.GetFirst(); node != nullptr; node = node->Successor())
    {
        NCollisionInterface* primitive = node->GetValue();
        if (primitive == nullptr)
            continue;
        const bool enabled = enable && !(primitive->IsExclusive() && node->GetKey() != activeId);
        primitive->SetEnabled(enabled);
        const NTransformSource* source = primitive->GetTransformSource();
        if (!enabled || source == nullptr)
            continue;
        Vec3 position;
        source->GetPosition(position);
        OverlapPrimitive(position, hits, primitive, NCollisionMgr::GetInstance()->GetPrimitiveList(), 0, mSweepMask);
        for (const NCollisionHit& hit : hits)
        {
            // A notification may have deleted the other primitive.
            NCollisionInterface* other = DynamicCast<NCollisionInterface>(hit.mPrimitive.Get());
            if (other == nullptr)
                continue;
            primitive->NotifyTouchedOther(primitive, other, &hit);
            primitive->NotifyTouchedByOther(primitive, other, &hit);
            if (DynamicCast<NCollisionInterface>(hit.mPrimitive.Get()) != other)
                continue;
            other->NotifyTouchedOther(other, primitive, &hit);
            other->NotifyTouchedByOther(other, primitive, &hit);
        }
    }
}

void NCollisionComponent::DeletePrimitives()
{
    for (auto* node = mPrimitives.GetFirst(); node != nullptr; node = node->Successor())
        delete node->GetValue();
    mPrimitives.Clear();
}

NComponent* FindOrCreateCollisionComponent(NEntity* entity)
{
    return FindOrCreateComponent<NCollisionComponent>(entity);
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
