/*
 * Fills the physics library's table of application callbacks with small functions that forward to
 * the application object or the control registry. ConnectPhysics only stores their addresses; the
 * application and registry are looked up when an entry is called, and nothing is cached between
 * calls. The clock and menu entries have a fallback for when there is no application object.
 */
#include "game/PhysicsConnection.h"

#include "app/NAppFrame.h"
#include "components/ContactComponentHooks.h"
#include "input/NControlMgr.h"
#include "physics/PhysicsAppServices.h"
#include "physics/PhysicsScriptServices.h"

namespace
{
// Every entry asks the application object anew, so a game's overrides answer.
float FixedTime()
{
    NAppFrame* app = NAppFrame::Get();
    return app != nullptr ? app->GetClock().mFixedTime : 0.0f;
}

// Without an application the fraction is 1, unlike the fixed time, which falls back to 0.
float InterpolationFraction()
{
    NAppFrame* app = NAppFrame::Get();
    return app != nullptr ? app->GetClock().mInterpolation : 1.0f;
}

// With no application, no menu counts as blocking.
bool IsMenuBlocking()
{
    NAppFrame* app = NAppFrame::Get();
    return app != nullptr && app->IsMenuBlocking();
}
// The player controllers read the game's controls from the control registry.
float ControlValue(NHashedString group, NHashedString control)
{
    // The control entries pass group, control and threshold on unchanged, so the registry alone
    // decides what counts as pressed, held or released.
    return NControlMgr::GetInstance()->GetValue(group, control);
}

bool ControlPressed(NHashedString group, NHashedString control, float threshold)
{
    return NControlMgr::GetInstance()->IsPressed(group, control, threshold);
}

bool ControlReleased(NHashedString group, NHashedString control, float threshold)
{
    return NControlMgr::GetInstance()->IsReleased(group, control, threshold);
}

bool ControlHeld(NHashedString group, NHashedString control, float threshold)
{
    return NControlMgr::GetInstance()->IsHeld(group, control, threshold);
}

bool ControlUp(NHashedString group, NHashedString control, float threshold)
{
    return NControlMgr::GetInstance()->IsUp(group, control, threshold);
}

bool ControlPressedRepeat(NHashedString group, NHashedString control)
{
    return NControlMgr::GetInstance()->IsPressedRepeat(group, control);
}
} // namespace

void ConnectPhysics()
{
    InstallPhysicsScriptServices();
    InstallContactComponentHooks();
    // This has to be a reference: a copy would be filled and then lost, leaving the shared table
    // without these entries.
    NPhysicsAppServices& services = GetPhysicsAppServices();
    // Each entry's signature must match its function here, since a plain function pointer carries
    // no context; that is why the functions fetch their objects themselves.
    services.fixedTime = &FixedTime;
    services.interpolationFraction = &InterpolationFraction;
    services.isMenuBlocking = &IsMenuBlocking;
    services.controlValue = &ControlValue;
    services.controlPressed = &ControlPressed;
    services.controlReleased = &ControlReleased;
    services.controlHeld = &ControlHeld;
    services.controlUp = &ControlUp;
    services.controlPressedRepeat = &ControlPressedRepeat;
}
