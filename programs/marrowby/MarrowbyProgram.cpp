#include "programs/marrowby/MarrowbyProgram.h"

#include "audio/NAudioMgr.h"
#include "d3d9/backend/app/NWin32Platform.h"
#include "d3d9/backend/audio/NDirectSoundOutput.h"
#include "d3d9/backend/input/NDirectInputHandler.h"
#include "d3d9/backend/render/ND3D9Device.h"
#include "d3d9/layer/win32/Win32.h"
#include "game/BrackwinApp.h"
#include "platform/Platform.h"
#include "programs/common/EngineParts.h"
#include "programs/common/GameProgram.h"

namespace
{
// The devices are acquired on the game window and the sound plays for it,
// so both are told of the window as soon as it exists.
class NMarrowbyPlatform : public NWin32Platform
{
public:
    NMarrowbyPlatform(NBaseGame& game, NDirectSoundOutput& sound)
        : NWin32Platform(game, &ReadSplashImage), mSound(sound)
    {
    }

    NWindow* CreateGameWindow(const char* title, int width, int height, int leastWidth, int leastHeight) override
    {
        NWindow* window = NWin32Platform::CreateGameWindow(title, width, height, leastWidth, leastHeight);
        if (window)
        {
            const HWND handle = static_cast<HWND>(window->GetNativeHandle());
            NDirectInputHandler::SetGameWindow(handle, GetModuleHandleA(nullptr));
            mSound.SetGameWindow(handle);
        }
        return window;
    }

private:
    NDirectSoundOutput& mSound;
};

// The game object the Windows-shaped entry runs; set just before it.
BrackwinApp* gGame = nullptr;

int MarrowbyMain(HINSTANCE, HINSTANCE, LPSTR commandLine, int)
{
    BrackwinApp* game = gGame;
    gGame = nullptr;
    NDirectSoundOutput sound;
    NMarrowbyPlatform platform(*game, sound);
    ND3D9Device device;
    NDirectInputHandler::Install(&ShowCursor);
    NAudioMgr::SetOutput(&sound);
    game->SetPlatform(&platform);
    // The DirectInput handler reads the devices itself.
    const int code = RunBrackwinGame(game, device, nullptr, nullptr, commandLine);
    NAudioMgr::SetOutput(nullptr);
    return code;
}
} // namespace

int RunMarrowbyProgram(BrackwinApp* game, int argc, char** argv)
{
    // From here on a request to end the program ends it in order, whenever it comes.
    PlatformCatchQuitSignals();
    RegisterEngineParts();
    gGame = game;
    return RunWinMain(argc, argv, &MarrowbyMain);
}
