#pragma once
// A render group: a named list of renderables drawn in sort order, so that
// renderables sharing an effect, technique, material and mesh stand
// together and the renderer switches state as rarely as possible. The group
// points at its renderables; their owners take them out before deleting
// them. Adding a renderable (Add) appends it unless it is in the list and
// marks the group for sorting. Main thread only.

#include "core/NArray.h"
#include "core/NHashedString.h"
#include "core/NTreeMap.h"
#include "render/NRenderPathAsset.h"

class NRenderableInterface;

class NRenderGroup : public NRTTIClass<NRenderPathAsset, "NRenderGroup">
{
public:
    // Draw order of two list entries for a technique id: negative when a
    // comes first.
    using CompareFn = int (*)(NRenderableInterface* const* a, NRenderableInterface* const* b,
                              NHashedString techniqueId);

    explicit NRenderGroup(NHashedString nameId = gNullNameId) : mNameId(nameId) {}

    // Appends the renderable unless it is present, and marks the group for sorting.
    void Add(NRenderableInterface* renderable);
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
    NArray<NRenderableInterface*> mRenderables; // not owned
    NHashedString mNameId;
};

// Sort functions by name, for render-path groups that name one. The engine
// registers "__VELK_Default_Alpha_Sort"; a game adds its own.
extern NTreeMap<NHashedString, NRenderGroup::CompareFn> RenderGroupCallbackMap;
