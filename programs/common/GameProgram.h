#pragma once
// What both programs run around the game: the renderer joined to the
// application over the program's device and its own back-end pieces, every
// subsystem's services (start-up ends when one of the engine's is missing),
// and the developer console, input system and online
// services alive from before start-up until after shutdown.

#include "app/NSplashImage.h"

class BrackwinApp;
class NInputDevices;
class NRenderBackend;
class NRenderer;

// Takes ownership of game (its platform set), runs it with commandLine and
// deletes it with the renderer; returns the exit code. installBackEnd, when
// set, gives the renderer what only the program's device uses (the OpenGL
// state appliers).
int RunBrackwinGame(BrackwinApp* game, NRenderBackend& device, void (*installBackEnd)(NRenderer&),
                    NInputDevices* inputDevices, const char* commandLine);

// The splash picture through the engine's bitmap reader; palette pictures
// are not shown.
bool ReadSplashImage(const char* fileName, NSplashImage& out);
