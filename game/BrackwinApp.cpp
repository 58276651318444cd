#include "game/BrackwinApp.h"

#include "data/NStreamMgr.h"
#include "entity/CommandText.h"
#include "game/GameChains.h"
#include "physics/NCollisionMgr.h"
#include "physics/PhysicsScriptServices.h"

#include <cstdio>

BrackwinApp::BrackwinApp()
{
    // The engine teardown reaches the libraries above the framework through this.
    mServices.teardownEarly = &NCollisionMgr::DestroyInstance;
}

int BrackwinApp::GetProjectChangeList() const
{
    NString value;
    const bool known =
        mVersionInfo.GetValue(NHashedString::FromText("Version"), NHashedString::FromText("GameVersion"), value);
    return known ? value.ToInt() : 0;
}

const char* BrackwinApp::GetVersionString() const
{
    snprintf(mVersion, sizeof(mVersion), "0.00.%04d", GetProjectChangeList());
    return mVersion;
}

void BrackwinApp::addStreamSources()
{
    NBaseGame::addStreamSources();
    NStreamMgr* streams = NStreamMgr::GetInstance();
    for (const char* package : {"Brackwin.npk", "BrackwinHeavy.npk", "BrackwinAudio.npk", "BrackwinVersion.npk"})
        streams->AddPackageSource(package);
}

void BrackwinApp::preinit()
{
    NBaseGame::preinit();
    InstallPhysicsScriptServices();
    // After the engine's entries: names both know go to the engine.
    AppendGameChainEntries();
}

void BrackwinApp::FixedUpdate()
{
    NBaseGame::FixedUpdate();
    // After the sweep of dead entities: a deferred line may find its entities gone.
    FlushDeferredCommands();
}
