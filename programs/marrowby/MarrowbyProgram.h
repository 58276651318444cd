#pragma once
// The body of the Marrowby program, shared with the test builds that run it
// with their own application class: our Win32 window layer, the renderer on
// our Direct3D 9 device, input through our DirectInput and XInput, sound
// through our DirectSound, around the game's run.

class BrackwinApp;

// Takes ownership of game, runs it through the Windows-shaped entry with the
// program's arguments and deletes it; returns the exit code. The requests to
// end the program are caught first.
int RunMarrowbyProgram(BrackwinApp* game, int argc, char** argv);
