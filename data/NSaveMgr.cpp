/*
 * Keeps saved entity states per package in memory and maps save slots and saves to folders on
 * disk. The state calls work on mPackageStates, whose entry for the null name is the default
 * package and must exist at all times, since the const lookups dereference it untested. The slot
 * calls rescan the slot's folder before they answer from mSlots, so files changed on disk show up.
 * Paths are built in one chain, slot folder, save folder, file path, in which an empty result
 * stands for a refused name and is passed on. Building a folder path also creates the folder.
 */
#include "data/NSaveMgr.h"

#include "core/NSingletonSlot.h"
#include "platform/Platform.h"

#include <cstdio>
#include <cstring>

namespace
{
NSingletonSlot<NSaveMgr> gSaveMgr;

// The step that would land on kNoGuid goes to kFirstAutoGuid instead, so the counter never holds
// the value that stands for no GUID.
uint32_t NextAutoGuid(uint32_t guid)
{
    ++guid;
    return guid == NSaveMgr::kNoGuid ? NSaveMgr::kFirstAutoGuid : guid;
}

// Save and slot names become one folder each: a name that is empty, a dot
// folder or holds a separator could reach outside the "Saves" folder.
bool IsPlainFolderName(const NString& name)
{
    return !name.IsEmpty() && !(name == ".") && !(name == "..") && strchr(name.GetText(), '\\') == nullptr &&
           strchr(name.GetText(), '/') == nullptr;
}

// Orders ids by the bytes of their names, since the map walks by id value; an id without text
// sorts as an empty name.
int CompareIdTexts(const NHashedString* a, const NHashedString* b, void*)
{
    const char* textA = a->GetText();
    const char* textB = b->GetText();
    return strcmp(textA ? textA : "", textB ? textB : "");
}
} // namespace

NSaveMgr::NSaveMgr()
{
    ClearPackageStates();
}

NSaveMgr::~NSaveMgr() = default;

NSaveMgr* NSaveMgr::GetInstance()
{
    return gSaveMgr.GetOrCreate([] { return new NSaveMgr(); });
}

// The slot is emptied as the pointer is taken out, so a later GetInstance makes a new manager with
// no states. Pointers from earlier GetInstance calls are dead after this.
void NSaveMgr::DestroyInstance()
{
    delete gSaveMgr.Exchange(nullptr);
}

// The default package is put back at once, because FindDefaultPackage relies on finding it.
void NSaveMgr::ClearPackageStates()
{
    mPackageStates.Clear();
    mPackageStates.FindOrInsert(gNullNameId);
}

void NSaveMgr::RetainEntityStates(const NArray<uint32_t>& guids, NHashedString package)
{
    NPackageState* state = FindPackage(package);
    if (state == nullptr)
        return;
    // The keys are collected first and erased afterwards: erasing the node the walk stands on
    // would leave it no valid Successor to go to. An empty guids list drops all states of the
    // package.
    NArray<uint32_t> dropped;
    for (auto* node = state->mEntityStates.GetFirst(); node != nullptr; node = node->Successor())
    {
        if (!guids.Contains(node->GetKey()))
            dropped.Add(node->GetKey());
    }
    for (uint32_t guid : dropped)
        state->mEntityStates.Erase(guid);
}

void NSaveMgr::RetainComponentStates(uint32_t guid, const NArray<NHashedString>& names, NHashedString package)
{
    NPackageState* state = FindPackage(package);
    if (state == nullptr)
        return;
    auto* entry = state->mEntityStates.FindNode(guid);
    if (entry == nullptr)
        return;
    NArray<NDefNode>& children = entry->GetValue().mNode.GetChildren();
    uint32_t i = 0;
    // The index stays put after a removal, because another child not yet tested then stands at i.
    // The state's texts are not touched.
    while (i < children.GetCount())
    {
        if (names.Contains(children[i].GetName()))
            ++i;
        else
            children.RemoveAt(i);
    }
}

// Unlike ClearPackageStates, this keeps the packages and their mNextAutoGuid counters, so
// numbering goes on where it was.
void NSaveMgr::FreePackageStates()
{
    for (auto* node = mPackageStates.GetFirst(); node != nullptr; node = node->Successor())
        node->GetValue().mEntityStates.Clear();
}

