#pragma once
// Connects the gameplay components to this application at start-up: their
// script and verb services, the renderer's sprite maker, and the camera
// operations the application asks of the gameplay library (what they ask of
// the application is filled in programs/common/EngineServices.cpp).

class NBaseGame;

void ConnectGameplay(NBaseGame& app);
// Engine teardown of the gameplay singletons (the palette).
void TeardownGameplay();
