#pragma once
// Rebuilding the entity from its definitions. Short name "Respawn": the name of its saved state.

#include "entity/NSerialComponent.h"

class NRespawnComponent : public NRTTIClass<NSerialComponent, "NRespawnComponent">
{
public:
    NHashedString GetComponentName() const override;
    void Save(NDefNode& node, NArray<NString>& strings) override;

    // The definition list the entity was last spawned from.
    const NArray<NHashedString>& GetDefinitions() const { return mDefinitions; }
    void SetDefinitions(const NArray<NHashedString>& definitions) { mDefinitions = definitions; }

    // Rebuilds the entity from the list: deletes all its components (this
    // one too), creates and loads them again and finishes the spawn with no
    // spawner. Nothing happens without a list or an entity.
    void Respawn();

private:
    NArray<NHashedString> mDefinitions;
};

// After a spawn (an entity hook): the respawn component remembers the
// definition list it can rebuild the entity from (a non-empty list only).
void SetRespawnDefinitions(NEntity* entity, const NArray<NHashedString>& definitions);
