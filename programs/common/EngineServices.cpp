#include "programs/common/EngineServices.h"

#include "app/AppScriptServices.h"
#include "app/NBaseGame.h"
#include "app/NConsoleCommands.h"
#include "audio/AudioServices.h"
#include "components/ContactComponentServices.h"
#include "entity/EntityServices.h"
#include "components/GameplayAppServices.h"
#include "components/GameplayScriptServices.h"
#include "components/NPopupComponent.h"
#include "entity/ComponentAccess.h"
#include "entity/ScriptServices.h"
#include "entity/VerbServices.h"
#include "input/ControlAppServices.h"
#include "input/NControlMgr.h"
#include "physics/CollisionContactServices.h"
#include "physics/PhysicsAppServices.h"
#include "physics/PhysicsScriptServices.h"
#include "render/NRenderBackend.h"
#include "render/NRenderer.h"
#include "ui/DialogDrawing.h"
#include "ui/DialogServices.h"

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

class NProgramGameplayServices final : public NGameplayAppServices
{
public:
    float RenderTime() override
    {
        NBaseGame* app = NBaseGame::GetInstance();
        return app != nullptr ? app->GetClock().mRenderTime : 0.0f;
    }

    bool Interpolates() override
    {
        NBaseGame* app = NBaseGame::GetInstance();
        return app != nullptr && app->GetClock().mFixedGameStep > 0.0f;
    }

    NCamera* Camera() override
    {
        NBaseGame* app = NBaseGame::GetInstance();
        return app != nullptr ? app->GetGameplayCamera() : nullptr;
    }

    void AddObject(NEntity* entity) override
    {
        if (NBaseGame* app = NBaseGame::GetInstance())
            app->AddObject(entity);
    }

    NString FilterText(const NString& text) override
    {
        NBaseGame* app = NBaseGame::GetInstance();
        return app != nullptr ? app->FilterText(text) : text;
    }

    int32_t FixedTimeSeed() override
    {
        NBaseGame* app = NBaseGame::GetInstance();
        return app != nullptr ? app->GetFixedTimeSeed() : 0;
    }

    // The game shows no checkpoint hints.
    void CheckpointHint(NHandle, NHandle, const NString&) override {}

    NEntity* NamedEntity(NHashedString name) override
    {
        NBaseGame* app = NBaseGame::GetInstance();
        return app != nullptr ? app->FindTrackedObject(name) : nullptr;
    }

    NMatrix ViewProjection() override
    {
        NBaseGame* app = NBaseGame::GetInstance();
        return app != nullptr ? app->GetViewProjectionMatrix() : NMatrix();
    }

    NHashedString SpriteGroup() override
    {
        NBaseGame* app = NBaseGame::GetInstance();
        return app != nullptr ? app->GetSpriteGroupId() : gNullNameId;
    }

    NMesh* SpriteSheet(NHashedString name) override
    {
        NBaseGame* app = NBaseGame::GetInstance();
        return app != nullptr ? app->GetSpriteSheet(name) : nullptr;
    }

    NMaterial* SpriteMaterial(NHashedString name) override
    {
        NBaseGame* app = NBaseGame::GetInstance();
        return app != nullptr ? app->GetSpriteMaterial(name) : nullptr;
    }

    // The back buffer's pixels; this renderer draws at scale 1 on both axes.
    bool ScaledOutputSize(float& width, float& height) override
    {
        const NRenderer* renderer = NRenderer::GetExisting();
        if (renderer == nullptr || renderer->GetBackBufferWidth() <= 0 || renderer->GetBackBufferHeight() <= 0)
            return false;
        width = static_cast<float>(renderer->GetBackBufferWidth());
        height = static_cast<float>(renderer->GetBackBufferHeight());
        return true;
    }

    bool Direct3DConventions() override
    {
        const NRenderer* renderer = NRenderer::GetExisting();
        const NRenderBackend* backend = renderer ? renderer->GetBackend() : nullptr;
        return backend != nullptr && backend->UsesDirect3DConventions();
    }
};

NProgramGameplayServices gGameplayServices;

class NProgramDialogServices final : public NDialogServices
{
public:
    NEntity* NamedEntity(NHashedString name) override
    {
        NBaseGame* app = NBaseGame::GetInstance();
        return app != nullptr ? app->FindTrackedObject(name) : nullptr;
    }

    void SetTimeScale(NHashedString name, float factor) override
    {
        if (NBaseGame* app = NBaseGame::GetInstance())
            app->SetTimeScale(name, factor);
    }

    NString ResolveTextToken(const char* file, NHashedString section, NHashedString key) override
    {
        NBaseGame* app = NBaseGame::GetInstance();
        return app != nullptr ? app->ResolveTextToken(file, section, key) : NString();
    }

    bool InputBlocked() override
    {
        NBaseGame* app = NBaseGame::GetInstance();
        return app != nullptr && app->IsMenuBlocking();
    }

    NString BindingText(NHashedString group, NHashedString control, bool& markup) override
    {
        return NControlMgr::GetInstance()->GetBindingText(group, control, markup);
    }

