#pragma once
// The body of the Marrowby_TOSK program, shared with the test builds that run
// it with their own application class: the SDL2 window layer, the OpenGL
// device, SDL2's input devices and sound output, every subsystem's services,
// and the developer console around the game's run.

class BrackwinApp;

// Takes ownership of game, runs it with the program's arguments and deletes it;
// returns the exit code. The requests to end the program are caught first.
int RunToskProgram(BrackwinApp* game, int argc, char** argv);
