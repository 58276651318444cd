#include "game/PhysicsConnection.h"

#include "app/NBaseGame.h"
#include "components/ContactComponentHooks.h"
#include "physics/PhysicsAppServices.h"
#include "physics/PhysicsScriptServices.h"

namespace
{
// Every entry asks the application object anew, so a game's overrides answer.
float FixedTime()
{
    NBaseGame* app = NBaseGame::GetInstance();
    return app != nullptr ? app->GetClock().mFixedTime : 0.0f;
}

float InterpolationFraction()
{
    NBaseGame* app = NBaseGame::GetInstance();
    return app != nullptr ? app->GetClock().mInterpolation : 1.0f;
}

bool IsMenuBlocking()
{
    NBaseGame* app = NBaseGame::GetInstance();
    return app != nullptr && app->IsMenuBlocking();
}
} // namespace

void ConnectPhysics()
{
    InstallPhysicsScriptServices();
    InstallContactComponentHooks();
    NPhysicsAppServices& services = GetPhysicsAppServices();
    services.fixedTime = &FixedTime;
    services.interpolationFraction = &InterpolationFraction;
    services.isMenuBlocking = &IsMenuBlocking;
}
