/*
 * Connects the lower libraries to the application, the control registry and the renderer through
 * interface objects, and checks that no connection was forgotten. The three service classes hold
 * no data: they look up the object they need at the moment of the call, and give a neutral answer
 * when there is no application. InstallEngineServices puts these objects and other libraries'
 * services into their slots. RequireEngineServices then walks a table of tests and fails start-up
 * with the name of the first empty slot. That table also covers slots filled elsewhere, so the
 * check has to come after the engine's parts are registered and the program's subsystems are made.
 */
#include "programs/common/EngineServices.h"

#include "app/AppScriptServices.h"
#include "app/NAppServices.h"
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
#include "ui/DialogServices.h"

#include <string>

namespace
{
// Every entry asks the application object anew, so a game's overrides answer.
class NProgramPhysicsServices final : public NPhysicsAppServices
{
public:
    // Without an application the time stands at 0, so code that runs with no game object still
    // gets a usable number.
    float FixedTime() override
    {
        NBaseGame* app = NBaseGame::GetInstance();
        return app != nullptr ? app->GetClock().mFixedTime : 0.0f;
    }

    // The fallback is 1 and not 0, unlike the fallback for the times: with no application the
    // fraction counts as complete.
    float InterpolationFraction() override
    {
        NBaseGame* app = NBaseGame::GetInstance();
        return app != nullptr ? app->GetClock().mInterpolation : 1.0f;
    }

    // No application means no menu, so nothing is held up. The null test has to stand first, as &&
    // then skips the call on a null pointer.
    bool IsMenuBlocking() override
    {
        NBaseGame* app = NBaseGame::GetInstance();
        return app != nullptr && app->IsMenuBlocking();
    }

    // The engine's player controller reads the game's controls from the control registry.
    float ControlValue(NHashedString group, NHashedString control) override
    {
        // The control queries go to the control registry and not through NBaseGame, so their
        // answers do not depend on an application object being there.
        return NControlMgr::GetInstance()->GetValue(group, control);
    }

    // The threshold is passed on as given. What counts as pressed, released, held or up is decided
    // in the registry alone, which keeps these four queries in step with other code that asks it
    // directly.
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

    // Takes no threshold, unlike the four queries above, so a caller cannot tune the repeat by
    // one.
    bool ControlPressedRepeat(NHashedString group, NHashedString control) override
    {
        return NControlMgr::GetInstance()->IsPressedRepeat(group, control);
    }
};

// Installed by address in InstallEngineServices, so it has to live as long as the program. The
// same goes for the gameplay and dialog objects below.
NProgramPhysicsServices gPhysicsServices;

// What the gameplay components ask of the game. Pointer answers are null without an application,
// and also when the application itself has nothing to give, so callers have to test them either
// way.
class NProgramGameplayServices final : public NGameplayAppServices
{
public:
    float RenderTime() override
    {
        NBaseGame* app = NBaseGame::GetInstance();
        return app != nullptr ? app->GetClock().mRenderTime : 0.0f;
    }

    // Read from the length of the fixed step: a step of 0 means there is nothing to interpolate
    // between and gives false, while a step of 0.02 gives true.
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

    // Without an application the entity is added nowhere, and the caller is not told, since
    // nothing is returned.
    void AddObject(NEntity* entity) override
    {
        if (NBaseGame* app = NBaseGame::GetInstance())
            app->AddObject(entity);
    }

    // With no application to filter it, the text comes back unchanged rather than empty, so it can
    // still be shown.
    NString FilterText(const NString& text) override
    {
        NBaseGame* app = NBaseGame::GetInstance();
        return app != nullptr ? app->FilterText(text) : text;
    }

    // The fallback is a constant, so code seeded from it without an application gets the same seed
    // on each call.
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

    // The null name stands for no group, so callers can compare with gNullNameId instead of
    // needing a separate test for the application.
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
        // Both sides must be above 0 before either output is written. A back buffer of 1280 by 0
        // gives false and leaves width and height as the caller had them, so they may be read only
        // after true. With 1280 by 720 they become 1280.0 and 720.0.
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
        // Two links can be absent here: the renderer, and the backend of a renderer that exists.
        // Either one missing gives false, the same answer as a backend with other conventions, so
        // false does not prove that a backend is running.
        const NRenderBackend* backend = renderer ? renderer->GetBackend() : nullptr;
        return backend != nullptr && backend->UsesDirect3DConventions();
    }
};

