#pragma once
// A render object as the entity layer sees it: something with a visible flag
// that the render groups obey, deleted through its virtual destructor once it
// is out of every group. The renderer's renderables derive from it.
//
// The lists that hold render objects (the renderer's render groups, an
// NRenderObjectList each) write into every member where it stands in them,
// so taking an object out of a list, or out of all, needs no search through
// any list, and a list that goes tells its members they left it. An object
// deleted while a list still holds it leaves that list first. Main thread
// only.

#include "core/NArray.h"

#include <cstdint>

class NRenderObject;

// A list of render objects whose members know their places in it.
class NRenderObjectList
{
public:
    // Takes the object out, keeping the order of the others; nothing when
    // the list does not hold it.
    virtual void Remove(NRenderObject* object) = 0;

protected:
    ~NRenderObjectList() = default;
};

class NRenderObject
{
public:
    // Where an object stands in one list that holds it.
    struct ListPlace
    {
        NRenderObjectList* mList = nullptr;
        uint32_t mIndex = 0; // the list's own numbering
    };

    NRenderObject() = default;
    NRenderObject(const NRenderObject&) = delete;
    NRenderObject& operator=(const NRenderObject&) = delete;
    virtual ~NRenderObject();

    bool IsVisible() const { return mVisible != 0; }
    void SetVisible(bool visible) { mVisible = visible ? 1 : 0; }

    // Takes an object out of every render group that holds it; nothing for null.
    static void RemoveFromAllRenderGroups(NRenderObject* object);

    // The lists' bookkeeping: the place in list, or null when list does not
    // hold the object; a new place; forgetting the place in list.
    ListPlace* FindPlace(const NRenderObjectList* list);
    void AddPlace(NRenderObjectList* list, uint32_t index);
    void RemovePlace(const NRenderObjectList* list);

private:
    uint8_t mVisible = 1;          // non-zero: drawn by the groups it is in
    // One place per list holding the object: most are in one list at most,
    // whose place is kept in the object itself.
    ListPlace mFirstPlace;         // mList null: in no list
    NArray<ListPlace> mMorePlaces;
};
