#pragma once
// Connects the gameplay components to this application at start-up: the
// renderer's sprite maker and the camera operations the application asks of
// the gameplay library (their script and verb services, and what they ask of
// the application, are filled in programs/common/EngineServices.cpp).

class NBaseGame;

void ConnectGameplay(NBaseGame& app);
// Engine teardown of the gameplay singletons (the palette).
void TeardownGameplay();
