#pragma once
// A component built from a definition block. Besides its own settings, a
// block may hold "Event" children, each with a "Name" and a list of entries;
// Load keeps those lists by event name, and FireEvent hands the entries of a
// named event, in the order they were loaded, to HandleEventNode.
//
// Several "Event" children of one name, in one block or in several blocks
// loaded into the same component, add their entries to the same list; nothing
// is removed while the component lives.

#include "core/NArray.h"
#include "core/NHandle.h"
#include "core/NString.h"
#include "core/NTreeMap.h"
#include "data/NDefNode.h"
#include "entity/NComponent.h"

class NDefinedComponent : public NRTTIClass<NComponent, "NDefinedComponent">
{
public:
    // Runs one entry of an event list with the acting and the other entity;
    // true when the entry was handled. The base runs "Action" and "Query"
    // entries (entity/ScriptEvents.h); overrides give further entry kinds a
    // meaning and hand every entry to the base first.
    virtual bool HandleEventNode(const NDefNode& entry, NHandle self, NHandle other);
    // Reads the block's "Event" children; every override calls it first. The
    // string list and fromSave belong to the saved-state form of the call.
    virtual void Load(const NDefNode& block, NArray<NString>& strings, bool fromSave);

    // Runs the event's entries when the component has any for the name.
    void FireEvent(NHashedString eventName, NHandle self, NHandle other);
    // Hands each child of list, in order, to HandleEventNode.
    void RunActions(const NDefNode& list, NHandle self, NHandle other);

    // The entries of an event, or the shared null node when there are none.
    const NDefNode& GetEventEntries(NHashedString eventName) const;
    const NTreeMap<NHashedString, NDefNode>& GetEvents() const { return mEvents; }

private:
    NTreeMap<NHashedString, NDefNode> mEvents; // event name -> node whose children are the entries
};
