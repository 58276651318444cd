#pragma once
// Where the dialog texts of an entity live: a map from a text key to the
// section of the string file that holds it. A block with "Key", "Text" and
// "Section" enters one key. Short name "LocProxy" (alias "Loc"); saves nothing.

#include "core/NTreeMap.h"
#include "entity/NSerialComponent.h"

class NLocProxyComponent : public NRTTIClass<NSerialComponent, "NLocProxyComponent">
{
public:
    void Load(const NDefNode& block, NArray<NString>& strings, bool fromSave) override;
    NHashedString GetComponentName() const override;
    void Save(NDefNode& node, NArray<NString>& strings) override;

    NTreeMap<NHashedString, NHashedString> Sections; // key -> section
};