NProgramGameplayServices gGameplayServices;

class NProgramDialogServices final : public NDialogServices
{
public:
    // The same lookup as in the gameplay services, so a dialog and a component that use one name
    // find the same tracked object.
    NEntity* NamedEntity(NHashedString name) override
    {
        NBaseGame* app = NBaseGame::GetInstance();
        return app != nullptr ? app->FindTrackedObject(name) : nullptr;
    }

    // The request is dropped without an application; it is not kept for one made later.
    void SetTimeScale(NHashedString name, float factor) override
    {
        if (NBaseGame* app = NBaseGame::GetInstance())
            app->SetTimeScale(name, factor);
    }

    // An empty string is the answer without an application. The token itself is not returned, so a
    // caller that wants to show it has to do so itself.
    NString ResolveTextToken(const char* file, NHashedString section, NHashedString key) override
    {
        NBaseGame* app = NBaseGame::GetInstance();
        return app != nullptr ? app->ResolveTextToken(file, section, key) : NString();
    }

    // The registry gets markup by reference and this function does not write it, so its value
    // after the call is whatever the registry left there.
    NString BindingText(NHashedString group, NHashedString control, bool& markup) override
    {
        return NControlMgr::GetInstance()->GetBindingText(group, control, markup);
    }

    // Starting a dialog empties the pop-up texts of an entity that has them.
    bool ClearPopups(NEntity* entity) override
    {
        NPopupComponent* popup = GetComponent<NPopupComponent>(entity);
        if (popup == nullptr)
            return false;
        // True says that the entity has a pop-up component, not that texts were removed: with
        // Entries already empty the answer is still true. The component itself stays on the
        // entity.
        popup->Entries.RemoveAll();
        return true;
    }

    // No component of this engine carries a text-section map.
    bool TextSection(NEntity*, NHashedString, NHashedString&) override { return false; }
};

NProgramDialogServices gDialogServices;

// Where a boundary's object is looked for: the application's service table
// or the console commands' subsystems, or the library's own slot.
struct NInstalled
{
    // Both members are references, so an NInstalled copies neither table and must not outlive
    // them. FindMissingEngineService makes one for the length of its search.
    const NAppServices& app;
    const NConsoleSubsystems& console;
};

// One row of the check: a name to report and a test to run. A new boundary needs a row in
// kBoundaries, or its empty slot goes unnoticed at start-up.
struct NBoundary
{
    const char* name;
    // A plain function pointer, which a lambda converts to only when it captures nothing. Whatever
    // a test needs must therefore come through in or from a library's own getter.
    bool (*installed)(const NInstalled& in);
};