    bool ControlPressed(NHashedString group, NHashedString control) override
    {
        return NControlMgr::GetInstance()->IsPressed(group, control, 0.5f);
    }

    // Starting a dialog empties the pop-up texts of an entity that has them.
    bool ClearPopups(NEntity* entity) override
    {
        NPopupComponent* popup = GetComponent<NPopupComponent>(entity);
        if (popup == nullptr)
            return false;
        popup->Entries.RemoveAll();
        return true;
    }

    // No component of this engine carries a text-section map.
    bool TextSection(NEntity*, NHashedString, NHashedString&) override { return false; }

    void DrawDialog(const NDialogView& view) override { ::DrawDialog(view); }
};

NProgramDialogServices gDialogServices;

struct NBoundary
{
    const char* name;
    bool (*installed)(const NConsoleSubsystems& console);
};

// Every boundary, by the name its interface has in the code.
const NBoundary kBoundaries[] = {
    {"NPhysicsAppServices", [](const NConsoleSubsystems&) { return GetPhysicsAppServices() != nullptr; }},
    {"NGameplayAppServices", [](const NConsoleSubsystems&) { return GetGameplayAppServices() != nullptr; }},
    {"NDialogServices", [](const NConsoleSubsystems&) { return GetDialogServices() != nullptr; }},
    {"NCollisionContactServices", [](const NConsoleSubsystems&) { return GetCollisionContactServices() != nullptr; }},
    // Installed with the engine's parts, which both programs register first.
    {"NEntityServices", [](const NConsoleSubsystems&) { return GetEntityServices() != nullptr; }},
    {"NAppScriptServices", [](const NConsoleSubsystems&) { return GetScriptServices().app != nullptr; }},
    {"NPhysicsScriptServices", [](const NConsoleSubsystems&) { return GetScriptServices().physics != nullptr; }},
    {"NContactScriptServices", [](const NConsoleSubsystems&) { return GetScriptServices().contact != nullptr; }},
    {"NGameplayScriptServices", [](const NConsoleSubsystems&) { return GetScriptServices().gameplay != nullptr; }},
    {"NAppVerbServices", [](const NConsoleSubsystems&) { return GetVerbServices().app != nullptr; }},
    {"NAudioVerbServices", [](const NConsoleSubsystems&) { return GetVerbServices().audio != nullptr; }},
    {"NHealthVerbServices", [](const NConsoleSubsystems&) { return GetVerbServices().health != nullptr; }},
    {"NContactVerbServices", [](const NConsoleSubsystems&) { return GetVerbServices().contact != nullptr; }},
    {"NGameplayVerbServices", [](const NConsoleSubsystems&) { return GetVerbServices().gameplay != nullptr; }},
    {"NAnimationVerbServices", [](const NConsoleSubsystems&) { return GetVerbServices().animation != nullptr; }},
    {"NAIVerbServices", [](const NConsoleSubsystems&) { return GetVerbServices().ai != nullptr; }},
    {"NDialogVerbServices", [](const NConsoleSubsystems&) { return GetVerbServices().dialog != nullptr; }},
    {"NPhysicsVerbServices", [](const NConsoleSubsystems&) { return GetVerbServices().physics != nullptr; }},
    // Filled where the program makes its subsystems, beside the console.
    {"NControlAppServices", [](const NConsoleSubsystems&) { return GetControlAppServices() != nullptr; }},
    {"NLocalizationConsoleServices", [](const NConsoleSubsystems& console) { return console.localization != nullptr; }},
    {"NMenuConsoleServices", [](const NConsoleSubsystems& console) { return console.menus != nullptr; }},
    {"NRenderConsoleServices", [](const NConsoleSubsystems& console) { return console.render != nullptr; }},
    {"NInputConsoleServices", [](const NConsoleSubsystems& console) { return console.input != nullptr; }},
    {"NOnlineConsoleServices", [](const NConsoleSubsystems& console) { return console.online != nullptr; }},
};
} // namespace

void InstallEngineServices()
{
    InstallAppScriptServices();
    InstallAudioVerbServices();
    InstallPhysicsScriptServices();
    InstallContactComponentServices();
    InstallGameplayScriptServices();
    InstallDialogVerbServices();
    SetPhysicsAppServices(&gPhysicsServices);
    SetGameplayAppServices(&gGameplayServices);
    SetDialogServices(&gDialogServices);
    SetCollisionContactServices(&GetContactComponentServices());
}

const char* FindMissingEngineService(const NConsoleSubsystems& console)
{
    for (const NBoundary& boundary : kBoundaries)
        if (!boundary.installed(console))
            return boundary.name;
    return nullptr;
}

void RequireEngineServices(NBaseGame& app, const NConsoleSubsystems& console)
{
    if (const char* missing = FindMissingEngineService(console))
        app.FailStart(("The program was built without the engine's services \"" + std::string(missing) +
                       "\". It cannot run without them: install the game again")
                          .c_str(),
                      false);
}
