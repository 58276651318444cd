/*
 * Looks up glyph sets in two steps, family and then usage, and holds two separate ways to swap a
 * family: the alias table of the instance and one global resolver function.
 */
#include "render/NGlyphAliasMap.h"

#include "core/NSingletonSlot.h"

namespace
{
NSingletonSlot<NGlyphAliasMap> gInstance;
NGlyphAliasMap::FamilyResolverFn gResolver = nullptr;
} // namespace

NGlyphAliasMap* NGlyphAliasMap::GetInstance()
{
    return gInstance.GetOrCreate([] { return new NGlyphAliasMap(); });
}

void NGlyphAliasMap::Clear()
{
    gInstance.Destroy();
}

void NGlyphAliasMap::Register(NHashedString family, NHashedString usage, NGlyphSet* set)
{
    // The first usage of a family creates its inner map here.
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
    // Follows one step only: with a -> b and b -> c, a gives b.
    return alias ? alias->GetValue() : family;
}

void NGlyphAliasMap::SetFamilyResolver(FamilyResolverFn resolver)
{
    // Kept outside the instance, so the resolver survives Clear.
    gResolver = resolver;
}

NHashedString NGlyphAliasMap::ResolveFamily(NHashedString family)
{
    if (gResolver)
        gResolver(family);
    return family;
}
