#pragma once
// The game's control group "Gameplay": four movement controls, four look
// controls and a jump, updated in the fixed steps, blocked while a blocking
// task runs and rebindable by the player; two sticks made of them (movement
// answering with the fourth power of the deflection, look capped at first and
// ramping up once held); and their default bindings: W A S D and the arrow
// keys, the mouse, the game controller's sticks, d-pad and A button, and a
// plain joystick's axes, hat and second button. Key codes are SDL scancodes,
// controller buttons SDL game-controller buttons.

// The group, its controls (their names: physics/NGameplayControls.h), their
// scales and the two sticks, in this order.
// A group or control that exists already is kept as it is.
void CreateGameControls();
// The defaults, control by control; bindings present already are not doubled.
void BindGameDefaults();
