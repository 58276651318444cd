#include "physics/NCollisionMgr.h"

#include "core/NSingletonSlot.h"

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
    const uint32_t count = mPrimitiveList.GetCount();
    mPrimitiveList.AddUnique(primitive);
    if (mPrimitiveList.GetCount() != count)
        mBroadPhase.Add(primitive);
}

void NCollisionMgr::RemovePrimitive(NCollisionInterface* primitive)
{
    for (uint32_t i = 0; i < mPrimitiveList.GetCount(); ++i)
    {
        if (mPrimitiveList[i] == primitive)
        {
            mPrimitiveList.RemoveAt(i);
            mBroadPhase.Remove(primitive);
            return;
        }
    }
}

void NCollisionMgr::SetSkinMargin(float margin)
{
    if (margin != mSkinMargin)
        mBroadPhase.MarkAllChanged();
    mSkinMargin = margin;
}
