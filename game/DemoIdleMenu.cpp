/*
 * Connects the menu's widgets to a countdown state that makes the decisions. HandleInput passes
 * accept and cancel on to mState and copies its seconds into the label on kMenuFrame, while Tick
 * and LateTick only drive mState. Texts are fetched by key from the game's string table.
 */
#include "game/DemoIdleMenu.h"

#include "ui/NLocMgr.h"
#include "ui/NMenuItem.h"
#include "ui/NMenuMgr.h"
#include "ui/StockMenuItems.h"

namespace
{
NString GameText(NHashedString key)
{
    return NLocMgr::GetInstance()->GetString(kGameStringTable(), FixedName<"DemoIdleMenu">(), key);
}
} // namespace

DemoIdleMenu::DemoIdleMenu(float countdown) : NTickable(kFrameGroup), mState(countdown)
{
    mFadeInTime = 0.25f;
    mFadeOutTime = 0.25f;
    const float scale = GetMenuTextScale(1.0f);
    AddItem(new NMenuItem(GameText(FixedName<"Prompt">()), 512.0f, 480.0f, 0, NMenuMgr::GetMenuFont(), scale,
                          kResumeItemId()));
    // CountdownText reads mState, which the initialiser list has already built, so the label shows
    // the real starting count at once.
    mCountdownLabel = AddItem(new NMenuLabel(CountdownText(), 512.0f, 400.0f, 0, NMenuMgr::GetMenuFont(), scale,
                                             gNullNameId));
    AddUnderlay(80.0f, 64.0f);
}

NString DemoIdleMenu::CountdownText() const
{
    return FormatCountdownText(GameText(FixedName<"Countdown">()).GetText(), mState.GetWholeSeconds());
}

void DemoIdleMenu::HandleInput(int32_t message, const NMenuPointerEvent* pointer)
{
    NMenu::HandleInput(message, pointer);
    switch (message)
    {
    case kMenuAccept:
        // With nothing selected, accept is ignored and the count goes on.
        if (const NMenuItem* selected = GetSelectedItem())
            mState.Accept(selected->mId);
        break;
    case kMenuCancel: mState.Cancel(mCancelLocked); break;
    case kMenuFrame: mCountdownLabel->SetText(CountdownText()); break;
    default: break;
    }
}

void DemoIdleMenu::Tick(float dt, uint8_t /*mask*/)
{
    mState.Tick(dt);
}

void DemoIdleMenu::LateTick(float /*dt*/, uint8_t /*mask*/)
{
    mState.LateTick();
}
