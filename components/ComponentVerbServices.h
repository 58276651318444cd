#pragma once
// The gameplay components' side of the verb services (entity/VerbServices.h):
// the entries whose components carry their operations in this library. The
// program installs them at start-up; entries of components that have none
// stay null, so their verbs do nothing.

// Fills the respawn and basing entries of the verb services.
void InstallComponentVerbServices();
