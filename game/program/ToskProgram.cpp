#include "game/program/ToskProgram.h"

#include "app/NConsoleSystem.h"
#include "app/NConsoleWords.h"
#include "app/tosk/NSDLPlatform.h"
#include "audio/AudioServices.h"
#include "game/BrackwinApp.h"
#include "game/BrackwinConsoleCommands.h"
#include "input/NInputSystem.h"
#include "input/tosk/NSDLInputDevices.h"
#include "online/NOnlineServices.h"
#include "render/NRenderer.h"
#include "render/RendererServices.h"
#include "render/gl/GLRenderStates.h"
#include "render/gl/NGLDevice.h"
#include "ui/LocalizationServices.h"

#include <string>

int RunToskProgram(BrackwinApp* game, int argc, char** argv)
{
    const std::string commandLine = JoinCommandLineWords(argc - 1, argv + 1);
    NSDLPlatform platform;
    NGLDevice device;
    NSDLInputDevices inputDevices;
    game->SetPlatform(&platform);
    ConnectRenderer(*game, device);
    InstallGLStateAppliers(*NRenderer::GetInstance());
    InstallAudioServices(game->GetServices());
    int code = 0;
    {
        // Lives from before start-up (commands, history) until after shutdown
        // has saved the history, and goes before the game object.
        NConsoleSystem console(*game, &BrackwinConsoleCommands::Make);
        ConnectRendererCommands(console.GetCommands().GetSubsystems());
        InstallLocalization(game->GetServices(), &console.GetCommands().GetSubsystems());
        NInputSystem input(*game, &inputDevices);
        NInputSystem::InstallConsoleCommands(console.GetCommands().GetSubsystems());
        NOnlineServices online(*game, &console.GetCommands());
        code = game->run(commandLine.c_str());
    }
    // Shut down with the application; only its memory is left.
    NRenderer::DestroyInstance();
    // Deletes the game object; nothing makes another one afterwards.
    NCoreApp::DestroyInstance(true);
    return code;
}
