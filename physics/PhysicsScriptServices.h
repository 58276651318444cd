#pragma once
// The collision side of the script and verb services (entity/ScriptServices.h,
// entity/VerbServices.h): switching an entity's primitives on and off, the
// group mask of a primitive, and the sweep of an entity's primitive that the
// probe variables use. The program installs them at start-up; the entries of
// the spatial and physics components stay as they are.

// Fills the collision entries of the script and verb services.
void InstallPhysicsScriptServices();
