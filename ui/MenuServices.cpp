/*
 * Connects the application framework to the menu system through service tables. One object,
 * gEngineMenus, stands behind three entries: running the menus, creating stock menus and creating
 * start-up cinematics; a second object serves the console's text prompt. Calls that only ask for
 * state use the existing manager and give neutral values when there is none, while those that run
 * or open menus go through GetInstance. InstallMenus sets the environment and fills the entries,
 * and GetDrawnMenuEnvironment makes an environment with the engine's font, sound and materials.
 */
#include "ui/MenuServices.h"

#include "app/NAppDrawing.h"
#include "app/NAppFlow.h"
#include "app/NAppServices.h"
#include "app/NBaseGame.h"
#include "app/NConsoleCommands.h"
#include "audio/NAudioMgr.h"
#include "render/NPictureMaterials.h"
#include "ui/AboutMenu.h"
#include "ui/AccessibilityMenu.h"
#include "ui/AudioMenu.h"
#include "ui/BindingsMenu.h"
#include "ui/BrightnessMenu.h"
#include "ui/ConfirmationMenu.h"
#include "ui/ControlGroupsMenu.h"
#include "ui/ControlsMenu.h"
#include "ui/GameOptionsMenu.h"
#include "ui/JoysticksMenu.h"
#include "ui/LanguageMenu.h"
#include "ui/MouseMenu.h"
#include "ui/NConsoleBackdrop.h"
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
// The engine's menus, stock menus and start-up cinematics behind the
// application's service table.
class NEngineMenus final : public NMenuServices, public NStockMenuServices, public NCinematicServices
{
public:
    int32_t BlockingCount() override;
    void Update(float engineTime) override;
    void HandleInput() override;
    void DestroyAll() override;
    bool OpenTitle() override;
    bool OpenPause() override;
    uint32_t OpacityColor() override;
    float SlideOffset() override;
    void AdjustOffset(MenuOffset which, float& offset) override;
    float BackdropOpacity() override;
    // Removes the manager itself, whereas DestroyAll removes its menus and leaves the manager in
    // place.
    void Teardown() override { NMenuMgr::DestroyInstance(); }

    NMenu* CreateMenu(int32_t kind, bool flag) override;
    ConfirmationMenu* CreateConfirmationMenu(bool withCancel) override { return new ConfirmationMenu(withCancel); }
    TextEntryMenu* CreateTextEntryMenu(bool withCancel) override { return new TextEntryMenu(withCancel); }
    NMenu* CreateBindingsMenu(NHashedString groupId, NHashedString controlId) override
    {
        return new BindingsMenu(groupId, controlId);
    }

    NTask* CreateLogoSplash() override { return new NLogoSplashCinematic(); }
    NTask* CreateLeadIn() override { return new NLeadInCinematic(); }
    void SetDuration(NTask* cinematic, float seconds) override;
};

// Holds no data of its own. The three table entries point at it through its three base classes,
// and it lives until the program ends.
NEngineMenus gEngineMenus;

int32_t NEngineMenus::BlockingCount()
{
    // GetExisting keeps a mere question from needing a manager, for example after Teardown.
    const NMenuMgr* manager = NMenuMgr::GetExisting();
    return manager ? manager->CountBlockingMenus() : 0;
}

void NEngineMenus::Update(float engineTime)
{
    NMenuMgr::GetInstance()->Update(engineTime);
}

void NEngineMenus::HandleInput()
{
    NMenuMgr::GetInstance()->ProcessInput();
}

// What the menu materials read; the values of no menu without a manager.
uint32_t NEngineMenus::OpacityColor()
{
    const NMenuMgr* manager = NMenuMgr::GetExisting();
    const NColor32 colour = manager ? manager->GetFadeColor() : NColor32(255, 255, 255, 255);
    return PackRGBA(colour.r, colour.g, colour.b, colour.a);
}

float NEngineMenus::SlideOffset()
{
    const NMenuMgr* manager = NMenuMgr::GetExisting();
    return manager ? manager->GetSlideOffset() : 0.0f;
}

void NEngineMenus::AdjustOffset(MenuOffset which, float& offset)
{
    const NMenuMgr* manager = NMenuMgr::GetExisting();
    // The menu on top changes offset in place; without one it keeps the caller's value.
    const NMenu* top = manager ? manager->GetTopMenu() : nullptr;
    if (!top)
        return;
    switch (which)
    {
    case kMenuOffsetX:
        top->AdjustXOffset(offset);
        break;
    case kMenuOffsetY:
        top->AdjustYOffset(offset);
        break;
    case kMenuOffsetTitleY:
        top->AdjustTitleOffset(offset);
        break;
    }
}

