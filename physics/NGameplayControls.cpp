/*
 * Fills one shared constant record by position: the ten names must follow the struct's field
 * order, because a swapped pair would still compile and mix up controls.
 */
#include "physics/NGameplayControls.h"

const NGameplayControls& NGameplayControls::Get()
{
    static const NGameplayControls controls{
        NHashedString::FromText("Gameplay"),  NHashedString::FromText("MoveForward"),
        NHashedString::FromText("MoveBackward"), NHashedString::FromText("MoveLeft"),
        NHashedString::FromText("MoveRight"), NHashedString::FromText("PitchUp"),
        NHashedString::FromText("PitchDown"), NHashedString::FromText("YawLeft"),
        NHashedString::FromText("YawRight"),  NHashedString::FromText("Jump"),
    };
    return controls;
}
