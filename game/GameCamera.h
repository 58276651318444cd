#pragma once
// What the game reads of its camera and does to it: the place and axes that
// positional sounds and the capsule sort measure against, and the camera's
// place at start-up. The camera record belongs to the gameplay components;
// whoever gives the program its camera installs the two entries. While the
// reader is missing or answers false the game has no camera: sounds play
// centred and render groups keep the engine's order. Main thread only.

#include "core/NVector.h"

struct NGameCameraView
{
    Vec3 mPosition;
    Vec3 mForward;
    Vec3 mLeft; // the view's screen x axis is -left
};

struct NGameCameraAccess
{
    bool (*read)(NGameCameraView& out) = nullptr;
    // Puts the camera at position facing target and marks it changed.
    void (*place)(const Vec3& position, const Vec3& target) = nullptr;
};

NGameCameraAccess& GetGameCameraAccess();
// False without a camera.
bool ReadGameCamera(NGameCameraView& out);
