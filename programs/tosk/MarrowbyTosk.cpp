// The entry of the Marrowby_TOSK program: the game's application object on
// SDL2 and OpenGL.

#include "game/BrackwinApp.h"
#include "programs/tosk/ToskProgram.h"

int main(int argc, char** argv)
{
    return RunToskProgram(new BrackwinApp(), argc, argv);
}
