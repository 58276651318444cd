#include "render/NGlyphAliasMap.h"

namespace
{
NGlyphAliasMap* gInstance = nullptr;
NGlyphAliasMap::FamilyResolverFn gResolver = nullptr;
} // namespace

NGlyphAliasMap* NGlyphAliasMap::GetInstance()
{
    if (!gInstance)
        gInstance = new NGlyphAliasMap();
    return gInstance;
}

void NGlyphAliasMap::Clear()
{
    delete gInstance;
    gInstance = nullptr;
}

void NGlyphAliasMap::Register(NHashedString family, NHashedString usage, NGlyphSet* set)
{
    mSets.FindOrInsert(family).Set(usage, set);
}

NGlyphSet* NGlyphAliasMap::FindGlyphSet(NHashedString family, NHashedString usage) const
{
    const auto* usages = mSets.FindNode(family);
    if (!usages)
        return nullptr;
    const auto* set = usages->GetValue().FindNode(usage);
    return set ? set->GetValue() : nullptr;
}

NHashedString NGlyphAliasMap::ResolveAlias(NHashedString family) const
{
    const auto* alias = mAliases.FindNode(family);
    return alias ? alias->GetValue() : family;
}

void NGlyphAliasMap::SetFamilyResolver(FamilyResolverFn resolver)
{
    gResolver = resolver;
}

NHashedString NGlyphAliasMap::ResolveFamily(NHashedString family)
{
    if (gResolver)
        gResolver(family);
    return family;
}
