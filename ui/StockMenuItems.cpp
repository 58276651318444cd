/*
 * Helpers that menus share for building their items and for leaving a settings page. Texts come
 * from the "Menus" file, and scales are set against a character height of 56 units, so a layout
 * keeps its size when the font changes. The Add functions create an item with the current menu
 * font and return what the menu's AddItem gives back, for further set-up by the caller.
 */
#include "ui/StockMenuItems.h"

#include "app/NAppFlow.h"
#include "ui/ConfirmationMenu.h"
#include "ui/NLocMgr.h"
#include "ui/NMenu.h"
#include "ui/NMenuFont.h"
#include "ui/NMenuItem.h"
#include "ui/NMenuMgr.h"
#include "ui/NMenuQuad.h"

#include <algorithm>
#include <cmath>

NString GetMenuText(NHashedString section, NHashedString key)
{
    return NLocMgr::GetInstance()->GetString(FixedName<"Menus">(), section, key);
}

float GetMenuTextScale(float s)
{
    const NMenuFont* font = NMenuMgr::GetMenuFont();
    // A missing font or one of size zero counts as 56, which leaves s unchanged and avoids
    // dividing by zero. A font of height 28 turns s = 1 into 2.
    const float size = font && font->GetSize() > 0.0f ? font->GetSize() : 56.0f;
    return s * 56.0f / size;
}

NMenuItem* AddMenuButton(NMenu& menu, NHashedString section, NHashedString key, float x, float y, int32_t alignment,
                         float scale)
{
    // The key picks the text and also becomes the item's id, the value that menus such as
    // PauseMenu compare on Accept.
    return menu.AddItem(new NMenuItem(GetMenuText(section, key), x, y, alignment, NMenuMgr::GetMenuFont(),
                                      GetMenuTextScale(scale), key));
}

NMenuItem* AddMenuLabel(NMenu& menu, const NString& text, float x, float y, int32_t alignment, float scale)
{
    return menu.AddItem(
        new NMenuLabel(text, x, y, alignment, NMenuMgr::GetMenuFont(), GetMenuTextScale(scale), gNullNameId));
}

NMenuItem* AddMenuSpinner(NMenu& menu, const NString& text, NHashedString id, float x, float y, int32_t alignment,
                          float scale)
{
    NMenuItem* spinner =
        menu.AddItem(new NMenuItem(text, x, y, alignment, NMenuMgr::GetMenuFont(), GetMenuTextScale(scale), id));
    spinner->mClickKind = NMenuItem::kClickLeftRight;
    return spinner;
}

NMenuUnderlay* AddCentredUnderlay(NMenu& menu, float minWidth)
{
    NMenuUnderlay* underlay = menu.AddUnderlay(80.0f, 64.0f);
    const float moved = std::fabs(512.0f - underlay->mCenterX);
    underlay->mCenterX = 512.0f;
    underlay->mWidth = std::max(minWidth, underlay->mWidth + moved);
    // Centre and width were written straight into the fields, so the layout has to be worked out
    // again.
    underlay->UpdateLayout();
    return underlay;
}

void CloseTopMenuCallback(void*)
{
    NMenuMgr::GetInstance()->CloseMenu();
}

void LeaveSettingsPage(NMenu& page, bool changed, NHashedString section, void (*onYes)(void* page))
{
    NMenuMgr* manager = NMenuMgr::GetInstance();
    NAppFlow* game = NAppFlow::Get();
    // Null when nothing changed, when there is no game, or when the factory makes no menu; in all
    // three cases the page closes without a question.
    ConfirmationMenu* confirmation = changed && game ? game->CreateConfirmationMenu(true) : nullptr;
    if (!confirmation)
    {
        manager->CloseMenu();
        return;
    }
    confirmation->SetMessage(GetMenuText(section, FixedName<"ConfirmChanges">()));
    // A plain pointer to the page, which must therefore stay alive until the question is answered.
    confirmation->mUserData = &page;
    confirmation->mOnYes = onYes;
    // No ends in the same CloseMenu call as leaving an unchanged page.
    confirmation->mOnNo = &CloseTopMenuCallback;
    manager->OpenMenu(confirmation);
}
