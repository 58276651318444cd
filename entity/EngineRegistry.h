#pragma once
// The engine's entries in the creator chains: the component registry, which
// maps every component name the engine knows (69 names with their aliases,
// compared without regard to case) to the creator of one of 49 classes, and
// the entity creator for the engine's own entity classes. The game keeps a
// registry of the same design for its own names and appends its creators
// after these, so a name both know goes to the engine's class.
//
// The registry fills itself at the first component creation and never changes
// afterwards. Main thread only.

#include "core/NHashedString.h"
#include "core/NTreeMap.h"

class NComponent;
class NEntity;

// The entity's component of one class, found or made; never null.
using ComponentFactoryFn = NComponent* (*)(NEntity* entity);

extern NTreeMap<NHashedString, ComponentFactoryFn> gEngineComponentRegistry;

// Fills the registry when it is empty.
void RegisterEngineComponents();
// The entity's component of the name's class, found or made; null for a name
// the registry does not hold.
NComponent* CreateEngineComponent(NEntity* entity, NHashedString name);
// A new entity of one of the engine's entity classes, or null.
NEntity* CreateEngineEntity(NHashedString classId);
