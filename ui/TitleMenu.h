#pragma once
// The title screen: a full-screen title picture, the entries New Game,
// Options and Exit (New Game alone in demo mode), and a fade of the whole
// screen from black over 1.5 s after it is built, eased in and out, while it
// is the top menu. Cancel does nothing here; Exit asks for confirmation, and
// Yes quits once the confirmation has closed. Made by
// NBaseGame::CreateTitleMenu. Main thread only.

#include "ui/NMenu.h"

class NMesh;

class TitleMenu : public NMenu
{
public:
    static constexpr float kIntroSeconds = 1.5f;

    TitleMenu();
    ~TitleMenu() override;

    void HandleInput(int32_t message, const NMenuPointerEvent* pointer) override;
    bool IsTitleMenu() const override { return true; }
    bool FadesBackdropIn() const override { return !mSkipBackdropFade; }
    bool FadesBackdropOut() const override { return true; }
    // Opened forwards it fades in without sliding, unless made to slide.
    bool OverridesSlide(int32_t direction, int32_t fadeState) const override;

    void BuildItems();
    // Yes to the Exit question (userData: the title menu).
    static void OnConfirmExit(void* userData);

    NMesh* mTitlePicture = nullptr;
    bool mExitRequested = false;
    float mIntroTime = 0.0f; // seconds left of the screen fade-in; -1 once stopped

private:
    void ShowPicture(bool shown);
    void UpdateIntroFade();
};
