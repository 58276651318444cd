#pragma once
// Connects the gameplay components to this application at start-up: the
// clocks, camera, object list, named objects and hooks they ask for, their
// script and verb services, and the camera operations the application asks
// of the gameplay library.

#include <cstdint>

class NBaseGame;
class NCamera;

void ConnectGameplay(NBaseGame& app);
// The game's camera: the "FOV" setting, the window's aspect, near 0.01, far 1000.
NCamera* CreateGameCamera(int32_t width, int32_t height);
// Engine teardown of the gameplay singletons (the palette).
void TeardownGameplay();
