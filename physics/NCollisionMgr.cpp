/*
 * Keeps the ordered list of primitives and the broad phase in step: both gain and lose an entry
 * together. Each primitive carries its own list slot, so removal needs no search.
 */
#include "physics/NCollisionMgr.h"

#include "core/NSingletonSlot.h"
#include "physics/NCollisionInterface.h"

Vec3 gUpVector(0.0f, 0.0f, 1.0f);
float gSlideBlendHorizontal = 0.0f;
float gSlideBlendVertical = 0.0f;

namespace
{
NSingletonSlot<NCollisionMgr> sInstance;
}

NCollisionMgr* NCollisionMgr::GetInstance()
{
    return sInstance.GetOrCreate([] { return new NCollisionMgr(); });
}

NCollisionMgr* NCollisionMgr::GetExistingInstance()
{
    return sInstance.Get();
}

void NCollisionMgr::DestroyInstance()
{
    delete sInstance.Exchange(nullptr);
}

void NCollisionMgr::AddPrimitive(NCollisionInterface* primitive)
{
    // The slot number alone proves nothing, as it may date from a destroyed manager, so the entry
    // must also point back to this primitive.
    const uint32_t slot = primitive->mListSlot;
    if (slot < mPrimitiveList.GetCount() && mPrimitiveList[slot] == primitive)
        return;
    primitive->mListSlot = mPrimitiveList.GetCount();
    mPrimitiveList.Add(primitive);
    mBroadPhase.Add(primitive);
}

void NCollisionMgr::RemovePrimitive(NCollisionInterface* primitive)
{
    const uint32_t slot = primitive->mListSlot;
    // A slot of another manager's list (one torn down meanwhile) is not this one's.
    if (slot >= mPrimitiveList.GetCount() || mPrimitiveList[slot] != primitive)
        return;
    mPrimitiveList[slot] = nullptr;
    primitive->mListSlot = UINT32_MAX;
    ++mHoles;
    mBroadPhase.Remove(primitive);
    // With 10 entries the sixth hole triggers this (12 > 10), so the cost of closing is spread
    // over many removals.
    if (mHoles * 2 > mPrimitiveList.GetCount())
        CloseHoles();
}

void NCollisionMgr::CloseHoles() const
{
    uint32_t kept = 0;
    for (NCollisionInterface* primitive : mPrimitiveList)
    {
        if (primitive == nullptr)
            continue;
        primitive->mListSlot = kept;
        // kept never runs ahead of the entry being read, so no unread entry is overwritten.
        mPrimitiveList[kept++] = primitive;
    }
    mPrimitiveList.SetCount(kept);
    mHoles = 0;
}

void NCollisionMgr::SetSkinMargin(float margin)
{
    if (margin != mSkinMargin)
        mBroadPhase.MarkAllChanged();
    mSkinMargin = margin;
}
