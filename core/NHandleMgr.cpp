/*
 * Resolves handle numbers through a two-level table: the upper bits pick a page, the low eight
 * bits a slot in it. Registration, claiming and release change the table through SetObject and
 * EraseObject, which create and free pages and keep each page's live count. Two mirrored maps hold
 * the reservations, GUID to number and back, so entries are added and erased in pairs.
 */
#include "core/NHandleMgr.h"

#include "core/NRTTIBase.h"
#include "core/NSingletonSlot.h"

namespace
{

// Static initialisers create the registry, so it is constant-initialised.
constinit NSingletonSlot<NHandleMgr> sInstance;
// Never reset: numbers are not reused, except a reserved one when claimed.
uint32_t sNextHandle = 1;

} // namespace

NHandleMgr* NHandleMgr::GetInstance()
{
    return sInstance.GetOrCreate([] { return new NHandleMgr(); });
}

void NHandleMgr::DestroyInstance()
{
    sInstance.Destroy();
}

NHandleMgr* NHandleMgr::FindInstance()
{
    return sInstance.Get();
}

NHandle NHandleMgr::Register(NRTTIBase* object)
{
    const uint32_t number = sNextHandle++;
    SetObject(number, object);
    return NHandle(number);
}

void NHandleMgr::Unregister(NHandle handle)
{
    EraseObject(handle.GetNumber());
}

NRTTIBase* NHandleMgr::GetObject(uint32_t number) const
{
    // Number 300 falls in page 1, slot 44. A number beyond the last page, or in a freed one, gives
    // null.
    const uint32_t page = number >> Page::kBits;
    const Page* found = page < mPages.GetCount() ? mPages[page] : nullptr;
    return found != nullptr ? found->mObjects[number & ((1u << Page::kBits) - 1)] : nullptr;
}

NHandle NHandleMgr::ReserveHandle(uint32_t guid, uint32_t number)
{
    if (mReservedByGuid.Contains(guid))
    {
        return NHandle();
    }
    if (number == 0)
    {
        number = sNextHandle++;
    }
    mReservedByGuid.Set(guid, number);
    mGuidByReserved.Set(number, guid);
    return NHandle(number);
}

void NHandleMgr::ClaimReservedHandle(NRTTIBase* object, uint32_t guid)
{
    const auto* node = mReservedByGuid.FindNode(guid);
    if (object == nullptr || node == nullptr)
    {
        return;
    }
    // Copied out first, since the erase below removes the entry it is read from.
    const uint32_t reserved = node->GetValue();
    mReservedByGuid.Erase(guid);
    mGuidByReserved.Erase(reserved);
    // The old number must go while mHandle still holds it; otherwise its entry would stay behind
    // and keep resolving to this object.
    Unregister(object->mHandle);
    object->mHandle = NHandle(reserved);
    SetObject(reserved, object);
}

uint32_t NHandleMgr::GetReservedGuid(uint32_t number) const
{
    const auto* node = mGuidByReserved.FindNode(number);
    return node != nullptr ? node->GetValue() : kNoGuid;
}

NHandle NHandleMgr::GetHandleForGuid(uint32_t guid)
{
    const auto* node = mReservedByGuid.FindNode(guid);
    // The reservation stays until it is claimed, so repeated calls for one GUID give the same
    // number.
    return node != nullptr ? NHandle(node->GetValue()) : ReserveHandle(guid, 0);
}

void NHandleMgr::Release(NRTTIBase* object)
{
    // A respawned entity may have claimed this number while its predecessor
    // still lived; the predecessor's destruction must not drop the newcomer.
    const uint32_t number = object->mHandle.GetNumber();
    if (GetObject(number) == object)
    {
        EraseObject(number);
    }
}

NHandleMgr::~NHandleMgr()
{
    for (Page* page : mPages)
        delete page;
}

void NHandleMgr::SetObject(uint32_t number, NRTTIBase* object)
{
    const uint32_t index = number >> Page::kBits;
    if (index >= mPages.GetCount())
        mPages.SetCount(index + 1);
    Page*& page = mPages[index];
    if (page == nullptr)
        page = new Page();
    NRTTIBase*& entry = page->mObjects[number & ((1u << Page::kBits) - 1)];
    // Only filling an empty slot counts. A claim that replaces a living predecessor leaves mLive
    // as it is, matching the single erase that follows later.
    if (entry == nullptr)
        ++page->mLive;
    entry = object;
}

void NHandleMgr::EraseObject(uint32_t number)
{
    const uint32_t index = number >> Page::kBits;
    Page* page = index < mPages.GetCount() ? mPages[index] : nullptr;
    if (page == nullptr)
        return;
    NRTTIBase*& entry = page->mObjects[number & ((1u << Page::kBits) - 1)];
    // Erasing an empty slot must not lower mLive, or the page would be deleted while other objects
    // still stand in it.
    if (entry == nullptr)
        return;
    entry = nullptr;
    if (--page->mLive == 0)
    {
        delete page;
        mPages[index] = nullptr;
    }
}