// Appends to out without emptying it, and the sort then covers the whole array, including what the
// caller already had in it.
void NSaveMgr::GetSlotIds(NArray<NHashedString>& out)
{
    InitSlots();
    for (auto* node = mSlots.GetFirst(); node != nullptr; node = node->Successor())
        out.Add(node->GetKey());
    QuickSort(out.GetItems(), out.GetCount(), &CompareIdTexts, nullptr);
}

void NSaveMgr::GetSaveIds(NHashedString slot, NArray<NHashedString>& out)
{
    RescanSlot(slot);
    out = mSlots.Find(slot);
}

NHashedString NSaveMgr::FindOrAddSaveId(NHashedString slot, NHashedString save)
{
    RescanSlot(slot);
    // A name that cannot be a folder is not listed; paths built from it stay
    // empty, so every file operation on it fails.
    auto* node = mSlots.FindNode(slot);
    // The id is added in memory only. Unless its packages.nsd has been written by the next
    // RescanSlot, that scan drops it again.
    if (node != nullptr && !node->GetValue().Contains(save) && !GetSaveFolder(slot, save, false).IsEmpty())
        node->GetValue().Add(save);
    return save;
}

bool NSaveMgr::HasSave(NHashedString slot, NHashedString save)
{
    RescanSlot(slot);
    return mSlots.Find(slot).Contains(save);
}

void NSaveMgr::DeleteSlotSaves(NHashedString slot)
{
    RescanSlot(slot);
    // A copy, so the walk holds even if the list in mSlots changes while saves are being deleted.
    const NSaveSlotList saves = mSlots.Find(slot);
    for (NHashedString save : saves)
        DeleteSave(slot, save);
}

// The null slot maps to "temp", other names to their lower-case text: "Slot1" gives "Saves\slot1\"
// under the user data folder. An empty string means the name cannot be a folder or there is no
// user data path.
NString NSaveMgr::GetSlotFolder(NHashedString slot)
{
    const NString saves = BuildUserDataPath("Saves\\");
    const NString name = slot == gNullNameId ? NString("temp") : NString(slot).ToLower();
    if (saves.IsEmpty() || !IsPlainFolderName(name))
        return NString();
    NString folder = saves + name + "\\";
    PlatformMakeDirectory(folder.GetText());
    return folder;
}

// With slot "slot1", save "Quick" and backup set, the result ends in "Saves\slot1\quick\backup\".
// The null save stands for the slot folder itself. Parents are made before children, since each
// step creates one level.
NString NSaveMgr::GetSaveFolder(NHashedString slot, NHashedString save, bool backup)
{
    NString folder = GetSlotFolder(slot);
    if (folder.IsEmpty())
        return folder;
    if (save != gNullNameId)
    {
        const NString name = NString(save).ToLower();
        if (!IsPlainFolderName(name))
            return NString();
        folder += name + "\\";
        PlatformMakeDirectory(folder.GetText());
    }
    if (backup)
    {
        folder += "backup\\";
        PlatformMakeDirectory(folder.GetText());
    }
    return folder;
}

// An empty outPath is the only sign of failure, so callers must test its first byte before using
// it.
void NSaveMgr::GetPackageStatePath(char (&outPath)[kMaxPathBytes], NHashedString slot, NHashedString save, bool backup)
{
    outPath[0] = '\0';
    const NString folder = GetSaveFolder(slot, save, backup);
    if (folder.IsEmpty())
        return;
    const int written = snprintf(outPath, kMaxPathBytes, "%spackages.nsd", folder.GetText());
    // snprintf returns the length the full path would have had. A value equal to the buffer size
    // already means the last character was cut to fit the NUL, and a shortened path would name
    // another file.
    if (written < 0 || written >= kMaxPathBytes)
        outPath[0] = '\0'; // longer than 259 characters: refused
}

void NSaveMgr::InitSlots()
{
    if (mSlots.GetCount() != 0)
        return;
    for (const NHashedString name :
         {FixedName<"slot1">(), FixedName<"slot2">(), FixedName<"slot3">(), FixedName<"etc">()})
        mSlots.Set(name, NSaveSlotList());
    // Called for its side effect: it creates the folder of each slot, and the returned path is not
    // needed.
    for (auto* node = mSlots.GetFirst(); node != nullptr; node = node->Successor())
        GetSlotFolder(node->GetKey());
}

