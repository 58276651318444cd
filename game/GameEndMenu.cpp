/*
 * Shows the outcome of a finished game and passes the player's choice on to GameEndMenuState,
 * which also supplies the key of the result text. The game flow reaches this menu only through the
 * two function pointers that InstallGameMenuAccess stores, so it needs no knowledge of the menu
 * classes.
 */
#include "game/GameEndMenu.h"

#include "core/RichText.h"
#include "game/GameFlow.h"
#include "ui/NLocMgr.h"
#include "ui/NMenuItem.h"
#include "ui/NMenuMgr.h"
#include "ui/StockMenuItems.h"

namespace
{
NString GameText(NHashedString key)
{
    return NLocMgr::GetInstance()->GetString(kGameStringTable(), FixedName<"GameEndMenu">(), key);
}

bool OpenGameEnd(bool victory)
{
    NMenuMgr::GetInstance()->OpenMenu(new GameEndMenu(victory));
    return true;
}

void CloseAllMenus()
{
    NMenuMgr::GetInstance()->CloseAll(NMenuMgr::kBack);
}
} // namespace

GameEndMenu::GameEndMenu(bool victory) : mState(victory)
{
    mFadeInTime = 0.25f;
    mFadeOutTime = 0.25f;
    // Locks cancelling, which leaves the item below as the way out of this menu.
    mCancelLocked = true;
    const float scale = GetMenuTextScale(1.0f);
    // The one choice comes first: a menu opens on its first item, so Accept
    // leaves at once and the choice shows selected.
    AddItem(new NMenuItem(GameText(FixedName<"Return">()), 512.0f, 512.0f, 0, NMenuMgr::GetMenuFont(), scale,
                          kReturnItemId()));
    // Added second but placed higher, at y 400 against 512 for the choice.
    mResultLabel = AddItem(new NMenuLabel(ParseMarkupText(GameText(mState.GetResultKey())), 512.0f, 400.0f, 0,
                                          NMenuMgr::GetMenuFont(), scale, gNullNameId));
    AddUnderlay(80.0f, 64.0f);
}

void GameEndMenu::HandleInput(int32_t message, const NMenuPointerEvent* pointer)
{
    // The base class handles the message first, so the selection read below already reflects it.
    NMenu::HandleInput(message, pointer);
    if (message != kMenuAccept)
        return;
    // With nothing selected the accept is dropped and the state stays unchanged.
    if (const NMenuItem* selected = GetSelectedItem())
        mState.Accept(selected->mId);
}

void InstallGameMenuAccess()
{
    GetGameMenuAccess() = NGameMenuAccess{&OpenGameEnd, &CloseAllMenus};
}
