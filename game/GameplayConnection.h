#pragma once
// Connects the gameplay components to this application at start-up: the
// clocks, camera, object list, named objects and hooks they ask for, their
// script and verb services, the renderer's sprite maker, and the camera
// operations the application asks of the gameplay library.

class NBaseGame;

void ConnectGameplay(NBaseGame& app);
// Engine teardown of the gameplay singletons (the palette).
void TeardownGameplay();
