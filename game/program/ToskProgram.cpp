/*
 * Runs a given game object on SDL windowing and input and an OpenGL device, handing the whole set
 * to the shared runner.
 */
#include "game/program/ToskProgram.h"

#include "app/NConsoleWords.h"
#include "app/tosk/NSDLPlatform.h"
#include "game/BrackwinApp.h"
#include "game/program/EngineParts.h"
#include "game/program/GameProgram.h"
#include "input/tosk/NSDLInputDevices.h"
#include "render/gl/NGLDevice.h"

#include <string>

int RunToskProgram(BrackwinApp* game, int argc, char** argv)
{
    RegisterEngineParts();
    // argv[0], the program's own name, is left out.
    const std::string commandLine = JoinCommandLineWords(argc - 1, argv + 1);
    NSDLPlatform platform;
    NGLDevice device;
    NSDLInputDevices inputDevices;
    game->SetPlatform(&platform);
    return RunBrackwinGame(game, device, &inputDevices, commandLine.c_str());
}
