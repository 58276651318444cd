#pragma once
// The control group "Gameplay" and its nine controls by name id, spelt once:
// the player controllers read them, and the game creates them in this order
// and binds them. Main thread only (made on first use).

#include "core/NHashedString.h"

struct NGameplayControls
{
    NHashedString group;
    NHashedString forward;   // "MoveForward"
    NHashedString backward;  // "MoveBackward"
    NHashedString left;      // "MoveLeft"
    NHashedString right;     // "MoveRight"
    NHashedString pitchUp;   // "PitchUp"
    NHashedString pitchDown; // "PitchDown"
    NHashedString yawLeft;   // "YawLeft"
    NHashedString yawRight;  // "YawRight"
    NHashedString jump;      // "Jump"

    static const NGameplayControls& Get();
};
