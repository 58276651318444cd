#pragma once
// The collision manager's broad phase: which primitives a query needs to look
// at. Every primitive of the manager has a proxy here. Primitives whose
// transform source announces its changes (NTransformSource::AnnouncesChanges,
// the spatial component) are filed in a grid over X and Y by a box that holds
// every box the queries' own X/Y test can compute for them. The grid has
// levels of ever wider cells, and each proxy is filed at the finest level
// where its box covers only a few cells, so a large sensor costs a query no
// more than a small body does. The primitives of other sources, and those too
// large for every level, are offered to every query; those that pass no
// filter (disabled, or in no group) to none. A query asks for the primitives
// whose boxes may meet its box and that share a group with its mask, and gets
// them in the manager's list order, so it meets candidates in the order it
// would have met them walking the whole list, and every candidate the exact
// test would keep is among them; one the filter or the X/Y test would skip
// may be left out.
//
// A proxy's box is made anew before a query when its source announced a
// change or the primitive itself changed what it is filed by (offset, size,
// source, group mask, enabled flag, the skin margin). The facing of an owner
// may mirror the offset along X at any time; the box holds both sides.
//
// Owned by the collision manager. Main thread only.

#include "core/NArray.h"
#include "core/NHandle.h"
#include "physics/NCollisionBounds.h"

#include <cstdint>
#include <vector>

class NCollisionInterface;
class NTransformSource;

// A primitive a query may have to look at. The handle tells whether it still
// lives when a callback of the query may have deleted primitives.
struct NBroadPhaseCandidate
{
    NCollisionInterface* mPrimitive = nullptr;
    NHandle mHandle;
};

class NCollisionBroadPhase
{
public:
    NCollisionBroadPhase();
    NCollisionBroadPhase(const NCollisionBroadPhase&) = delete;
    NCollisionBroadPhase& operator=(const NCollisionBroadPhase&) = delete;

    // A primitive joins (as the last of the manager's list) or leaves.
    void Add(NCollisionInterface* primitive);
    void Remove(NCollisionInterface* primitive);
    // What the primitive is filed by may have changed: its offset, size,
    // source, group mask or enabled flag.
    void MarkChanged(const NCollisionInterface* primitive);
    // Every box may have changed (the skin margin did).
    void MarkAllChanged();
    // A transform source announced a change (see NTransformSource), or is
    // going away.
    void NoteSourceChanged(const NTransformSource* source);
    void ForgetSource(const NTransformSource* source);

    // Replaces out with the primitives that may meet box in X and Y and pass
    // a filter of mask, in the manager's list order; false (out empty) when
    // the box is too large or not finite, and the query should walk the whole
    // list instead.
    bool Gather(const NCollisionBounds& box, uint32_t mask, NArray<NBroadPhaseCandidate>& out);
    // Removals since the manager was made: a query whose callbacks removed a
    // primitive checks its remaining candidates' handles.
    uint64_t GetRemovalCount() const { return mRemovals; }

private:
    static constexpr int kLevelCount = 8;

    enum class Filing : uint8_t
    {
        kNowhere,    // no transform source, or passes no filter: no query considers it
        kCells,      // in the grid cells of mCells at mLevel
        kEverywhere, // offered to every query
    };

    struct CellRange
    {
        int32_t x0 = 0;
        int32_t y0 = 0;
        int32_t x1 = -1;
        int32_t y1 = -1;
        bool operator==(const CellRange&) const = default;
    };

    // Where a proxy is filed.
    struct Placement
    {
        Filing mFiling = Filing::kNowhere;
        uint8_t mLevel = 0; // kCells: the grid level
        CellRange mCells;   // kCells: at mLevel
    };

    struct Proxy
    {
        NCollisionInterface* mPrimitive = nullptr; // null: a free slot
        NHandle mHandle;
        uint64_t mSerial = 0;                      // place in the manager's list order
        const NTransformSource* mSource = nullptr; // the live source it is listed under
        Placement mPlace;
        uint32_t mEverywhereIndex = 0;             // kEverywhere: its place in mEverywhere
        bool mDirty = false;
    };

