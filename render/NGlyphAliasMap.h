#pragma once
// The glyph-set registry: which glyph set draws an image of a glyph-set
// family ("xbox", "ps", "gen", "ui") for a usage ("xbox_hud", "ps_menu", ...),
// and which family stands in for another (the [Input] "GlyphSet" setting
// makes every controller family draw from the one chosen). Fonts resolve the
// images in their text through it when they draw.
//
// Ownership: one registry, made empty on first use and deleted at the engine
// teardown (Clear); it points at glyph sets, which their creators own.
// Main thread only.

#include "core/NHashedString.h"
#include "core/NTreeMap.h"

class NGlyphSet;

class NGlyphAliasMap
{
public:
    // Replaces a family by the family of the active input device; installed
    // by the program, which owns the input handler.
    using FamilyResolverFn = void (*)(NHashedString& family);

    static NGlyphAliasMap* GetInstance();
    // Deletes the registry; a later use makes a fresh, empty one.
    static void Clear();

    // Registers set under (family, usage), replacing an earlier entry.
    void Register(NHashedString family, NHashedString usage, NGlyphSet* set);
    // The registered set, or null.
    NGlyphSet* FindGlyphSet(NHashedString family, NHashedString usage) const;
    // The family's alias when it has one, else the family.
    NHashedString ResolveAlias(NHashedString family) const;
    void SetAlias(NHashedString family, NHashedString alias) { mAliases.Set(family, alias); }
    void RemoveAlias(NHashedString family) { mAliases.Erase(family); }
    const NTreeMap<NHashedString, NTreeMap<NHashedString, NGlyphSet*>>& GetSets() const { return mSets; }

    static void SetFamilyResolver(FamilyResolverFn resolver);
    // The family as the input device resolves it (unchanged without a resolver).
    static NHashedString ResolveFamily(NHashedString family);

private:
    NGlyphAliasMap() = default;

    NTreeMap<NHashedString, NTreeMap<NHashedString, NGlyphSet*>> mSets; // family -> usage -> set
    NTreeMap<NHashedString, NHashedString> mAliases;                    // family -> family
};
