#pragma once
// Script lists written in an entity's definitions. The component merges every
// block it is loaded from into one script node, whose children are action
// lists ("Action" and "Query" entries, run like event lists):
//   "OnLoad"         after every load of the component, from the first block
//                    merged so far to the last;
//   "OnFullyLoaded"  once the spawn has restored the saved state and told the
//                    application, before the post-load pass;
//   "PostLoad"       in the post-load pass of the spawn;
//   "Function"       when a script asks for it by its "Name" (any case).
// "OnFullyLoaded" and "PostLoad" lists with a "WithSerial" bool run only when
// it matches whether the entity was restored from saved state.
//
// The component saves nothing: a restored entity rebuilds its script node from
// its definitions. Short name "Script". Main thread only.

#include "entity/NSerialComponent.h"

class NScriptComponent : public NRTTIClass<NSerialComponent, "NScriptComponent">
{
public:
    // Events, then the block's children and attributes merged into the script
    // node, then the "OnLoad" lists with the entity acting.
    void Load(const NDefNode& block, NArray<NString>& strings, bool fromSave) override;
    // The "PostLoad" lists selected by restored, the entity acting and the
    // spawner as the other entity.
    void PostLoad(NHandle spawner, bool restored) override;
    NHashedString GetComponentName() const override;
    // Writes nothing.
    void Save(NDefNode& node, NArray<NString>& strings) override;

    void FireOnLoad(NHandle acting, NHandle other);
    void FireOnFullyLoaded(NHandle acting, NHandle other, bool restored);
    // Runs every "Function" list whose "Name" equals name, in order; a list
    // without "Name" matches only the empty name.
    void RunFunction(const NString& name, NHandle acting, NHandle other);

    const NDefNode& GetScript() const { return mScript; }

private:
    // Copies of the lists of that name, so running them cannot disturb the
    // walk over the script node; with untilNull a null child ends the walk.
    void CollectLists(NHashedString listName, NArray<NDefNode>& out, bool untilNull = false) const;
    // The lists of that name whose "WithSerial" (when present) equals restored.
    void RunSelectedLists(NHashedString listName, NHandle acting, NHandle other, bool restored);

    NDefNode mScript; // merged content of every block loaded
};