    // What a query tests of a proxy, kept apart from the rest (in mTests, by
    // slot) so that a query reads little memory for each proxy it meets.
    struct alignas(32) ProxyTest
    {
        float mMinX = 0.0f; // mBoxed: the X/Y box that holds every box a query may test
        float mMinY = 0.0f;
        float mMaxX = 0.0f;
        float mMaxY = 0.0f;
        uint32_t mGroups = 0;     // the group mask while enabled, else 0
        uint32_t mQueryStamp = 0; // the last query that met it
        bool mBoxed = false;      // kCells, and kEverywhere for a box too large for the grid

        void SetBox(const NCollisionBounds& box)
        {
            mMinX = box.mMin.x;
            mMinY = box.mMin.y;
            mMaxX = box.mMax.x;
            mMaxY = box.mMax.y;
        }
        bool MissesXY(const NCollisionBounds& box) const
        {
            return mMinX > box.mMax.x || box.mMin.x > mMaxX || mMinY > box.mMax.y || box.mMin.y > mMaxY;
        }
    };

    // A bucket of the grid's hash table: the proxies filed in the cells that
    // hash to it, once per cell. The first kBucketRoom are kept here, so that
    // a query reads one line of memory for a bucket, the rest in the
    // bucket's overflow list.
    static constexpr uint32_t kBucketRoom = 15;
    struct alignas(64) Bucket
    {
        uint32_t mCount = 0;
        uint32_t mSlots[kBucketRoom] = {};
    };

    // The primitives of one source, so that its announcement finds them.
    struct SourceList
    {
        const NTransformSource* mSource = nullptr; // null: a free list
        NArray<uint32_t> mSlots;
    };

    static bool CellsOf(const NCollisionBounds& box, int level, CellRange& out);
    static int64_t CellCount(const CellRange& cells);
    uint32_t BucketOf(int level, int32_t x, int32_t y) const;
    Proxy* Find(const NCollisionInterface* primitive);
    NArray<uint32_t>* FindList(const NTransformSource* source);
    void MarkDirty(uint32_t slot);
    // Makes the boxes of announced sources and changed primitives anew.
    void Refresh();
    void Refile(uint32_t slot);
    // The box that holds every X/Y box the queries can compute for it now.
    static bool WidestBox(const NCollisionInterface& primitive, const NTransformSource& source,
                          NCollisionBounds& out);
    // Where the primitive's proxy belongs now, with its box and groups in test.
    static Placement PlaceOf(const NCollisionInterface& primitive, const NTransformSource* source, ProxyTest& test);
    void File(uint32_t slot, const Placement& place);
    void Unfile(uint32_t slot);
    // Adds (removes) the proxy to (from) the cells of its placement.
    void AddToCells(uint32_t slot);
    void RemoveFromCells(uint32_t slot);
    void AddToBucket(uint32_t bucket, uint32_t slot);
    void RemoveFromBucket(uint32_t bucket, uint32_t slot);
    // Doubles the cell table and files every proxy of the cells again.
    void GrowBuckets();
    void ListUnderSource(uint32_t slot, const NTransformSource* source);
    void Take(uint32_t slot, const NCollisionBounds& box, uint32_t mask, NArray<NBroadPhaseCandidate>& out);
    // Debug builds: every primitive the filter and the exact test keep was gathered.
    void CheckGathered(const NCollisionBounds& box, uint32_t mask) const;

    std::vector<Proxy> mProxies;
    std::vector<ProxyTest> mTests; // by slot, as mProxies
    NArray<uint32_t> mFreeSlots;
    NArray<uint32_t> mDirty;                         // slots to refile before the next query
    NArray<const NTransformSource*> mChangedSources; // announced since the last query
    std::vector<SourceList> mSourceLists;
    NArray<uint32_t> mFreeLists;
    std::vector<Bucket> mBuckets;             // grid cells of every level, hashed; a power of two of them
    std::vector<NArray<uint32_t>> mOverflow;  // by bucket: its proxies past the first kBucketRoom
    uint32_t mCellEntries = 0;                // proxies in mBuckets, once per cell
    uint32_t mLevelProxies[kLevelCount] = {}; // proxies filed at each level
    NArray<uint32_t> mEverywhere;             // offered to every query
    uint64_t mNextSerial = 0;
    uint64_t mRemovals = 0;
    uint32_t mQueryStamp = 0;
};
