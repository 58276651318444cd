#pragma once
// The collision manager's broad phase: which primitives a query needs to look
// at. Every primitive of the manager has a proxy here. Primitives whose
// transform source announces its changes (NTransformSource::AnnouncesChanges,
// the spatial component) are filed in a uniform grid over X and Y by a box that
// holds every box the queries' own X/Y test can compute for them; the others,
// and those too large for a few cells, are offered to every query. A query
// asks for the primitives whose boxes may meet its box and gets them in the
// manager's list order, so it meets candidates in the order it would have met
// them walking the whole list, and every candidate the exact test would keep
// is among them; a filed primitive whose box misses the query's is left out,
// as the exact test would skip it.
//
// A proxy's box is made anew before a query when its source announced a
// change or the primitive itself changed what its box is made of (offset,
// size, source, the skin margin). The facing of an owner may mirror the
// offset along X at any time; the box holds both sides.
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
    // The primitive's box may have changed: its offset, size or source.
    void MarkChanged(const NCollisionInterface* primitive);
    // Every box may have changed (the skin margin did).
    void MarkAllChanged();
    // A transform source announced a change (see NTransformSource), or is
    // going away.
    void NoteSourceChanged(const NTransformSource* source);
    void ForgetSource(const NTransformSource* source);

    // Replaces out with the primitives that may meet box in X and Y, in the
    // manager's list order; false (out empty) when the box is too large or
    // not finite, and the query should walk the whole list instead.
    bool Gather(const NCollisionBounds& box, NArray<NBroadPhaseCandidate>& out);
    // Removals since the manager was made: a query whose callbacks removed a
    // primitive checks its remaining candidates' handles.
    uint64_t GetRemovalCount() const { return mRemovals; }

private:
    enum class Filing : uint8_t
    {
        kNowhere,    // no transform source: no query considers it
        kCells,      // in the grid cells of mCells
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

    struct Proxy
    {
        NCollisionInterface* mPrimitive = nullptr; // null: a free slot
        NHandle mHandle;
        uint64_t mSerial = 0;                      // place in the manager's list order
        const NTransformSource* mSource = nullptr; // the live source it is listed under
        CellRange mCells;
        NCollisionBounds mBox;                     // kCells: holds every box a query may test
        Filing mFiling = Filing::kNowhere;
        bool mDirty = false;
        uint32_t mQueryStamp = 0; // the last query that took it
    };

    // The primitives of one source, so that its announcement finds them.
    struct SourceList
    {
        const NTransformSource* mSource = nullptr; // null: a free list
        NArray<uint32_t> mSlots;
    };

    static bool CellsOf(const NCollisionBounds& box, CellRange& out);
    static int64_t CellCount(const CellRange& cells);
    static uint32_t BucketOf(int32_t x, int32_t y);
    Proxy* Find(const NCollisionInterface* primitive);
    NArray<uint32_t>* FindList(const NTransformSource* source);
    void MarkDirty(uint32_t slot);
    // Makes the boxes of announced sources and changed primitives anew.
    void Refresh();
    void Refile(uint32_t slot);
    // The box that holds every X/Y box the queries can compute for it now.
    static bool WidestBox(const NCollisionInterface& primitive, const NTransformSource& source,
                          NCollisionBounds& out);
    void File(uint32_t slot, Filing filing, const CellRange& cells, const NCollisionBounds& box);
    void Unfile(uint32_t slot);
    void ListUnderSource(uint32_t slot, const NTransformSource* source);
    void Take(uint32_t slot, const NCollisionBounds& box, NArray<NBroadPhaseCandidate>& out);
    // Debug builds: every primitive the exact test keeps was gathered.
    void CheckGathered(const NCollisionBounds& box) const;

    std::vector<Proxy> mProxies;
    NArray<uint32_t> mFreeSlots;
    NArray<uint32_t> mDirty;                         // slots to refile before the next query
    NArray<const NTransformSource*> mChangedSources; // announced since the last query
    std::vector<SourceList> mSourceLists;
    NArray<uint32_t> mFreeLists;
    std::vector<NArray<uint32_t>> mBuckets; // grid cells, hashed
    NArray<uint32_t> mEverywhere;           // offered to every query
    uint64_t mNextSerial = 0;
    uint64_t mRemovals = 0;
    uint32_t mQueryStamp = 0;
};
