// The entry of the Marrowby program: the game's application object on our
// Win32, Direct3D 9, DirectInput, XInput and DirectSound layers.

#include "game/BrackwinApp.h"
#include "programs/marrowby/MarrowbyProgram.h"

int main(int argc, char** argv)
{
    return RunMarrowbyProgram(new BrackwinApp(), argc, argv);
}
