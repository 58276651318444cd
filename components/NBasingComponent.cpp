#include "components/NBasingComponent.h"

#include "entity/ComponentAccess.h"
#include "entity/EngineComponentFactories.h"
#include "entity/NEntity.h"

NBasingComponent::~NBasingComponent()
{
    // The entity is going: no event fires on it, the riders only lose their link.
    for (NEntity* rider : mRiders)
        UnlinkRider(rider);
    mRiders.RemoveAll();
    LeaveBase();
}

NHashedString NBasingComponent::GetComponentName() const
{
    static const NHashedString id = NHashedString::FromText("Basing");
    return id;
}

void NBasingComponent::Save(NDefNode& /*node*/, NArray<NString>& /*strings*/)
{
}

bool NBasingComponent::RemoveRider(NBasingComponent* base, NEntity* rider)
{
    if (base == nullptr)
        return false;
    for (uint32_t i = 0; i < base->mRiders.GetCount(); ++i)
    {
        if (base->mRiders[i] == rider)
        {
            base->mRiders.RemoveAt(i);
            static const NHashedString onUnbasedId = NHashedString::FromText("OnUnbased");
            base->FireEvent(onUnbasedId, base->GetHandle(), HandleOf(rider));
            return true;
        }
    }
    return false;
}

void NBasingComponent::ReleaseAll()
{
    bCanBeParent = false;
    bCanBeChild = false;
    // RemoveRider takes the first entry each time; "OnUnbased" may run script
    // lines, so the list is read afresh after every removal.
    while (mRiders.GetCount() != 0)
    {
        NEntity* rider = mRiders[0];
        UnlinkRider(rider);
        if (!RemoveRider(this, rider))
            break;
    }
    LeaveBase();
}

void NBasingComponent::UnlinkRider(NEntity* rider) const
{
    NBasingComponent* riderBasing = rider != nullptr ? GetComponent<NBasingComponent>(rider) : nullptr;
    if (riderBasing != nullptr && riderBasing->mBase == GetOwner())
    {
        riderBasing->mBase = nullptr;
        riderBasing->bHardAttached = false;
    }
}

void NBasingComponent::LeaveBase()
{
    if (mBase == nullptr)
        return;
    NEntity* base = mBase;
    mBase = nullptr;
    bHardAttached = false;
    RemoveRider(GetComponent<NBasingComponent>(base), GetOwner());
}

NComponent* FindOrCreateBasingComponent(NEntity* entity)
{
    return FindOrCreateComponent<NBasingComponent>(entity);
}

void ReleaseEntityBasing(NEntity* entity)
{
    if (NBasingComponent* basing = Cast<NBasingComponent>(entity))
        basing->ReleaseAll();
}
