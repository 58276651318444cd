#pragma once
// What both programs run around the game: the renderer joined to the
// application over the program's device, the render-state appliers, every
// subsystem's services, and the developer console, input system and online
// services alive from before start-up until after shutdown.

class BrackwinApp;
class NInputDevices;
class NRenderBackend;

// Takes ownership of game (its platform set), runs it with commandLine and
// deletes it with the renderer; returns the exit code.
int RunBrackwinGame(BrackwinApp* game, NRenderBackend& device, NInputDevices* inputDevices, const char* commandLine);
