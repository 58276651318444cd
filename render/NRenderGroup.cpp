/*
 * Takes a renderable out of a list without searching the list: the slot is emptied and counted in
 * mHoles, and CloseHoles packs the list before it is read or sorted. The slots in mRenderables and
 * the index held in each renderable's place have to agree. Sort breaks that agreement and clears
 * mNumbered; the next Remove restores it through Renumber before it uses an index. Sorting
 * compares the state keys of two renderables, or calls the group's own function.
 */
#include "render/NRenderGroup.h"

#include "render/NEffect.h"
#include "render/NMaterial.h"
#include "render/NRenderable.h"

#include <cstdint>

NTreeMap<NHashedString, NRenderGroup::CompareFn> RenderGroupCallbackMap;

NRenderGroup::~NRenderGroup()
{
    RemoveAll();
}

void NRenderGroup::Add(NRenderableInterface* renderable)
{
    if (renderable == nullptr)
        return;
    if (renderable->FindPlace(this) == nullptr)
    {
        // The place is written before the append because the count, empty slots included, is the
        // index the new entry gets: with 3 slots it is 3.
        renderable->AddPlace(this, mRenderables.GetCount());
        mRenderables.Add(renderable);
    }
    mResort = true;
}

void NRenderGroup::Remove(NRenderObject* object)
{
    const NRenderObject::ListPlace* place = object != nullptr ? object->FindPlace(this) : nullptr;
    if (place == nullptr)
        return;
    // A sort moved the renderables without telling them.
    if (!mNumbered)
    {
        Renumber();
        place = object->FindPlace(this);
    }
    // The slot is emptied before RemovePlace, since place points at the record that call takes
    // away.
    mRenderables[place->mIndex] = nullptr;
    object->RemovePlace(this);
    // Of 10 slots the fifth empty one changes nothing (10 > 10 is false), and the sixth closes the
    // list up.
    ++mHoles;
    // Closing the holes once they are half the list keeps the cost per
    // removal the same, and the list's length bounded in a group nothing reads.
    if (mHoles * 2 > mRenderables.GetCount())
        CloseHoles();
}

void NRenderGroup::RemoveAll()
{
    for (NRenderableInterface* renderable : mRenderables)
    {
        if (renderable != nullptr)
            renderable->RemovePlace(this);
    }
    mRenderables.RemoveAll();
    mHoles = 0;
    mNumbered = true;
}

const NArray<NRenderableInterface*>& NRenderGroup::GetRenderables() const
{
    CloseHoles();
    return mRenderables;
}

void NRenderGroup::CloseHoles() const
{
    if (mHoles == 0)
        return;
    // kept is the next slot to fill and never passes i, so no unread entry is overwritten: [A,
    // null, B, null, C] moves B from 2 to 1 and C from 4 to 2, and ends with 3 slots.
    uint32_t kept = 0;
    for (uint32_t i = 0; i < mRenderables.GetCount(); ++i)
    {
        NRenderableInterface* renderable = mRenderables[i];
        if (renderable == nullptr)
            continue;
        if (kept != i)
        {
            mRenderables[kept] = renderable;
            if (mNumbered)
                renderable->FindPlace(this)->mIndex = kept;
        }
        ++kept;
    }
    mRenderables.SetCount(kept);
    mHoles = 0;
}

void NRenderGroup::Renumber() const
{
    for (uint32_t i = 0; i < mRenderables.GetCount(); ++i)
    {
        if (NRenderableInterface* renderable = mRenderables[i])
            renderable->FindPlace(this)->mIndex = i;
    }
    mNumbered = true;
}

namespace
{
struct SortContext
{
    NRenderGroup::CompareFn compare;
    NHashedString techniqueId;
};

int CompareEntries(NRenderableInterface* const* a, NRenderableInterface* const* b, void* user)
{
    const auto* context = static_cast<const SortContext*>(user);
    return context->compare(a, b, context->techniqueId);
}

// -1, 0 or 1 as unsigned pointer values.
int ComparePointers(const void* a, const void* b)
{
    // Compared as integers because C++ leaves the order of unrelated pointers unspecified, and not
    // subtracted because a difference may not fit an int.
    const auto x = reinterpret_cast<uintptr_t>(a);
    const auto y = reinterpret_cast<uintptr_t>(b);
    return x < y ? -1 : (x > y ? 1 : 0);
}

// The state keys of a renderable, in the order they are compared.
void StateKeys(NRenderableInterface* renderable, NHashedString techniqueId, const void* keys[5])
{
    // Without a material the first four keys are null, which compares lowest, so such renderables
    // come before those that have an effect.
    NMaterialInterface* material = renderable->GetMaterial();
    NTechniqueBinding* binding = material ? material->GetTechnique(techniqueId) : nullptr;
    keys[0] = binding ? binding->mEffect : nullptr;
    keys[1] = binding;
    keys[2] = material ? material->AsMaterial() : nullptr;
    keys[3] = material ? material->GetMaterialInstance() : nullptr;
    keys[4] = renderable->GetMesh();
}
} // namespace

void NRenderGroup::Sort(NHashedString techniqueId)
{
    CloseHoles();
    if (!mSortable || mRenderables.GetCount() == 0 || (!mResort && techniqueId == mLastSortTechnique))
        return;
    mLastSortTechnique = techniqueId;
    SortContext context{mSort, techniqueId};
    // Leaving mResort set also means that a group whose own function is taken away is sorted once
    // more, with DefaultCompare.
    if (mSort)
    {
        // Sorted again every time it is drawn.
        mResort = true;
    }
    else
    {
        mResort = false;
        context.compare = &DefaultCompare;
    }
    QuickSort(mRenderables.GetItems(), mRenderables.GetCount(), &CompareEntries, &context);
    // The places are written anew at the next removal: a group sorted every
    // frame pays for that only in a frame something leaves it.
    mNumbered = false;
}

int NRenderGroup::CompareByState(NRenderableInterface* const* a, NRenderableInterface* const* b,
                                 NHashedString techniqueId)
{
    const void* left[5];
    const void* right[5];
    StateKeys(*a, techniqueId, left);
    StateKeys(*b, techniqueId, right);
    for (int i = 0; i < 5; ++i)
    {
        if (const int order = ComparePointers(left[i], right[i]))
            return order;
    }
    return 0;
}

int NRenderGroup::DefaultCompare(NRenderableInterface* const* a, NRenderableInterface* const* b,
                                 NHashedString techniqueId)
{
    if (const int order = CompareByState(a, b, techniqueId))
        return order;
    // Gives renderables of equal state a definite order, which a quicksort by itself does not
    // promise.
    return ComparePointers((*a)->AsInstance(), (*b)->AsInstance());
}
