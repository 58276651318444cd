/*
 * Builds the SDL2 and OpenGL parts as locals, lends them to the shared game run and returns its
 * exit code.
 */
#include "programs/tosk/ToskProgram.h"

#include "app/tosk/NSDLPlatform.h"
#include "audio/NAudioMgr.h"
#include "audio/tosk/NSDLAudioOutput.h"
#include "game/BrackwinApp.h"
#include "input/tosk/NSDLInputDevices.h"
#include "platform/Platform.h"
#include "platform/PlatformShell.h"
#include "programs/common/EngineParts.h"
#include "programs/common/GameProgram.h"
#include "render/gl/GLRenderStates.h"
#include "render/gl/NGLDevice.h"

#include <string>

int RunToskProgram(BrackwinApp* game, int argc, char** argv)
{
    // From here on a request to end the program ends it in order, whenever it comes.
    PlatformCatchQuitSignals();
    RegisterEngineParts();
    // Skips the program's own name; the string is a local because the run gets only a pointer to
    // its characters.
    const std::string commandLine = JoinCommandLineWords(argc - 1, argv + 1);
    NSDLPlatform platform(&ReadSplashImage);
    NGLDevice device;
    NSDLInputDevices inputDevices;
    NSDLAudioOutput sound;
    NAudioMgr::SetOutput(&sound);
    game->SetPlatform(&platform);
    const int code = RunBrackwinGame(game, device, &InstallGLStateAppliers, &inputDevices, commandLine.c_str());
    // The output is a local, so the audio manager must drop it before this function returns.
    NAudioMgr::SetOutput(nullptr);
    return code;
}
