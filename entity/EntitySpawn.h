#pragma once
// Spawning and deleting entities. An entity is always made from a list of
// definition files. Spawning refuses when a definition is missing or the
// saved state of the entity's GUID says it was deleted for good; otherwise it
// picks the class (the "Name" of the last "Class" block, else the requested
// class), gives the entity back the handle number of its predecessor under
// the same GUID, creates every component of each definition and then loads
// them from their blocks, restores the GUID's saved state, and runs the
// script component's full-load lists, the post-load and the spawn hooks.
// Deleting is the mirror image: the handle number is reserved for the GUID,
// the components' state is saved, and the entity is destroyed with its
// components.
//
// gObjectGuids maps every spawned entity to its GUID (-1 without one), so
// saved references find their entities again; its index by GUID makes that
// lookup cost the same at any count. Spawning does not add the
// entity to the application's object list; the spawning code does. Main
// thread only.

#include "core/NArray.h"
#include "core/NHandle.h"
#include "core/NHashedString.h"
#include "entity/NEntity.h"
#include "entity/NObjectGuidMap.h"

#include <cstdint>

class NSerialComponent;
struct NEntitySaveState;

inline constexpr uint32_t kNoSpawnGuid = 0xFFFFFFFFu;

extern NObjectGuidMap gObjectGuids;

// The application's notifications: after an entity's saved state was
// restored, and when an entity is deleted (after its GUID entry is removed,
// before its state is saved). Installed by the application; null: nobody told.
using EntityNotifyFn = void (*)(NEntity* entity);
void SetEntitySpawnedHook(EntityNotifyFn hook);
void SetEntityDeletedHook(EntityNotifyFn hook);

// The class the definitions ask for: the last "Name" of a "Class" block over
// the list, else requested.
NHashedString ResolveSpawnClass(const NDefinitionList& definitions, NHashedString requested);
// Null when refused, or when no entity creator knows the class (logged, and
// nothing claimed or entered).
NEntity* CreateEntityFromDefinitions(const NDefinitionList& definitions, NHashedString classId, NHandle spawner,
                                     uint32_t guid);
// False when a definition is missing or the GUID's saved state holds a
// "Delete" block with "Dead" "true".
bool CanSpawnEntity(const NDefinitionList& definitions, uint32_t guid);
// guid when given, else the last explicit GUID of the definitions, else -1.
uint32_t ResolveSpawnGuid(const NDefinitionList& definitions, uint32_t guid);
// Per definition: every block's component is created, then each is loaded
// from its block, so blocks naming one class configure one component.
void CreateComponentsFromDefinitions(NEntity* entity, const NDefinitionList& definitions);
void FinishEntitySpawn(NEntity* entity, const NDefinitionList& definitions, NHandle spawner);

// Null does nothing.
void DeleteEntity(NEntity* entity);
bool ShouldSaveEntityState(NEntity* entity);
void SaveEntityState(NEntity* entity);
void SaveComponentState(NSerialComponent* component, NEntitySaveState& state);
void UnregisterGuid(NEntity* entity);
// The last entity in gObjectGuids with the GUID, or null.
NEntity* FindObjectByGuid(uint32_t guid);

// The new entity as a T; null when refused, and null (the entity staying
// alive) when the definitions made it some other class.
template <class T>
T* SpawnEntityFromDefinitions(const NDefinitionList& definitions, NHandle spawner, uint32_t guid)
{
    const NHashedString classId = ResolveSpawnClass(definitions, T::StaticTypeId());
    NEntity* entity = CreateEntityFromDefinitions(definitions, classId, spawner, guid);
    return DynamicCast<T>(entity);
}

template <class T>
T* SpawnEntityFromDefinition(NHashedString definition, NHandle spawner, uint32_t guid)
{
    NDefinitionList definitions;
    definitions.Add(definition);
    return SpawnEntityFromDefinitions<T>(definitions, spawner, guid);
}
