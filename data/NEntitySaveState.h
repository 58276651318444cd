#pragma once
// The saved state of one entity: a node named "KVPs" whose children are the
// states of its components, each named by the component's short name, and a
// list of texts the entity framework carries with the state. The save store
// keeps one per GUID; states are plain values and copies are deep.

#include "core/NArray.h"
#include "core/NString.h"
#include "data/NDefNode.h"

struct NEntitySaveState
{
    // An empty node named "KVPs" and no texts.
    NEntitySaveState();

    // The one shared empty state, made at first use and kept until exit;
    // callers only read it.
    static const NEntitySaveState& GetEmpty();

    // No attributes, no children and no texts: such a state is never written.
    bool IsEmpty() const;
    // Whether the node holds anything (the has-node flag of a save record).
    bool HasNodeContent() const;

    NDefNode mNode;         // "KVPs": one child per saved component
    NArray<NString> mTexts; // kept with the state; no meaning to the store
};
