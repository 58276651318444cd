#include "programs/common/EngineServices.h"

#include "app/NBaseGame.h"
#include "components/ContactComponentHooks.h"
#include "input/NControlMgr.h"
#include "physics/PhysicsAppServices.h"
#include "physics/PhysicsScriptServices.h"

#include <string>

namespace
{
// Every entry asks the application object anew, so a game's overrides answer.
class NProgramPhysicsServices final : public NPhysicsAppServices
{
public:
    float FixedTime() override
    {
        NBaseGame* app = NBaseGame::GetInstance();
        return app != nullptr ? app->GetClock().mFixedTime : 0.0f;
    }

    float InterpolationFraction() override
    {
        NBaseGame* app = NBaseGame::GetInstance();
        return app != nullptr ? app->GetClock().mInterpolation : 1.0f;
    }

    bool IsMenuBlocking() override
    {
        NBaseGame* app = NBaseGame::GetInstance();
        return app != nullptr && app->IsMenuBlocking();
    }

    // The engine's player controller reads the game's controls from the control registry.
    float ControlValue(NHashedString group, NHashedString control) override
    {
        return NControlMgr::GetInstance()->GetValue(group, control);
    }

    bool ControlPressed(NHashedString group, NHashedString control, float threshold) override
    {
        return NControlMgr::GetInstance()->IsPressed(group, control, threshold);
    }

    bool ControlReleased(NHashedString group, NHashedString control, float threshold) override
    {
        return NControlMgr::GetInstance()->IsReleased(group, control, threshold);
    }

    bool ControlHeld(NHashedString group, NHashedString control, float threshold) override
    {
        return NControlMgr::GetInstance()->IsHeld(group, control, threshold);
    }

    bool ControlUp(NHashedString group, NHashedString control, float threshold) override
    {
        return NControlMgr::GetInstance()->IsUp(group, control, threshold);
    }

    bool ControlPressedRepeat(NHashedString group, NHashedString control) override
    {
        return NControlMgr::GetInstance()->IsPressedRepeat(group, control);
    }
};

NProgramPhysicsServices gPhysicsServices;

struct NBoundary
{
    const char* name;
    bool (*installed)();
};

// Every boundary, by the name its interface has in the code.
const NBoundary kBoundaries[] = {
    {"NPhysicsAppServices", [] { return GetPhysicsAppServices() != nullptr; }},
};
} // namespace

void InstallEngineServices()
{
    InstallPhysicsScriptServices();
    InstallContactComponentHooks();
    SetPhysicsAppServices(&gPhysicsServices);
}

const char* FindMissingEngineService()
{
    for (const NBoundary& boundary : kBoundaries)
        if (!boundary.installed())
            return boundary.name;
    return nullptr;
}

void RequireEngineServices(NBaseGame& app)
{
    if (const char* missing = FindMissingEngineService())
        app.FailStart(("The program was built without the engine's services \"" + std::string(missing) +
                       "\". It cannot run without them: install the game again")
                          .c_str(),
                      false);
}
