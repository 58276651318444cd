// The entry of the Marrowby_TOSK program: the game's application object on
// the SDL2 window layer and the renderer over the OpenGL device, with its
// developer console.

#include "app/NConsoleSystem.h"
#include "app/NConsoleWords.h"
#include "app/tosk/NSDLPlatform.h"
#include "game/BrackwinApp.h"
#include "game/BrackwinConsoleCommands.h"
#include "render/NRenderer.h"
#include "render/RendererServices.h"
#include "render/gl/NGLDevice.h"

#include <string>

int main(int argc, char** argv)
{
    const std::string commandLine = JoinCommandLineWords(argc - 1, argv + 1);
    NSDLPlatform platform;
    NGLDevice device;
    BrackwinApp* game = new BrackwinApp();
    game->SetPlatform(&platform);
    ConnectRenderer(*game, device);
    int code = 0;
    {
        // Lives from before start-up (commands, history) until after shutdown
        // has saved the history, and goes before the game object.
        NConsoleSystem console(*game, &BrackwinConsoleCommands::Make);
        ConnectRendererCommands(console.GetCommands().GetSubsystems());
        code = game->run(commandLine.c_str());
    }
    // Shut down with the application; only its memory is left.
    NRenderer::DestroyInstance();
    // Deletes the game object; nothing makes another one afterwards.
    NCoreApp::DestroyInstance(true);
    return code;
}
