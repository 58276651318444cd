// The entry of the Marrowby_TOSK program: the game's application object on
// the SDL2 window layer and the OpenGL device.

#include "app/tosk/NSDLPlatform.h"
#include "game/BrackwinApp.h"
#include "render/gl/NGLDevice.h"

#include <string>

int main(int argc, char** argv)
{
    std::string commandLine;
    for (int i = 1; i < argc; ++i)
    {
        if (i > 1)
            commandLine += ' ';
        commandLine += argv[i];
    }
    NSDLPlatform platform;
    NGLDevice device;
    BrackwinApp* game = new BrackwinApp();
    game->SetPlatform(&platform);
    game->SetRenderDevice(&device);
    const int code = game->run(commandLine.c_str());
    // Deletes the game object; nothing makes another one afterwards.
    NCoreApp::DestroyInstance(true);
    return code;
}
