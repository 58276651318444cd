#include "ui/MenuServices.h"

#include "app/NAppServices.h"
#include "app/NBaseGame.h"
#include "app/NConsoleCommands.h"
#include "audio/NAudioMgr.h"
#include "ui/AboutMenu.h"
#include "ui/AccessibilityMenu.h"
#include "ui/AudioMenu.h"
#include "ui/BindingsMenu.h"
#include "ui/BrightnessMenu.h"
#include "ui/ConfirmationMenu.h"
#include "render/NPictureMaterials.h"
#include "ui/NConsoleBackdrop.h"
#include "ui/ControlGroupsMenu.h"
#include "ui/ControlsMenu.h"
#include "ui/GameOptionsMenu.h"
#include "ui/JoysticksMenu.h"
#include "ui/LanguageMenu.h"
#include "ui/MouseMenu.h"
#include "ui/NLogoSplashCinematic.h"
#include "ui/NMenu.h"
#include "ui/NMenuMgr.h"
#include "ui/NMenuQuadMaterial.h"
#include "ui/NMenuTextFont.h"
#include "ui/OptionsMenu.h"
#include "ui/PauseMenu.h"
#include "ui/TextEntryMenu.h"
#include "ui/TitleMenu.h"
#include "ui/VideoMenu.h"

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

// What the menu materials read; the values of no menu without a manager.
uint32_t OpacityColor()
{
    const NMenuMgr* manager = NMenuMgr::GetExisting();
    const NColor32 colour = manager ? manager->GetFadeColor() : NColor32(255, 255, 255, 255);
    return PackRGBA(colour.r, colour.g, colour.b, colour.a);
}

float SlideOffset()
{
    const NMenuMgr* manager = NMenuMgr::GetExisting();
    return manager ? manager->GetSlideOffset() : 0.0f;
}

void AdjustOffset(NAppServices::MenuOffset which, float& offset)
{
    const NMenuMgr* manager = NMenuMgr::GetExisting();
    const NMenu* top = manager ? manager->GetTopMenu() : nullptr;
    if (!top)
        return;
    switch (which)
    {
    case NAppServices::kMenuOffsetX:
        top->AdjustXOffset(offset);
        break;
    case NAppServices::kMenuOffsetY:
        top->AdjustYOffset(offset);
        break;
    case NAppServices::kMenuOffsetTitleY:
        top->AdjustTitleOffset(offset);
        break;
    }
}

float BackdropOpacity()
{
    const NMenuMgr* manager = NMenuMgr::GetExisting();
    return manager ? manager->GetBackdropOpacity() : 0.0f;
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
    case NBaseGame::kVideoMenu:
        return new VideoMenu();
    case NBaseGame::kAudioMenu:
        return new AudioMenu();
    case NBaseGame::kControlsMenu:
        return new ControlsMenu();
    case NBaseGame::kGameOptionsMenu:
        return new GameOptionsMenu();
    case NBaseGame::kAboutMenu:
        return new AboutMenu();
    case NBaseGame::kControlGroupsMenu:
        return new ControlGroupsMenu();
    case NBaseGame::kMouseMenu:
        return new MouseMenu();
    case NBaseGame::kBrightnessMenu:
        return new BrightnessMenu();
    case NBaseGame::kAccessibilityMenu:
        return new AccessibilityMenu();
    case NBaseGame::kLanguageMenu:
        return new LanguageMenu();
    case NBaseGame::kJoysticksMenu:
        return new JoysticksMenu();
    default:
        return nullptr;
    }
}

NMenu* CreateBindings(NHashedString groupId, NHashedString controlId)
{
    return new BindingsMenu(groupId, controlId);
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
    services.menuOpacityColor = &OpacityColor;
    services.menuSlideOffset = &SlideOffset;
    services.menuAdjustOffset = &AdjustOffset;
    services.menuBackdropOpacity = &BackdropOpacity;
    services.createMenu = &CreateMenu;
    services.createConfirmationMenu = &CreateConfirmation;
    services.createTextEntryMenu = &CreateTextEntry;
    services.createBindingsMenu = &CreateBindings;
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

NMenuEnvironment GetDrawnMenuEnvironment()
{
    NMenuEnvironment environment;
    environment.menuFont = [] {
        static NMenuTextFont font(&FindApplicationMenuFont);
        return FindApplicationMenuFont() ? static_cast<NMenuFont*>(&font) : nullptr;
    };
    environment.playSound = &PlayMenuSound;
    environment.createItemQuadMaterial = []() -> NMaterialInterface* { return CreateMenuQuadMaterial(); };
    environment.createUnderlayMaterial = []() -> NMaterialInterface* {
        NBaseGame* game = NBaseGame::GetInstance();
        return game ? game->CreateMenuUnderlayMaterial() : nullptr;
    };
    environment.createTitleMaterial = []() -> NMaterialInterface* { return new NDefaultTitleScreenMaterial(); };
    environment.createBackdropMaterial = []() -> NMaterialInterface* { return new NConsoleBackdropMaterial(1); };
    environment.createCalibrationMaterial = []() -> NMaterialInterface* { return new NDefaultCalibrationMaterial(); };
    return environment;
}
