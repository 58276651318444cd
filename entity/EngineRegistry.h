#pragma once
// The engine's entries in the creator chains: the component registry, which
// maps every component name the engine knows (compared without regard to case)
// to the creator of its class, and the entity creator for the engine's own
// entity classes. The game keeps a registry of the same design for its own
// names and appends its creators after these, so a name both know goes to the
// engine's class.
//
// The program registers the engine's rows once at start-up, before anything
// is created (programs/common/EngineParts.h); the entity layer itself knows only
// NEntity, so nothing here depends on the libraries whose classes the rows
// create. Main thread only.

#include "core/NHashedString.h"

#include <cstddef>

class NComponent;
class NEntity;

// The entity's component of one class, found or made; never null.
using ComponentFactoryFn = NComponent* (*)(NEntity* entity);
// A new entity of one class; never null.
using EntityFactoryFn = NEntity* (*)();

struct NComponentRow
{
    const char* mName;
    ComponentFactoryFn mCreate;
};

struct NEntityClassRow
{
    const char* mClassName;
    EntityFactoryFn mCreate;
};

// Adds the rows; a name already registered takes the later row's creator.
void RegisterEngineComponents(const NComponentRow* rows, size_t count);
void RegisterEngineEntityClasses(const NEntityClassRow* rows, size_t count);
// How many names and entity classes are registered.
uint32_t GetEngineComponentNameCount();
uint32_t GetEngineEntityClassCount();
// The entity's component of the name's class, found or made; null for a name
// the registry does not hold. While nothing is registered at all, each call
// logs the name it could not create, so a program that forgot the
// registration says so instead of building empty entities.
NComponent* CreateEngineComponent(NEntity* entity, NHashedString name);
// A new entity of NEntity or a registered class, or null.
NEntity* CreateEngineEntity(NHashedString classId);
// Forgets every row: teardown and tests.
void ClearEngineRegistry();
