// The application's side of the script layer: the text filter and named-value
// hooks, the script and verb services the application answers, and the
// notifications of the entity layer and the save store. Every entry asks the
// application object anew, so a game's overrides answer.

#include "app/NBaseGame.h"

#include "app/AppScriptServices.h"
#include "data/NDefCache.h"
#include "data/NSaveMgr.h"
#include "entity/EntitySpawn.h"
#include "entity/NDatum.h"
#include "entity/ScriptServices.h"
#include "entity/ScriptValue.h"
#include "entity/VerbServices.h"

namespace
{
NString GameTextHook(const NString& text, bool, bool, bool, bool)
{
    NBaseGame* app = NBaseGame::GetInstance();
    return app ? app->FilterText(text) : text;
}

bool GameDatumHook(NHandle acting, NHandle other, const NString& token, NDatum* out, bool)
{
    NBaseGame* app = NBaseGame::GetInstance();
    return app && out && app->ResolveNamedDatum(acting, other, token.ToHashedString(), *out);
}

class NAppScript final : public NAppScriptServices
{
public:
    NHandle PlayerHandle() override
    {
        NBaseGame* app = NBaseGame::GetInstance();
        return app ? app->GetPlayerHandle() : NHandle();
    }

    NHandle SecondPlayerHandle() override
    {
        NBaseGame* app = NBaseGame::GetInstance();
        return app ? app->GetFallbackPlayerHandle() : NHandle();
    }

    NHandle WorldHandle() override
    {
        NBaseGame* app = NBaseGame::GetInstance();
        return app ? app->GetWorldHandle() : NHandle();
    }

    float FixedGameTime() override
    {
        NBaseGame* app = NBaseGame::GetInstance();
        return app ? app->GetClock().mFixedTime : 0.0f;
    }
};

NAppScript gAppScript;

class NAppVerbs final : public NAppVerbServices
{
public:
    // The text of the verb "checkach" names the achievement to check.
    void ScriptText(const NString& text) override
    {
        if (NBaseGame* app = NBaseGame::GetInstance())
            app->CheckAchievement(text.ToHashedString());
    }

    void ScriptDialogStart(int32_t kind) override
    {
        if (NBaseGame* app = NBaseGame::GetInstance())
            app->OnDialogStart(kind);
    }

    // "unlockach" unlocks as the console's "unlockachievement" does.
    void UnlockAchievement(NHashedString achievement) override
    {
        if (NBaseGame* app = NBaseGame::GetInstance())
            app->UnlockAchievement(achievement);
    }

    NHashedString SfxBusId() override
    {
        NBaseGame* app = NBaseGame::GetInstance();
        return app ? app->GetSFXBusId() : NBaseGame::GetFixedNameId(NBaseGame::kSFXBus);
    }
};

NAppVerbs gAppVerbs;

void EntitySpawned(NEntity* entity)
{
    if (NBaseGame* app = NBaseGame::GetInstance())
        app->OnEntitySpawned(entity);
}

void EntityDeleted(NEntity* entity)
{
    if (NBaseGame* app = NBaseGame::GetInstance())
        app->OnEntityDeleted(entity, 0);
}

// Only states of entities alive now are handed on.
void PackageStateLoaded(uint32_t guid, const NEntitySaveState& state)
{
    NEntity* entity = FindObjectByGuid(guid);
    NBaseGame* app = entity ? NBaseGame::GetInstance() : nullptr;
    if (app)
        app->OnPackageStateLoaded(entity, state);
}
} // namespace

void NBaseGame::ConnectScriptLayer()
{
    ClearTextFilters();
    gTextFilters.Add(&GameTextHook);
    ScriptValueHookList.Set(&GameDatumHook);

    SetEntitySpawnedHook(&EntitySpawned);
    SetEntityDeletedHook(&EntityDeleted);
    NSaveMgr::GetInstance()->SetStateLoadedHook(&PackageStateLoaded);
}

void InstallAppScriptServices()
{
    GetScriptServices().app = &gAppScript;
    GetVerbServices().app = &gAppVerbs;
}
