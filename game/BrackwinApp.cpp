#include "game/BrackwinApp.h"

#include "components/ComponentVerbServices.h"
#include "components/NBasingComponent.h"
#include "data/NStreamMgr.h"
#include "entity/ComponentAccess.h"
#include "entity/NEntity.h"
#include "entity/CommandText.h"
#include "game/DialogConnection.h"
#include "game/GameChains.h"
#include "game/PhysicsConnection.h"
#include "physics/NCollisionMgr.h"
#include "ui/MenuServices.h"

#include <cstdio>

namespace
{
// The base the player rides on, for the developer overlay.
int32_t BasingState(NHandle entity, uint32_t* outBase)
{
    const NBasingComponent* basing = Cast<NBasingComponent>(entity);
    if (!basing)
        return -1;
    if (!basing->GetBase())
        return 0;
    *outBase = basing->GetBase()->GetHandle().GetNumber();
    return 1;
}
} // namespace

BrackwinApp::BrackwinApp()
{
    mServices.basingState = &BasingState;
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
    ConnectPhysics();
    InstallComponentVerbServices();
    ConnectDialogs();
    // After the engine's entries: names both know go to the engine.
    AppendGameChainEntries();
}

void BrackwinApp::postinit()
{
    LoadMenuSound();
    NBaseGame::postinit();
}

void BrackwinApp::FixedUpdate()
{
    NBaseGame::FixedUpdate();
    // After the sweep of dead entities: a deferred line may find its entities gone.
    FlushDeferredCommands();
}
