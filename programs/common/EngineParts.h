#pragma once
// The one written list of the engine's parts: every component name the engine
// knows with its class (69 names with their aliases, 49 classes), the
// engine's entity classes, and the entity layer's services in collision,
// basing and respawn. Both programs call it first, before the game starts;
// tests, benchmarks and fuzz targets that spawn engine names call it too.
// Calling it again changes nothing.

class NEntityServices;

void RegisterEngineParts();

// The entity services RegisterEngineParts installs.
NEntityServices& GetEngineEntityServices();
