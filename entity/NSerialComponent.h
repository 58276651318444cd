#pragma once
// A component whose state is saved with its entity and restored when an
// entity with the same GUID is spawned again. Its state lives in the child of
// the entity's saved state named by GetComponentName, the component's short
// name ("Delete", "Data", ...), which is also the name of its definition block.

#include "entity/NDefinedComponent.h"

#include <cstdint>

class NSerialComponent : public NRTTIClass<NDefinedComponent, "NSerialComponent">
{
public:
    // Once per spawn (and per map entry of the component), after loading;
    // restored tells whether saved state was found.
    virtual void PostLoad(NHandle spawner, bool restored);
    // True when the entity reached from this component has the GUID.
    virtual bool HasGUID(uint32_t guid);
    // Whether the component is still saved after a permanent deletion.
    virtual bool SavesWhenDeleted() const { return false; }
    virtual NHashedString GetComponentName() const = 0;
    // Writes the component's state into node.
    virtual void Save(NDefNode& node, NArray<NString>& strings) = 0;
};