float NEngineMenus::BackdropOpacity()
{
    const NMenuMgr* manager = NMenuMgr::GetExisting();
    return manager ? manager->GetBackdropOpacity() : 0.0f;
}

void NEngineMenus::DestroyAll()
{
    if (NMenuMgr* manager = NMenuMgr::GetExisting())
        manager->DestroyAllMenus();
}

// The title menu after the start-up cinematics: shown at once, without its fade-in.
bool NEngineMenus::OpenTitle()
{
    NAppFlow* game = NAppFlow::Get();
    // A missing application and one that makes no title menu both end in false, with nothing
    // opened.
    NMenu* title = game ? game->CreateTitleMenu(false) : nullptr;
    if (!title)
        return false;
    // Has to be counted before OpenMenu, while the fade-in is still to come. Adding one keeps any
    // skips already counted on the menu.
    ++title->mFadesToSkip;
    NMenuMgr::GetInstance()->OpenMenu(title);
    return true;
}

bool NEngineMenus::OpenPause()
{
    NAppFlow* game = NAppFlow::Get();
    NMenu* pause = game ? game->CreatePauseMenu() : nullptr;
    if (!pause)
        return false;
    NMenuMgr::GetInstance()->OpenMenu(pause);
    return true;
}

// Gives a new menu that is not yet opened; opening it is left to the caller. A kind outside the
// list gives null, so the result must be tested.
NMenu* NEngineMenus::CreateMenu(int32_t kind, bool)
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
        // OptionsMenu needs this second step after construction; without it the caller would get
        // the page before its items are built.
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

class NMenuConsole final : public NMenuConsoleServices
{
public:
    void OpenTextEntryMenu(const char* prompt) override
    {
        NAppFlow* game = NAppFlow::Get();
        TextEntryMenu* menu = game ? game->CreateTextEntryMenu(false) : nullptr;
        if (!menu)
            return;
        // Set before the menu opens, so that the prompt is there from the start.
        menu->SetPrompt(NString(prompt));
        NMenuMgr::GetInstance()->OpenMenu(menu);
    }
};

NMenuConsole gMenuConsole;

void NEngineMenus::SetDuration(NTask* cinematic, float seconds)
{
    // The cast gives null for a null task or one of another class, and the duration is then
    // dropped, so other cinematics can be passed as well.
    if (auto* splash = dynamic_cast<NIntroSplashCinematic*>(cinematic))
        splash->SetDuration(seconds);
}
} // namespace

void InstallMenus(NAppServices& services, NConsoleSubsystems* console, const NMenuEnvironment& environment)
{
    // Set before the entries are filled, so a menu created through them finds its font, sounds and
    // materials.
    NMenuMgr::SetEnvironment(environment);
    services.menus = &gEngineMenus;
    services.stockMenus = &gEngineMenus;
    services.cinematics = &gEngineMenus;
    if (console)
        console->menus = &gMenuConsole;
}

void PlayMenuSound(NHashedString sound, NHashedString bus)
{
    NAudioMgr::GetInstance()->PlaySound(sound, bus, 0.0f);
}

NMenuEnvironment GetDrawnMenuEnvironment()
{
    NMenuEnvironment environment;
    environment.menuFont = [] {
        // One wrapper is made at the first call and kept. It is given the finding function, not a
        // font, and each call checks anew whether the application has one, so a null result can
        // turn into a font later. Users such as LanguageExportMenu test for null.
        static NMenuTextFont font(&FindApplicationMenuFont);
        return FindApplicationMenuFont() ? static_cast<NMenuFont*>(&font) : nullptr;
    };
    environment.playSound = &PlayMenuSound;
    environment.createItemQuadMaterial = []() -> NMaterialInterface* { return CreateMenuQuadMaterial(); };
    environment.createUnderlayMaterial = []() -> NMaterialInterface* {
        // The application chooses the panel material; without an application the result is null.
        NAppDrawing* game = NAppDrawing::Get();
        return game ? game->CreateMenuUnderlayMaterial() : nullptr;
    };
    // Each call makes a new object and no pointer to it is kept here, so it belongs to the
    // receiver.
    environment.createTitleMaterial = []() -> NMaterialInterface* { return new NDefaultTitleScreenMaterial(); };
    environment.createBackdropMaterial = []() -> NMaterialInterface* { return new NConsoleBackdropMaterial(1); };
    environment.createCalibrationMaterial = []() -> NMaterialInterface* { return new NDefaultCalibrationMaterial(); };
    return environment;
}
