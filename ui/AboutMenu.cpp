/*
 * Builds a small menu whose site item opens a web address and whose every other Accept closes it.
 * The base class sees each message first, then HandleInput tells the site item from the rest by
 * its id.
 */
#include "ui/AboutMenu.h"

#include "app/NAppFlow.h"
#include "ui/NMenuItem.h"
#include "ui/NMenuMgr.h"
#include "ui/StockMenuItems.h"

namespace
{
constexpr NFixedNameGetter kSection = FixedName<"AboutMenu">;
} // namespace

AboutMenu::AboutMenu()
{
    AddMenuButton(*this, kSection(), FixedName<"Back">(), 512.0f, 576.0f)->mId = gNullNameId;
    AddMenuLabel(*this, GetMenuText(kSection(), FixedName<"PlaceholderText">()).ExpandNewlineEscapes(), 512.0f, 192.0f,
                 0, 1.0f);
    // The item shows the same constant that HandleInput opens.
    AddItem(new NMenuItem(NString(kSiteAddress), 512.0f, 256.0f, 0, NMenuMgr::GetMenuFont(), GetMenuTextScale(1.0f),
                          FixedName<"SiteButton">()));
    AddUnderlay(80.0f, 64.0f);
}

void AboutMenu::HandleInput(int32_t message, const NMenuPointerEvent* pointer)
{
    NMenu::HandleInput(message, pointer);
    if (message != kMenuAccept)
        return;
    const NMenuItem* selected = GetSelectedItem();
    if (selected && selected->mId == FixedName<"SiteButton">())
    {
        // Opened as one argument of xdg-open, without a shell, and not at all
        // in an unattended run (the platform layer's rules).
        if (NAppFlow* game = NAppFlow::Get())
            game->OpenUrl(NString(kSiteAddress));
        // Returns even when there is no application to open the address, so this item never closes
        // the menu.
        return;
    }
    NMenuMgr::GetInstance()->CloseMenu();
}
