// A test build of the Marrowby_TOSK program whose application writes to the
// log which menu is on top whenever that changes ("Menu test: top is
// TitleMenu", ..., "Menu test: top is none") and when its logo splash begins
// and ends (with the seconds it ran), so an end-to-end test driving the real
// keyboard can follow the menus. Everything else is the program's.

#include "core/NLog.h"
#include "game/BrackwinApp.h"
#include "game/program/ToskProgram.h"
#include "ui/ConfirmationMenu.h"
#include "ui/NLogoSplashCinematic.h"
#include "ui/NMenuMgr.h"
#include "ui/OptionsMenu.h"
#include "ui/PauseMenu.h"
#include "ui/TitleMenu.h"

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
    return "another menu";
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
