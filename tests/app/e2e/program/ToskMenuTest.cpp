// A test build of the Marrowby_TOSK program whose application logs the menus
// and keys as MenuLog.h says, when its logo splash begins and ends (with the
// seconds of the engine's clock it ran) and which of the game's entities a
// new game spawned, so an end-to-end test
// driving the real keyboard can follow the menus and wait for each key to
// act. The logo holds its first moment until a key cuts it short: a test
// reaches it with its keys however long they take on a busy machine.
// Everything else is the program's.
//
// With VELK_MENU_TEST_FRAME_MS set, each frame also waits that many
// milliseconds, as on a machine too busy to keep up: keys then go down and up
// between two frames. Built with VELK_MENU_TEST_D3D9 it runs the Marrowby
// program's body instead.

#include "core/NLog.h"
#include "entity/EntitySpawn.h"
#include "game/BrackwinApp.h"
#include "game/WorldTree.h"
#ifdef VELK_MENU_TEST_D3D9
#include "programs/marrowby/MarrowbyProgram.h"
#else
#include "programs/tosk/ToskProgram.h"
#endif
#include "tests/app/e2e/program/MenuLog.h"
#include "ui/NLogoSplashCinematic.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

namespace
{
class LoggedLogoSplash : public NLogoSplashCinematic
{
public:
    void Begin() override
    {
        NLogoSplashCinematic::Begin();
        WriteLogLine("Menu test: logo began");
    }
    // Its clock stands still: only a key ends it.
    bool Update(float time, float /*dt*/) override { return NLogoSplashCinematic::Update(time, 0.0f); }
    void End(bool interrupted) override
    {
        char line[64];
        std::snprintf(line, sizeof line, "Menu test: logo ended after %.2f s", GetElapsed());
        WriteLogLine(line);
        NLogoSplashCinematic::End(interrupted);
    }
};

class MenuTestApp : public BrackwinApp
{
public:
    // frameWait: milliseconds each frame waits, 0 for none.
    explicit MenuTestApp(int frameWait) : mFrameWait(frameWait) {}

    void PlayIntroSplash() override { StartIntroSplash(new LoggedLogoSplash()); }

    bool StartNewGame() override
    {
        const bool started = BrackwinApp::StartNewGame();
        const std::string line = std::string("Menu test: game started with") + (mPlayer ? " player" : "") +
                                 (mWorld ? " world" : "") + (FindObjectByGuid(kWorldTreeGuid) ? " tree" : "");
        WriteLogLine(line.c_str());
        return started;
    }

    void Update() override
    {
        mMenuLog.Keys();
        BrackwinApp::Update();
        mMenuLog.Menus(mServices.console && mServices.console->IsOpen());
        if (mFrameWait > 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(mFrameWait));
    }

private:
    MenuLog mMenuLog;
    int mFrameWait = 0;
};
} // namespace

int main(int argc, char** argv)
{
    const char* wait = std::getenv("VELK_MENU_TEST_FRAME_MS");
    MenuTestApp* game = new MenuTestApp(wait ? std::atoi(wait) : 0);
#ifdef VELK_MENU_TEST_D3D9
    return RunMarrowbyProgram(game, argc, argv);
#else
    return RunToskProgram(game, argc, argv);
#endif
}