// Rebuilds the slot's list from disk: a folder counts as a save only when it holds a packages.nsd,
// so an empty save folder is not listed.
void NSaveMgr::RescanSlot(NHashedString slot)
{
    const NString folder = GetSlotFolder(slot);
    if (folder.IsEmpty())
    {
        // Not a slot that can have a folder: nothing to list, nothing added.
        if (auto* node = mSlots.FindNode(slot))
            node->GetValue().RemoveAll();
        return;
    }
    // The reference is held through the loop below, so nothing called there may insert into or
    // erase from mSlots; GetPackageStatePath only works with folders.
    NSaveSlotList& list = mSlots.FindOrInsert(slot);
    list.RemoveAll();
    NArray<NString> folders;
    ListDirectory(folder.GetText(), "*", folders, false, "");
    for (const NString& name : folders)
    {
        const NHashedString save = NHashedString::FromText(name.GetText());
        char path[kMaxPathBytes];
        GetPackageStatePath(path, slot, save, false);
        if (path[0] != '\0' && FileExists(path))
            list.Add(save);
    }
}

bool NSaveMgr::HasEntityState(uint32_t guid) const
{
    return FindDefaultPackage()->mEntityStates.Contains(guid);
}

// found tells a stored state that is empty from one that is missing, as both read the same. The
// reference points into the store and must not be kept beyond the erasing of that state.
const NEntitySaveState& NSaveMgr::GetEntityState(uint32_t guid, bool* found) const
{
    const auto* node = FindDefaultPackage()->mEntityStates.FindNode(guid);
    if (found != nullptr)
        *found = node != nullptr;
    return node != nullptr ? node->GetValue() : NEntitySaveState::GetEmpty();
}

// Drops the state alone; unlike ReleaseGuid it leaves the counter where it is.
void NSaveMgr::RemoveEntityState(uint32_t guid)
{
    GetDefaultPackage().mEntityStates.Erase(guid);
}

uint32_t NSaveMgr::AllocateGuid()
{
    NPackageState& package = GetDefaultPackage();
    // A counter read from a damaged file may lie outside the automatic range.
    if (package.mNextAutoGuid < kFirstAutoGuid || package.mNextAutoGuid == kNoGuid)
        package.mNextAutoGuid = kFirstAutoGuid;
    // GUIDs with a stored state are stepped over. With the counter at 5000 and states under 5000
    // and 5001, supposing these are automatic GUIDs, 5002 is handed out and the counter moves to
    // 5003.
    while (package.mEntityStates.Contains(package.mNextAutoGuid))
        package.mNextAutoGuid = NextAutoGuid(package.mNextAutoGuid);
    const uint32_t guid = package.mNextAutoGuid;
    package.mNextAutoGuid = NextAutoGuid(guid);
    return guid;
}

void NSaveMgr::ReleaseGuid(uint32_t guid)
{
    NPackageState& package = GetDefaultPackage();
    package.mEntityStates.Erase(guid);
    // Only automatic GUIDs go back to the counter: handing out an explicit
    // one, or "no GUID", would give two entities one identity.
    if (guid >= kFirstAutoGuid && guid != kNoGuid)
        package.mNextAutoGuid = guid;
}

NPackageState& NSaveMgr::GetDefaultPackage()
{
    return mPackageStates.FindOrInsert(gNullNameId);
}

void NSaveMgr::SetProgramChangeLists(int32_t engine, int32_t project)
{
    mProgramEngineChangeList = engine;
    mProgramProjectChangeList = project;
}

// Gives null for an unknown package instead of inserting it, so the Retain calls do not create
// packages. The pointer leads into the map and ends with ClearPackageStates.
NPackageState* NSaveMgr::FindPackage(NHashedString package)
{
    auto* node = mPackageStates.FindNode(package);
    return node != nullptr ? &node->GetValue() : nullptr;
}

const NPackageState* NSaveMgr::FindDefaultPackage() const
{
    // The default package is made with the store and after every clear.
    return &mPackageStates.FindNode(gNullNameId)->GetValue();
}
