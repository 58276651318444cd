#pragma once
// The common part of every collision primitive: its settings, its five
// callback lists and everything the queries ask of it apart from the shape
// itself. Only the five shape classes derived from it are ever created.
//
// A primitive with no callbacks is neither blocking nor touchable: sweeps
// pass through it. Owners give blockers a blocker query that answers true.

#include "physics/NCollisionInterface.h"

class NCollisionInstance : public NRTTIClass<NCollisionInterface, "NCollisionInstance">
{
public:
    bool PassesFilter(uint32_t flags, uint32_t mask) const override;
    bool HasNoTransformSource() const override { return mTransformSource == nullptr; }
    // False while the can-touch list is empty, else its answer for (this, other).
    bool CanTouch(NCollisionInterface* other, const NCollisionHit* hit) override;
    // False while the blocker list is empty, else its answer for (this, other).
    bool IsBlockerFor(NCollisionInterface* other, const NCollisionHit* hit) override;
    // IsBlockerFor, and then the blocks-hit list's answer when it has entries.
    bool BlocksHit(NCollisionInterface* other, const NCollisionHit* hit) override;
    void NotifyTouchedOther(NCollisionInterface* self, NCollisionInterface* other, const NCollisionHit* hit) override;
    void NotifyTouchedByOther(NCollisionInterface* self, NCollisionInterface* other,
                              const NCollisionHit* hit) override;
    bool QueryBlocker(NCollisionInterface* a, NCollisionInterface* b) override;
    bool QueryBlocksHit(NCollisionInterface* a, NCollisionInterface* b, const NCollisionHit* hit) override;
    bool QueryCanTouch(NCollisionInterface* a, NCollisionInterface* b) override;
    void SetTransformSource(NTransformSource* source) override
    {
        mTransformSource = source;
        FilingChanged();
    }
    NTransformSource* GetTransformSource() const override { return mTransformSource; }
    void SetDefaultResponse(int32_t code) override;
    int32_t GetDefaultResponse() const override { return mDefaultResponse; }
    void SetResponse(int32_t code) override { mResponse = code; }
    int32_t GetResponse() const override { return mResponse; }
    void SetGroupMask(uint32_t mask) override
    {
        mGroupMask = mask;
        FilingChanged();
    }
    uint32_t GetGroupMask() const override { return mGroupMask; }
    void SetEnabled(bool enabled) override
    {
        mEnabled = enabled;
        FilingChanged();
    }
    bool IsEnabled() const override { return mEnabled; }
    void SetExclusive(bool exclusive) override { mExclusive = exclusive; }
    bool IsExclusive() const override { return mExclusive; }
    void GetOffset(Vec3& out) const override { out = mOffset; }
    void SetOffset(const Vec3& offset) override
    {
        mOffset = offset;
        FilingChanged();
    }
    void GetFacedOffset(Vec3& out) const override;
    void GetWorldPosition(Vec3& out) const override;
    bool AllowsRepeatHit(const NCollisionHit& /*hit*/) const override { return false; }

    // The owner's callback lists.
    NCollisionTouchList& GetTouchedOtherCallbacks() { return mTouchedOtherCallbacks; }
    NCollisionTouchList& GetTouchedByOtherCallbacks() { return mTouchedByOtherCallbacks; }
    NCollisionPairQueryList& GetBlockerQueries() { return mBlockerQueries; }
    NCollisionHitQueryList& GetBlocksHitQueries() { return mBlocksHitQueries; }
    NCollisionPairQueryList& GetCanTouchQueries() { return mCanTouchQueries; }

    // The transform source's scale, (1, 1, 1) without one.
    Vec3 GetSourceScale() const;
    // The smallest component of GetSourceScale: how spheres scale their radius.
    float GetSmallestScale() const;

protected:
    // What an overlap test returns: on overlap, one fresh record naming this
    // primitive appended to hits.
    bool ReportOverlap(bool overlap, NArray<NCollisionHit>& hits) const;

private:
    NCollisionTouchList mTouchedOtherCallbacks;
    NCollisionTouchList mTouchedByOtherCallbacks;
    NCollisionPairQueryList mBlockerQueries;
    NCollisionHitQueryList mBlocksHitQueries;
    NCollisionPairQueryList mCanTouchQueries;
    NTransformSource* mTransformSource = nullptr; // not owned
    int32_t mResponse = kResponseSlide;           // NCollisionResponse
    int32_t mDefaultResponse = kResponseSlide;
    uint32_t mGroupMask = 1;                      // collision groups, one bit each
    bool mEnabled = true;
    Vec3 mOffset;                                 // shape centre relative to the owner's position
    bool mExclusive = false; // of a component's exclusive primitives only the active one is enabled
};
