#pragma once
// The collision, spatial and physics side of the script and verb services
// (entity/ScriptServices.h, entity/VerbServices.h): switching an entity's
// primitives on and off, the group mask of a primitive, the sweep of an
// entity's primitive that the probe variables use, the spatial position and
// "zeromovement", and the physics component's constants, flags, movement
// speed and ground state. The program installs them at start-up.

// Fills the collision, spatial and physics entries of the script and verb services.
void InstallPhysicsScriptServices();
