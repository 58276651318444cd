#pragma once
// The entity lifecycle the application's object lists use, through the entity
// framework: dead marks of the delete component, deletion with the spawning
// functions, visibility of the renderable component, class tests.

struct NAppServices;

// Fills the entity entries of services.
void InstallEngineEntityOps(NAppServices& services);
