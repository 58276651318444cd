#pragma once
// The collision manager: the list of every live collision primitive, in order
// of construction, and the skin margin that every sweep keeps between a mover
// and what it touches. Primitives add and remove themselves, each at the same
// cost whatever the count: a removal leaves a hole that the list closes,
// keeping the order, before anyone reads it or once holes are half of it.
// Also home of the
// engine-wide up vector and slide blends that the sweep's slide response and
// the spatial move share (globals gUpVector, gSlideBlendHorizontal,
// gSlideBlendVertical; the game sets them at start). Its broad phase tells a
// query which primitives are near enough to look at.
//
// One instance, made on first use by GetInstance and deleted by the engine
// teardown (DestroyInstance) after the game's objects are gone. Main thread
// only, never locked.

#include "core/NArray.h"
#include "core/NVector.h"
#include "physics/NCollisionBroadPhase.h"

class NCollisionInterface;

inline constexpr float kDefaultSkinMargin = 0.015f;

extern Vec3 gUpVector;              // (0, 0, 1): the world is Z-up
extern float gSlideBlendHorizontal; // 0..1: how much of a slide keeps its full length across the ground
extern float gSlideBlendVertical;   // 0..1: the same along the up axis

class NCollisionMgr
{
public:
    static NCollisionMgr* GetInstance();
    // The manager when one exists; never makes one.
    static NCollisionMgr* GetExistingInstance();
    // Deletes the manager; primitives still alive are no longer listed.
    static void DestroyInstance();

    NCollisionMgr(const NCollisionMgr&) = delete;
    NCollisionMgr& operator=(const NCollisionMgr&) = delete;

    // Appends the primitive unless it is already listed.
    void AddPrimitive(NCollisionInterface* primitive);
    // Removes its entry; the others keep their order.
    void RemovePrimitive(NCollisionInterface* primitive);

    const NArray<NCollisionInterface*>& GetPrimitiveList() const
    {
        if (mHoles > 0)
            CloseHoles();
        return mPrimitiveList;
    }
    float GetSkinMargin() const { return mSkinMargin; }
    void SetSkinMargin(float margin);

    // Which of the listed primitives a query needs to look at.
    NCollisionBroadPhase& GetBroadPhase() { return mBroadPhase; }

private:
    NCollisionMgr() = default;
    // Drops the list's null entries, keeping the order, and renumbers.
    void CloseHoles() const;

    mutable NArray<NCollisionInterface*> mPrimitiveList; // not owned; in order of construction; null: a hole
    mutable uint32_t mHoles = 0;                         // null entries in mPrimitiveList
    float mSkinMargin = kDefaultSkinMargin;      // world units
    NCollisionBroadPhase mBroadPhase;            // a proxy for every listed primitive
};
