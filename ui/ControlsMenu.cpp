/*
 * Puts up four buttons and, on accept, opens the screen that belongs to the selected one or closes
 * the menu.
 */
#include "ui/ControlsMenu.h"

#include "app/NAppFlow.h"
#include "ui/NMenuMgr.h"
#include "ui/StockMenuItems.h"

namespace
{
constexpr NFixedNameGetter kSection = FixedName<"ControlsMenu">;
} // namespace

ControlsMenu::ControlsMenu()
{
    if (NAppFlow* app = NAppFlow::Get())
        app->RestartInput();
    float y = 300.0f;
    // The order here gives the item indices that HandleInput switches on, 0 for Bindings to 3 for
    // Back, so both must change together. The rows stand at 300, 356, 412 and 468.
    for (const NHashedString key :
         {FixedName<"Bindings">(), FixedName<"Mouse">(), FixedName<"Joysticks">(), FixedName<"Back">()})
    {
        AddMenuButton(*this, kSection(), key, 512.0f, y);
        y += 56.0f;
    }
    AddUnderlay(80.0f, 64.0f);
}

void ControlsMenu::HandleInput(int32_t message, const NMenuPointerEvent* pointer)
{
    NMenu::HandleInput(message, pointer);
    if (message != kMenuAccept)
        return;
    NMenuMgr* manager = NMenuMgr::GetInstance();
    NAppFlow* game = NAppFlow::Get();
    switch (mSelected)
    {
    case 0:
        // Without the application object the first three buttons do nothing, while Back still
        // closes.
        if (game)
            manager->OpenMenu(game->CreateControlGroupsMenu());
        break;
    case 1:
        if (game)
            manager->OpenMenu(game->CreateMouseMenu());
        break;
    case 2:
        if (game)
            manager->OpenMenu(game->CreateJoysticksMenu());
        break;
    case 3:
        manager->CloseMenu();
        break;
    default:
        break;
    }
}
