/*
 * Builds an options page holding just Back, and sends both accepting Back and Cancel through
 * Leave, which passes mChanged on so that a change is confirmed first.
 */
#include "ui/GameOptionsMenu.h"

#include "ui/NMenuMgr.h"
#include "ui/StockMenuItems.h"

namespace
{
constexpr NFixedNameGetter kSection = FixedName<"GameOptionsMenu">;
} // namespace

GameOptionsMenu::GameOptionsMenu()
{
    AddMenuButton(*this, kSection(), FixedName<"Back">(), 512.0f, 576.0f);
    mCancelLocked = true;
    AddUnderlay(80.0f, 64.0f);
}

void GameOptionsMenu::Leave()
{
    // The engine's page has nothing to apply: Yes leaves like No.
    LeaveSettingsPage(*this, mChanged, kSection(), &CloseTopMenuCallback);
}

void GameOptionsMenu::HandleInput(int32_t message, const NMenuPointerEvent* pointer)
{
    NMenu::HandleInput(message, pointer);
    // Index 0 is Back, the page's one button.
    if ((message == kMenuAccept && mSelected == 0) || message == kMenuCancel)
        Leave();
}
