#pragma once
// A render group: a named list of renderables drawn in sort order, so that
// renderables sharing an effect, technique, material and mesh stand
// together and the renderer switches state as rarely as possible. The group
// points at its renderables; their owners take them out before deleting
// them. Adding a renderable (Add) appends it unless it is in the list and
// marks the group for sorting; removing one takes it out and keeps the
// order of the others. Main thread only.
//
// Each renderable knows its place in the group (NRenderObjectList), so an
// addition and a removal cost the same whatever the group's size: a removal
// empties the renderable's slot, and the group closes its empty slots,
// keeping the order, once before the list is next read or sorted (or once
// they are half of it). Whoever reads the list (GetRenderables) reads it
// closed up: the same renderables in the same order as if each removal had
// closed its slot at once.

#include "core/NArray.h"
#include "core/NHashedString.h"
#include "core/NTreeMap.h"
#include "entity/NRenderObject.h"
#include "render/NRenderPathAsset.h"

class NRenderableInterface;

class NRenderGroup : public NRTTIClass<NRenderPathAsset, "NRenderGroup">, public NRenderObjectList
{
public:
    // Draw order of two list entries for a technique id: negative when a
    // comes first.
    using CompareFn = int (*)(NRenderableInterface* const* a, NRenderableInterface* const* b,
                              NHashedString techniqueId);

    explicit NRenderGroup(NHashedString nameId = gNullNameId) : mNameId(nameId) {}
    // Its renderables are told they left it.
    ~NRenderGroup() override;
    NRenderGroup(const NRenderGroup&) = delete;
    NRenderGroup& operator=(const NRenderGroup&) = delete;

    // Appends the renderable unless it is present, and marks the group for
    // sorting. A null renderable is not added: there is nothing to draw.
    void Add(NRenderableInterface* renderable);
    // Takes the object out, keeping the order of the others; nothing when it
    // is not in the group. The group is not sorted again for it.
    void Remove(NRenderObject* object) override;
    // Takes every renderable out.
    void RemoveAll();
    bool Contains(NRenderObject* object) const { return object && object->FindPlace(this); }
    // The renderables in draw order.
    const NArray<NRenderableInterface*>& GetRenderables() const;
    // Sorts when something was added since the last sort, when the technique
    // id changed, or always when the group has its own compare function.
    void Sort(NHashedString techniqueId);

    // Effect, technique binding, material, material instance, mesh, as
    // unsigned pointers; 0 when all five are equal.
    static int CompareByState(NRenderableInterface* const* a, NRenderableInterface* const* b,
                              NHashedString techniqueId);
    // CompareByState, then the renderable instances.
    static int DefaultCompare(NRenderableInterface* const* a, NRenderableInterface* const* b,
                              NHashedString techniqueId);

    bool mVisible = true;
    bool mSortable = true;      // false: drawn in insertion order
    CompareFn mSort = nullptr;  // null: DefaultCompare
    bool mResort = false;
    NHashedString mLastSortTechnique; // technique id of the last sort
    NHashedString mNameId;

private:
    // Drops the emptied slots, keeping the order, and moves the places of
    // the renderables that moved.
    void CloseHoles() const;
    // Writes every renderable's place anew, after the list was sorted.
    void Renumber() const;

    // Not owned; null where a renderable left, until the slots are closed up.
    mutable NArray<NRenderableInterface*> mRenderables;
    mutable uint32_t mHoles = 0;    // null slots in mRenderables
    mutable bool mNumbered = true;  // every renderable's place is its slot
};

// Sort functions by name, for render-path groups that name one. The engine
// registers "__VELK_Default_Alpha_Sort"; a game adds its own.
extern NTreeMap<NHashedString, NRenderGroup::CompareFn> RenderGroupCallbackMap;
