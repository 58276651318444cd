/*
 * Keeps an object's own record of the lists that hold it, the first place inline and others in an
 * array. The array is used only while the inline place is taken, so an empty mFirstPlace means the
 * object is in no list.
 */
#include "entity/NRenderObject.h"

NRenderObject::~NRenderObject()
{
    RemoveFromAllRenderGroups(this);
}

// Relies on each list's Remove calling RemovePlace, which refills mFirstPlace from the array;
// otherwise the loop would not end.
void NRenderObject::RemoveFromAllRenderGroups(NRenderObject* object)
{
    if (object == nullptr)
        return;
    // Each removal forgets its place.
    while (object->mFirstPlace.mList != nullptr)
        object->mFirstPlace.mList->Remove(object);
}

NRenderObject::ListPlace* NRenderObject::FindPlace(const NRenderObjectList* list)
{
    // A null list would match an empty first place, hence the second test.
    if (mFirstPlace.mList == list)
        return list != nullptr ? &mFirstPlace : nullptr;
    for (ListPlace& place : mMorePlaces)
    {
        if (place.mList == list)
            return &place;
    }
    return nullptr;
}

void NRenderObject::AddPlace(NRenderObjectList* list, uint32_t index)
{
    ListPlace place;
    place.mList = list;
    place.mIndex = index;
    if (mFirstPlace.mList == nullptr)
        mFirstPlace = place;
    else
        mMorePlaces.Add(place);
}

void NRenderObject::RemovePlace(const NRenderObjectList* list)
{
    if (list == nullptr)
        return;
    if (mFirstPlace.mList == list)
    {
        // The last of the others takes the first place.
        const uint32_t more = mMorePlaces.GetCount();
        // Places A, B, C become C, B when A is removed.
        mFirstPlace = more > 0 ? mMorePlaces[more - 1] : ListPlace();
        if (more > 0)
            mMorePlaces.RemoveAt(more - 1);
        return;
    }
    for (uint32_t i = 0; i < mMorePlaces.GetCount(); ++i)
    {
        if (mMorePlaces[i].mList == list)
        {
            mMorePlaces.RemoveAt(i);
            return;
        }
    }
}
