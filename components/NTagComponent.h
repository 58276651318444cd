#pragma once
// Names by which scripts ("hastag") and spawners (spawn points) find an
// entity. Each "Tag" child block adds its "Name" once; a "Dynamic" tag gets
// the suffix "_DYN_<b1>_<b0>" from the two low bytes of the entity's GUID
// (read as signed bytes), so copies of one definition carry distinct tags.
// Short name "Tag"; saves nothing.

#include "core/NArray.h"
#include "entity/NSerialComponent.h"

class NEntity;

class NTagComponent : public NRTTIClass<NSerialComponent, "NTagComponent">
{
public:
    void Load(const NDefNode& block, NArray<NString>& strings, bool fromSave) override;
    NHashedString GetComponentName() const override;
    void Save(NDefNode& node, NArray<NString>& strings) override;

    bool HasTag(NHashedString tag) const { return Tags.Contains(tag); }

    NArray<NHashedString> Tags; // no duplicates
};

// The live spawned entities whose tag component holds the tag, by ascending
// handle number.
void CollectEntitiesWithTag(NHashedString tag, NArray<NEntity*>& out);
