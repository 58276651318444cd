#include "ui/GameOptionsMenu.h"

#include "app/NBaseGame.h"
#include "ui/ConfirmationMenu.h"
#include "ui/NMenuMgr.h"
#include "ui/StockMenuItems.h"

namespace
{
const char* const kSection = "GameOptionsMenu";
} // namespace

GameOptionsMenu::GameOptionsMenu()
{
    AddMenuButton(*this, kSection, "Back", 512.0f, 576.0f);
    mCancelLocked = true;
    AddUnderlay(80.0f, 64.0f);
}

void GameOptionsMenu::Leave()
{
    NMenuMgr* manager = NMenuMgr::GetInstance();
    NBaseGame* game = NBaseGame::GetInstance();
    ConfirmationMenu* confirmation = mChanged && game ? game->CreateConfirmationMenu(true) : nullptr;
    if (!confirmation)
    {
        manager->CloseMenu();
        return;
    }
    confirmation->SetMessage(GetMenuText(kSection, "ConfirmChanges"));
    confirmation->mUserData = this;
    confirmation->mOnYes = &CloseTopMenuCallback;
    confirmation->mOnNo = &CloseTopMenuCallback;
    manager->OpenMenu(confirmation);
}

void GameOptionsMenu::HandleInput(int32_t message, const NMenuPointerEvent* pointer)
{
    NMenu::HandleInput(message, pointer);
    if ((message == kMenuAccept && mSelected == 0) || message == kMenuCancel)
        Leave();
}
