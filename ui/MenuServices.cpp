#include "ui/MenuServices.h"

#include "app/NAppServices.h"
#include "app/NBaseGame.h"
#include "app/NConsoleCommands.h"
#include "audio/NAudioMgr.h"
#include "ui/ConfirmationMenu.h"
#include "ui/NLogoSplashCinematic.h"
#include "ui/NMenuMgr.h"
#include "ui/OptionsMenu.h"
#include "ui/PauseMenu.h"
#include "ui/TextEntryMenu.h"
#include "ui/TitleMenu.h"

namespace
{
int32_t BlockingCount()
{
    const NMenuMgr* manager = NMenuMgr::GetExisting();
    return manager ? manager->CountBlockingMenus() : 0;
}

void Update(float engineTime)
{
    NMenuMgr::GetInstance()->Update(engineTime);
}

void HandleInput()
{
    NMenuMgr::GetInstance()->ProcessInput();
}

void DestroyAll()
{
    if (NMenuMgr* manager = NMenuMgr::GetExisting())
        manager->DestroyAllMenus();
}

// The title menu after the start-up cinematics: shown at once, without its fade-in.
bool OpenTitle()
{
    NBaseGame* game = NBaseGame::GetInstance();
    NMenu* title = game ? game->CreateTitleMenu(false) : nullptr;
    if (!title)
        return false;
    ++title->mFadesToSkip;
    NMenuMgr::GetInstance()->OpenMenu(title);
    return true;
}

bool OpenPause()
{
    NBaseGame* game = NBaseGame::GetInstance();
    NMenu* pause = game ? game->CreatePauseMenu() : nullptr;
    if (!pause)
        return false;
    NMenuMgr::GetInstance()->OpenMenu(pause);
    return true;
}

NMenu* CreateMenu(int32_t kind, bool)
{
    switch (kind)
    {
    case NBaseGame::kTitleMenu:
        return new TitleMenu();
    case NBaseGame::kPauseMenu:
        return new PauseMenu();
    case NBaseGame::kOptionsMenu:
    {
        auto* options = new OptionsMenu();
        options->BuildItems();
        return options;
    }
    default:
        return nullptr;
    }
}

ConfirmationMenu* CreateConfirmation(bool withCancel)
{
    return new ConfirmationMenu(withCancel);
}

TextEntryMenu* CreateTextEntry(bool withCancel)
{
    return new TextEntryMenu(withCancel);
}

void OpenTextEntryMenu(const char* prompt)
{
    NBaseGame* game = NBaseGame::GetInstance();
    TextEntryMenu* menu = game ? game->CreateTextEntryMenu(false) : nullptr;
    if (!menu)
        return;
    menu->SetPrompt(NString(prompt));
    NMenuMgr::GetInstance()->OpenMenu(menu);
}

NTask* CreateLogoSplash()
{
    return new NLogoSplashCinematic();
}

NTask* CreateLeadIn()
{
    return new NLeadInCinematic();
}

void SetCinematicDuration(NTask* cinematic, float seconds)
{
    if (auto* splash = dynamic_cast<NIntroSplashCinematic*>(cinematic))
        splash->SetDuration(seconds);
}
} // namespace

void InstallMenus(NAppServices& services, NConsoleSubsystems* console, const NMenuEnvironment& environment)
{
    NMenuMgr::SetEnvironment(environment);
    services.menuBlockingCount = &BlockingCount;
    services.menuUpdate = &Update;
    services.menuHandleInput = &HandleInput;
    services.menuDestroyAll = &DestroyAll;
    services.menuOpenTitle = &OpenTitle;
    services.menuOpenPause = &OpenPause;
    services.createMenu = &CreateMenu;
    services.createConfirmationMenu = &CreateConfirmation;
    services.createTextEntryMenu = &CreateTextEntry;
    services.createLogoSplash = &CreateLogoSplash;
    services.createLeadIn = &CreateLeadIn;
    services.setCinematicDuration = &SetCinematicDuration;
    services.teardownMenus = &NMenuMgr::DestroyInstance;
    if (console)
        console->openTextEntryMenu = &OpenTextEntryMenu;
}

void PlayMenuSound(NHashedString sound, NHashedString bus)
{
    NAudioMgr::GetInstance()->PlaySound(sound, bus, 0.0f);
}

void LoadMenuSound()
{
    const NHashedString boop = NHashedString::FromText("Boop");
    NAudioMgr::GetInstance()->LoadSound("menu.wav", boop);
    NMenuMgr::GetInstance()->mMenuSound = boop;
}
