// A test build of the Marrowby_TOSK program whose application writes to the
// log which menu is on top whenever that changes ("Menu test: top is
// TitleMenu", ..., "Menu test: top is none"), when its logo splash begins
// and ends (with the seconds it ran) and which of the game's entities a new
// game spawned, so an end-to-end test driving the real keyboard can follow
// the menus. The settings screens also list their items' texts ("Menu test:
// item ...") when they become the top, so a test can read what they show.
// Everything else is the program's.

#include "core/NLog.h"
#include "entity/EntitySpawn.h"
#include "game/BrackwinApp.h"
#include "game/DemoIdleMenu.h"
#include "game/GameEndMenu.h"
#include "game/WorldTree.h"
#include "programs/tosk/ToskProgram.h"
#include "ui/BindingsMenu.h"
#include "ui/ConfirmationMenu.h"
#include "ui/ControlGroupsMenu.h"
#include "ui/ControlsMenu.h"
#include "ui/NMenuItem.h"
#include "ui/NLogoSplashCinematic.h"
#include "ui/NMenuMgr.h"
#include "ui/OptionsMenu.h"
#include "ui/PauseMenu.h"
#include "ui/TitleMenu.h"
#include "ui/VideoMenu.h"

#include <cstdio>
#include <string>

namespace
{
const char* NameOf(const NMenu* menu)
{
    if (!menu)
        return "none";
    if (dynamic_cast<const TitleMenu*>(menu))
        return "TitleMenu";
    if (dynamic_cast<const OptionsMenu*>(menu))
        return "OptionsMenu";
    if (dynamic_cast<const ConfirmationMenu*>(menu))
        return "ConfirmationMenu";
    if (dynamic_cast<const PauseMenu*>(menu))
        return "PauseMenu";
    if (dynamic_cast<const GameEndMenu*>(menu))
        return "GameEndMenu";
    if (dynamic_cast<const DemoIdleMenu*>(menu))
        return "DemoIdleMenu";
    if (dynamic_cast<const VideoMenu*>(menu))
        return "VideoMenu";
    if (dynamic_cast<const ControlsMenu*>(menu))
        return "ControlsMenu";
    if (dynamic_cast<const ControlGroupsMenu*>(menu))
        return "ControlGroupsMenu";
    if (dynamic_cast<const BindingsMenu*>(menu))
        return "BindingsMenu";
    return "another menu";
}

bool ListsItems(const NMenu* menu)
{
    return dynamic_cast<const VideoMenu*>(menu) || dynamic_cast<const ControlGroupsMenu*>(menu);
}

class LoggedLogoSplash : public NLogoSplashCinematic
{
public:
    void Begin() override
    {
        NLogoSplashCinematic::Begin();
        WriteLogLine("Menu test: logo began");
    }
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
        BrackwinApp::Update();
        const NMenuMgr* manager = NMenuMgr::GetExisting();
        const NMenu* top = manager ? manager->GetTopMenu() : nullptr;
        if (top == mTop && mSeen)
            return;
        mSeen = true;
        mTop = top;
        const std::string line = std::string("Menu test: top is ") + NameOf(top);
        WriteLogLine(line.c_str());
        if (!ListsItems(top))
            return;
        for (const NMenuItem* item : top->mItems)
            WriteLogLine((std::string("Menu test: item ") + item->mText.GetText()).c_str());
    }

private:
    const NMenu* mTop = nullptr;
    bool mSeen = false;
};
} // namespace

int main(int argc, char** argv)
{
    return RunToskProgram(new MenuTestApp(), argc, argv);
}
