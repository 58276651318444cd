#pragma once
// The definition cache: turns the name id of a definition file
// ("CapsuleToy.ndd") into the root node loaded from it. Each file is searched
// for once and loaded once per run, then kept until the engine teardown, so
// spawning the same entity again reads no file. Names that no stream source
// holds are remembered as missing (no source is added after start-up).
//
// The text filters let the application map a definition file name to another
// before it is looked up: gTextFilters is filled by the application's preinit
// (GameTextHook) and emptied by ClearTextFilters.
//
// Ownership: GetInstance creates the one cache on first use; the engine
// teardown deletes it with DestroyInstance, and every node with it. Nodes
// handed out belong to the cache and stay at their address; a change a caller
// made to one would be seen by every later request, so they are handed out
// read-only.
//
// Threads: main thread only; no lock.

#include "core/NArray.h"
#include "core/NHashedString.h"
#include "core/NString.h"
#include "core/NTreeMap.h"
#include "data/NDefNode.h"

// A text filter: returns the text to use in place of text. The four flags are
// passed through from ApplyTextFilters.
using NTextFilter = NString (*)(const NString& text, bool flag0, bool flag1, bool flag2, bool flag3);

// Registered filters, in order; null entries are skipped.
extern NArray<NTextFilter> gTextFilters;

// The output of the last non-null filter, each one given the input text; the
// empty text when no filter ran.
NString ApplyTextFilters(const NString& text, bool flag0, bool flag1, bool flag2, bool flag3);

// Empties gTextFilters and frees its storage.
void ClearTextFilters();

class NDefCache
{
public:
    NDefCache() = default;
    NDefCache(const NDefCache&) = delete;
    NDefCache& operator=(const NDefCache&) = delete;

    static NDefCache& GetInstance();
    // Teardown and tests: deletes the cache with every loaded node.
    static void DestroyInstance();

    // Whether some stream source holds the file; searched once per id.
    bool HasDefinitionFile(NHashedString fileId);
    // The root node of the file, loaded at the first request; the shared null
    // node for the null name, the empty name and files no source holds.
    const NDefNode& GetDefinition(NHashedString fileId);
    // The id to use for a definition file name after the text filters: fileId
    // itself when none is registered.
    NHashedString ResolveFileId(NHashedString fileId) const;

private:
    NTreeMap<NHashedString, bool> mExists;          // an entry per id ever asked about
    NTreeMap<NHashedString, NDefNode> mDefinitions; // root nodes, never evicted
};
