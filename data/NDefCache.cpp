/*
 * Answers definition requests from two maps: one remembers whether a stream source holds a name,
 * the other keeps the loaded roots. GetDefinition asks the first before the second, so a name
 * found missing costs one search and no load. The filters are not applied on that path: a caller
 * that wants them passes its id through ResolveFileId first.
 */
#include "data/NDefCache.h"

#include "core/NSingletonSlot.h"
#include "data/NStreamMgr.h"

#include <utility>

NArray<NTextFilter> gTextFilters;

namespace
{
NSingletonSlot<NDefCache> gDefCache;
} // namespace

NString ApplyTextFilters(const NString& text, bool flag0, bool flag1, bool flag2, bool flag3)
{
    NString result;
    for (NTextFilter filter : gTextFilters)
    {
        if (filter != nullptr)
            result = filter(text, flag0, flag1, flag2, flag3);
    }
    return result;
}

void ClearTextFilters()
{
    gTextFilters.Clear();
}

NDefCache& NDefCache::GetInstance()
{
    return *gDefCache.GetOrCreate([] { return new NDefCache(); });
}

void NDefCache::DestroyInstance()
{
    delete gDefCache.Exchange(nullptr);
}

bool NDefCache::HasDefinitionFile(NHashedString fileId)
{
    if (const auto* known = mExists.FindNode(fileId))
        return known->GetValue();
    const char* name = fileId.GetText();
    // An id without text counts as missing, and that answer is stored like any other.
    const bool found = name != nullptr && NStreamMgr::GetInstance()->FindSource(name, false) != -1;
    mExists.Set(fileId, found);
    return found;
}

const NDefNode& NDefCache::GetDefinition(NHashedString fileId)
{
    if (fileId == gNullNameId || fileId == gEmptyNameId || !HasDefinitionFile(fileId))
        return NDefNode::GetNull();
    if (auto* cached = mDefinitions.FindNode(fileId))
        return cached->GetValue();

    // The result of LoadFile is not looked at: a damaged file is cached with the part that could
    // be read.
    NDefNode root;
    root.LoadFile(fileId.GetText());
    NDefNode& stored = mDefinitions.FindOrInsert(fileId);
    stored = std::move(root);
    return stored;
}

NHashedString NDefCache::ResolveFileId(NHashedString fileId) const
{
    if (gTextFilters.GetCount() == 0)
        return fileId;
    return ApplyTextFilters(NString(fileId), false, false, false, false).ToHashedString();
}