// Every boundary, by the name its interface has in the code.
const NBoundary kBoundaries[] = {
    {"NPhysicsAppServices", [](const NInstalled&) { return GetPhysicsAppServices() != nullptr; }},
    {"NGameplayAppServices", [](const NInstalled&) { return GetGameplayAppServices() != nullptr; }},
    {"NDialogServices", [](const NInstalled&) { return GetDialogServices() != nullptr; }},
    {"NCollisionContactServices", [](const NInstalled&) { return GetCollisionContactServices() != nullptr; }},
    // Installed with the engine's parts, which both programs register first.
    {"NEntityServices", [](const NInstalled&) { return GetEntityServices() != nullptr; }},
    {"NAppScriptServices", [](const NInstalled&) { return GetScriptServices().app != nullptr; }},
    {"NPhysicsScriptServices", [](const NInstalled&) { return GetScriptServices().physics != nullptr; }},
    {"NContactScriptServices", [](const NInstalled&) { return GetScriptServices().contact != nullptr; }},
    {"NGameplayScriptServices", [](const NInstalled&) { return GetScriptServices().gameplay != nullptr; }},
    {"NAppVerbServices", [](const NInstalled&) { return GetVerbServices().app != nullptr; }},
    {"NAudioVerbServices", [](const NInstalled&) { return GetVerbServices().audio != nullptr; }},
    {"NHealthVerbServices", [](const NInstalled&) { return GetVerbServices().health != nullptr; }},
    {"NContactVerbServices", [](const NInstalled&) { return GetVerbServices().contact != nullptr; }},
    {"NGameplayVerbServices", [](const NInstalled&) { return GetVerbServices().gameplay != nullptr; }},
    {"NAnimationVerbServices", [](const NInstalled&) { return GetVerbServices().animation != nullptr; }},
    {"NAIVerbServices", [](const NInstalled&) { return GetVerbServices().ai != nullptr; }},
    {"NDialogVerbServices", [](const NInstalled&) { return GetVerbServices().dialog != nullptr; }},
    {"NPhysicsVerbServices", [](const NInstalled&) { return GetVerbServices().physics != nullptr; }},
    // Filled where the program makes its subsystems, beside the console.
    {"NControlAppServices", [](const NInstalled&) { return GetControlAppServices() != nullptr; }},
    {"NLocalizationConsoleServices", [](const NInstalled& in) { return in.console.localization != nullptr; }},
    {"NMenuConsoleServices", [](const NInstalled& in) { return in.console.menus != nullptr; }},
    {"NRenderConsoleServices", [](const NInstalled& in) { return in.console.render != nullptr; }},
    {"NInputConsoleServices", [](const NInstalled& in) { return in.console.input != nullptr; }},
    {"NOnlineConsoleServices", [](const NInstalled& in) { return in.console.online != nullptr; }},
    // The application framework's table (NAppServices), which the subsystems fill
    // as the program makes them; none is optional: every step of the
    // framework that one serves is part of both programs.
    {"NMenuServices", [](const NInstalled& in) { return in.app.menus != nullptr; }},
    {"NStockMenuServices", [](const NInstalled& in) { return in.app.stockMenus != nullptr; }},
    {"NCinematicServices", [](const NInstalled& in) { return in.app.cinematics != nullptr; }},
    {"NConsoleServices", [](const NInstalled& in) { return in.app.console != nullptr; }},
    {"NInputServices", [](const NInstalled& in) { return in.app.input != nullptr; }},
    {"NControllerServices", [](const NInstalled& in) { return in.app.controllers != nullptr; }},
    {"NKeyServices", [](const NInstalled& in) { return in.app.keys != nullptr; }},
    {"NControlServices", [](const NInstalled& in) { return in.app.controls != nullptr; }},
    {"NRecorderServices", [](const NInstalled& in) { return in.app.recorder != nullptr; }},
    {"NAudioServices", [](const NInstalled& in) { return in.app.audio != nullptr; }},
    {"NLocalizationServices", [](const NInstalled& in) { return in.app.localization != nullptr; }},
    {"NRenderServices", [](const NInstalled& in) { return in.app.render != nullptr; }},
    {"NEngineMaterialServices", [](const NInstalled& in) { return in.app.materials != nullptr; }},
    {"NEngineAssetServices", [](const NInstalled& in) { return in.app.assets != nullptr; }},
    {"NCameraServices", [](const NInstalled& in) { return in.app.cameras != nullptr; }},
    {"NOnlineServices", [](const NInstalled& in) { return in.app.online != nullptr; }},
    {"NEntityLifecycleServices", [](const NInstalled& in) { return in.app.entities != nullptr; }},
};
} // namespace

// Fills the libraries' own slots, but not all that the check looks at: NEntityServices comes from
// RegisterEngineParts, and NControlAppServices and the two tables are filled where the program
// makes its subsystems. Calling this alone therefore does not satisfy RequireEngineServices.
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
    // The object comes from the component library, so physics can report contacts to components
    // without depending on them. It is passed on by address and must stay in place, like the three
    // objects above.
    SetCollisionContactServices(&GetContactComponentServices());
}

// Tests the rows in table order and stops at the first empty slot. If both contact.verbs and the
// console's menus are absent, the answer is "NContactVerbServices", and the menus are named only
// once the verbs are there. The name is a string literal from the table, so the caller may keep
// the pointer and must not free it.
const char* FindMissingEngineService(const NAppServices& app, const NConsoleSubsystems& console)
{
    const NInstalled in{app, console};
    for (const NBoundary& boundary : kBoundaries)
        if (!boundary.installed(in))
            return boundary.name;
    return nullptr;
}

// Reads the application's table as it stands at this moment, so a subsystem that fills its entry
// later is reported as missing.
void RequireEngineServices(NBaseGame& app, const NConsoleSubsystems& console)
{
    // A null result skips the whole call. The joined message is a temporary that lives to the end
    // of this statement, so its c_str() pointer is valid while FailStart runs and no longer.
    if (const char* missing = FindMissingEngineService(app.GetServices(), console))
        app.FailStart(("The program was built without the engine's services \"" + std::string(missing) +
                       "\". It cannot run without them: install the game again")
                          .c_str(),
                      false);
}
