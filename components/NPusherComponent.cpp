/*
 * Gathers push records between two moments: AddPush appends them to a component's list, and
 * TakePushes hands the whole list over and leaves it empty for the next round.
 */
#include "components/NPusherComponent.h"

#include "entity/ComponentAccess.h"

NHashedString NPusherComponent::GetComponentName() const
{
    static const NHashedString id = NHashedString::FromText("Pusher");
    return id;
}

void NPusherComponent::Save(NDefNode& /*node*/, NArray<NString>& /*strings*/)
{
}

void NPusherComponent::Load(const NDefNode& block, NArray<NString>& strings, bool fromSave)
{
    NDefinedComponent::Load(block, strings, fromSave);
    static const NHashedString canBePushedId = NHashedString::FromText("CanBePushed");
    static const NHashedString canPushId = NHashedString::FromText("CanPush");
    // An absent attribute leaves the flag as it was; a present one counts as true only for the
    // text "true" in any case, so "1" gives false.
    if (block.HasAttribute(canBePushedId))
        bCanBePushed = block.GetAttribute(canBePushedId).EqualsNoCase("true");
    if (block.HasAttribute(canPushId))
        bCanPush = block.GetAttribute(canPushId).EqualsNoCase("true");
}

void NPusherComponent::AddPush(NPusherComponent* pusher, NHandle target, const Vec3& push)
{
    if (pusher == nullptr)
        return;
    pusher->mPushes.SetFixed(true);
    pusher->mPushes.Add(NPushRecord{target, push});
}

void NPusherComponent::TakePushes(NArray<NPushRecord>& out)
{
    out = mPushes;
    mPushes.RemoveAll();
}
