#include "programs/common/GameProgram.h"

#include "app/NConsoleSystem.h"
#include "audio/AudioServices.h"
#include "game/BrackwinApp.h"
#include "game/BrackwinConsoleCommands.h"
#include "input/NInputSystem.h"
#include "online/NOnlineSystem.h"
#include "programs/common/EngineServices.h"
#include "render/NBmpImage.h"
#include "render/NRenderer.h"
#include "render/RendererServices.h"
#include "ui/EngineAssetServices.h"
#include "ui/LocalizationServices.h"
#include "ui/MenuServices.h"
#include "ui/NMenuMgr.h"

#if defined(__SANITIZE_ADDRESS__)
// The sanitizer build's end. The sanitizer would keep a record of the
// thread-local blocks that libraries loaded at run time (the GL driver) get,
// and for a block that starts 16 bytes past a page it takes the block's start
// and size from the 16 bytes before it; on the sanitizer's own heap those are
// its chunk header, and the leak check at the end reads there and falls over
// ("Tracer caught signal 11", exit code 1). Those blocks are left to the
// libraries: the program's own thread-locals are static and still read.
extern "C" const char* __asan_default_options()
{
    return "intercept_tls_get_addr=0";
}
#endif

int RunBrackwinGame(BrackwinApp* game, NRenderBackend& device, void (*installBackEnd)(NRenderer&),
                    NInputDevices* inputDevices, const char* commandLine)
{
    ConnectRenderer(*game, device);
    if (installBackEnd)
        installBackEnd(*NRenderer::GetInstance());
    InstallAudioServices(game->GetServices());
    int code = 0;
    {
        // Lives from before start-up (commands, history) until after shutdown
        // has saved the history, and goes before the game object.
        NConsoleSystem console(*game, &BrackwinConsoleCommands::Make);
        ConnectRendererCommands(console.GetCommands().GetSubsystems());
        InstallLocalization(game->GetServices(), &console.GetCommands().GetSubsystems());
        InstallMenus(game->GetServices(), &console.GetCommands().GetSubsystems(), GetDrawnMenuEnvironment());
        NInputSystem input(*game, inputDevices);
        NInputSystem::InstallConsoleCommands(console.GetCommands().GetSubsystems());
        NOnlineSystem online(*game, &console.GetCommands());
        NEngineAssetSystem assets(*game, &console.GetConsole(), GetEngineAssetMaterials());
        InstallEngineServices();
        RequireEngineServices(*game, console.GetCommands().GetSubsystems());
        code = game->run(commandLine);
    }
    // Shut down with the application; only its memory is left.
    NRenderer::DestroyInstance();
    // Deletes the game object; nothing makes another one afterwards.
    NCoreApp::DestroyInstance(true);
    return code;
}

bool ReadSplashImage(const char* fileName, NSplashImage& out)
{
    NBmpImage image;
    if (!NBmpImage::Load(fileName, image))
        return false;
    const bool shown = image.mBytesPerPixel == 3 || image.mBytesPerPixel == 4;
    if (shown)
    {
        out.width = image.mWidth;
        out.height = image.mHeight;
        out.bytesPerPixel = image.mBytesPerPixel;
        out.stride = image.mStride;
        out.pixels.assign(image.mPixels, image.mPixels + size_t(image.mStride) * size_t(image.mHeight));
    }
    NBmpImage::Free(image);
    return shown;
}
