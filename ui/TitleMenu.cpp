/*
 * Runs the title screen from menu messages: opening and revealing show the picture, covering and
 * closing hide it, accepting acts on the selected entry by its id, and each frame message advances
 * the intro fade. Two members carry state between messages. mIntroTime counts the fade down and is
 * set to -1 to stop it, while mExitRequested is raised by the confirmation's callback and consumed
 * when this menu is revealed again.
 */
#include "ui/TitleMenu.h"

#include "app/EngineSettings.h"
#include "app/NAppFlow.h"
#include "app/NAppFrame.h"
#include "app/NAppNames.h"
#include "app/NAppScreen.h"
#include "render/NRenderable.h"
#include "render/NRenderer.h"
#include "ui/ConfirmationMenu.h"
#include "ui/NCinematic.h"
#include "ui/NMenuItem.h"
#include "ui/NMenuMgr.h"
#include "ui/NMenuQuad.h"
#include "ui/StockMenuItems.h"

namespace
{
constexpr NFixedNameGetter kSection = FixedName<"TitleMenu">;
} // namespace

TitleMenu::TitleMenu()
{
    BuildItems();
    // Set after BuildItems, which puts the time at 0; the other order would leave no intro fade.
    mIntroTime = kIntroSeconds;
}

TitleMenu::~TitleMenu()
{
    NMenuQuadShape::DestroyMesh(mTitlePicture);
    mTitlePicture = nullptr;
}

void TitleMenu::BuildItems()
{
    mIntroTime = 0.0f;
    mTitlePicture = nullptr;
    const NAppFlow* game = NAppFlow::Get();
    if (game && game->UsesDefaultTitleItems())
    {
        // The picture starts hidden and is shown on kMenuOpened or kMenuRevealed. Without the
        // default title items it stays null, which ShowPicture accepts.
        mTitlePicture = NMenuQuadShape::MakeMesh(NMenuQuadShape::kFullScreenPositions);
        const NMenuEnvironment& environment = NMenuMgr::GetEnvironment();
        mTitlePicture->mMaterial = environment.createTitleMaterial ? environment.createTitleMaterial() : nullptr;
        mTitlePicture->SetVisible(false);
        if (NRenderer* renderer = NRenderer::GetExisting())
            renderer->AddToRenderGroup(mTitlePicture, NAppNames::Get()->GetDefaultTitleScreenGroupId());
    }
    mExitRequested = false;
    mCancelLocked = true;

    AddMenuButton(*this, kSection(), FixedName<"NewGame">(), 512.0f, 520.0f);
    // Counts only the entries added, so the rows have no gaps: Options lands at 576 and Exit at
    // 632. In demo mode both are skipped.
    int32_t placed = 0;
    for (const NHashedString key : {FixedName<"Options">(), FixedName<"Exit">()})
    {
        if (EngineSettings::kDemoMode.Get())
            continue;
        AddMenuButton(*this, kSection(), key, 512.0f, 576.0f + 56.0f * static_cast<float>(placed++));
    }
    AddUnderlay(80.0f, 64.0f);
}

bool TitleMenu::OverridesSlide(int32_t direction, int32_t fadeState) const
{
    return direction == NMenuMgr::kForward && fadeState == NMenuMgr::kFadingIn && !mForceSlide;
}

void TitleMenu::ShowPicture(bool shown)
{
    if (mTitlePicture)
        mTitlePicture->SetVisible(shown);
}

void TitleMenu::HandleInput(int32_t message, const NMenuPointerEvent* pointer)
{
    NMenu::HandleInput(message, pointer);
    NAppFlow* game = NAppFlow::Get();
    NMenuMgr* manager = NMenuMgr::GetInstance();
    switch (message)
    {
    case kMenuOpened:
        if (game)
            game->EnterTitleScreen(0);
        ShowPicture(true);
        break;
    case kMenuClosing:
    case kMenuCovered:
        ShowPicture(false);
        // Stops the intro, so a return to this menu shows the screen at the full value instead of
        // resuming the fade.
        mIntroTime = -1.0f;
        if (NAppScreen* screen = NAppScreen::Get())
            screen->SetFadeValue(1.0f);
        break;
    case kMenuRevealed:
        ShowPicture(true);
        if (mExitRequested)
        {
            mExitRequested = false;
            if (game)
                game->Quit("the title menu's Exit");
        }
        break;
    case kMenuAccept:
    {
        const NMenuItem* selected = GetSelectedItem();
        if (!selected || !game)
            break;
        if (selected->mId == FixedName<"NewGame">())
        {
            game->LeaveGame(false);
            // The menus close only if the new game starts; otherwise the title menu stays open.
            if (game->StartNewGame())
                manager->CloseAll(NMenuMgr::kForward);
        }
        else if (selected->mId == FixedName<"Options">())
        {
            manager->OpenMenu(game->CreateOptionsMenu());
        }
        else if (selected->mId == FixedName<"Exit">())
        {
            ConfirmationMenu* confirmation = game->CreateConfirmationMenu(false);
            if (!confirmation)
                break;
            confirmation->SetMessage(GetMenuText(kSection(), FixedName<"ConfirmExit">()));
            confirmation->mUserData = this;
            confirmation->mOnYes = &TitleMenu::OnConfirmExit;
            manager->OpenMenu(confirmation);
        }
        break;
    }
    case kMenuFrame:
        UpdateIntroFade();
        break;
    default:
        break;
    }
}

void TitleMenu::UpdateIntroFade()
{
    NAppFrame* game = NAppFrame::Get();
    if (!game)
        return;
    float fade = 1.0f;
    if (mIntroTime > 0.0f)
    {
        // The time left runs down from 1.5, so the eased ratio is subtracted from 1: near 1.5 s
        // the fade value is near 0, and with 0.75 s left SmootherStep gets 0.5. The second test
        // leaves the value at 1 on the frame that reaches or passes zero.
        mIntroTime -= game->GetClock().mEngineDelta;
        if (mIntroTime > 0.0f)
            fade = 1.0f - SmootherStep(mIntroTime / kIntroSeconds);
    }
    NAppScreen::Get()->SetFadeValue(fade);
}

void TitleMenu::OnConfirmExit(void* userData)
{
    // Only records the answer; quitting waits for kMenuRevealed. userData must be the TitleMenu
    // that was stored in the confirmation's mUserData.
    static_cast<TitleMenu*>(userData)->mExitRequested = true;
    NMenuMgr::GetInstance()->CloseAll(NMenuMgr::kBack);
}
