#pragma once
// What the menus and cinematics ask of the application: the menus it makes
// (each new, owned by the caller until opened, or null when this program has
// none, so a game can put its own in place), the game flow they lead to, and
// the input devices, the window's typed text, clipboard and web pages. The
// application object answers (NBaseGame); Get reaches it the way
// NBaseGame::GetInstance does. Main thread only.

#include "core/NHashedString.h"
#include "core/NString.h"

class ConfirmationMenu;
class NAppPlatform;
class NMenu;
class NTextInputListener;
class TextEntryMenu;

class NAppFlow
{
public:
    static NAppFlow* Get();

    virtual NMenu* CreateTitleMenu(bool demo) = 0;
    virtual NMenu* CreatePauseMenu() = 0;
    virtual NMenu* CreateOptionsMenu() = 0;
    virtual NMenu* CreateVideoMenu() = 0;
    virtual NMenu* CreateAudioMenu() = 0;
    virtual NMenu* CreateControlsMenu() = 0;
    virtual NMenu* CreateGameOptionsMenu() = 0;
    virtual NMenu* CreateAccessibilityMenu() = 0;
    virtual NMenu* CreateAboutMenu() = 0;
    virtual NMenu* CreateLanguageMenu() = 0;
    virtual NMenu* CreateBrightnessMenu() = 0;
    virtual NMenu* CreateControlGroupsMenu() = 0;
    virtual NMenu* CreateMouseMenu() = 0;
    virtual NMenu* CreateJoysticksMenu() = 0;
    // The capture screen for one control of a registered group.
    virtual NMenu* CreateBindingsMenu(NHashedString groupId, NHashedString controlId) = 0;
    virtual ConfirmationMenu* CreateConfirmationMenu(bool withCancel) = 0;
    virtual TextEntryMenu* CreateTextEntryMenu(bool withCancel) = 0;
    virtual bool UsesDefaultTitleItems() const = 0;
    virtual NString GetPauseMenuExtraText() const = 0;
    virtual const char* GetTitle() const = 0;

    virtual bool StartNewGame() = 0;
    virtual void RequestPause(bool pause) = 0;
    virtual void LeaveGame(bool deferred) = 0;
    virtual void EnterTitleScreen(int) = 0;
    // Ends the program after this frame; cause: what asked for it ("Alt+F4"),
    // which the log names.
    virtual void Quit(const char* cause) = 0;
    // The next start-up cinematic, or the game or the title menu after the last.
    virtual void AdvanceIntroSplash() = 0;
    // Set while a menu captures raw input: the console key is then the menu's.
    virtual void SetInputCaptureMenuOpen(bool open) = 0;
    virtual void SetUpDefaultControlBindings() = 0;
    // Closes and opens the input devices again, so newly attached ones count.
    virtual void RestartInput() = 0;

    // Typed text goes to the topmost listener.
    virtual void PushTextInputListener(NTextInputListener* listener) = 0;
    virtual void RemoveTextInputListener(NTextInputListener* listener) = 0;
    // The window system (clipboard); null before the program installs it.
    virtual NAppPlatform* GetPlatform() const = 0;
    // Opens a web page, leaving fullscreen first.
    virtual void OpenUrl(const NString& url) = 0;

protected:
    ~NAppFlow() = default;
};
