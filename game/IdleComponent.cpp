/*
 * Tick adds up the time without input and LateTick compares it with a limit, opening the demo idle
 * menu once it is exceeded; the two share mIdleTime.
 */
#include "game/IdleComponent.h"

#include "app/EngineSettings.h"
#include "app/NAppFrame.h"
#include "game/DemoIdleMenu.h"
#include "input/NControlMgr.h"
#include "ui/NMenu.h"
#include "ui/NMenuMgr.h"

IdleComponent::IdleComponent() : NTickable(kFrameGroup)
{
}

NHashedString IdleComponent::GetComponentName() const
{
    static const NHashedString id = NHashedString::FromText("Idle");
    return id;
}

void IdleComponent::Tick(float dt, uint8_t /*mask*/)
{
    if (NControlMgr::GetInstance()->AnyInputActive())
    {
        mIdleTime = 0.0f;
        return;
    }
    // Without a menu manager no menu can hold the count, so the time runs on.
    NMenuMgr* menus = NMenuMgr::GetExisting();
    const NMenu* top = menus != nullptr ? menus->GetTopMenu() : nullptr;
    if (top != nullptr && !top->AllowsIdleTimer())
        return;
    mIdleTime += dt;
}

void IdleComponent::LateTick(float /*dt*/, uint8_t /*mask*/)
{
    if (!EngineSettings::kDemoMode.Get())
        return;
    NAppFrame* game = NAppFrame::Get();
    const bool blocked = game != nullptr && game->IsMenuBlocking();
    // With 20 seconds counted, the menu opens if the game is blocked by a menu but not during
    // play.
    if (mIdleTime <= (blocked ? kMenuIdleLimit : kPlayIdleLimit))
        return;
    // Starting over keeps the next LateTick from opening a second menu.
    mIdleTime = 0.0f;
    NMenuMgr::GetInstance()->OpenMenu(new DemoIdleMenu(-1.0f));
}
