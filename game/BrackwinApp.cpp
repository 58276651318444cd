#include "game/BrackwinApp.h"

#include "components/NBasingComponent.h"
#include "components/NCamera.h"
#include "core/NNoiseGenerator.h"
#include "data/NStreamMgr.h"
#include "entity/ComponentAccess.h"
#include "entity/NEntity.h"
#include "entity/CommandText.h"
#include "game/CameraShake.h"
#include "game/GameChains.h"
#include "game/GameplayConnection.h"
#include "game/PhysicsConnection.h"
#include "physics/NCollisionMgr.h"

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

void TeardownEarly()
{
    TeardownGameplay();
    NCollisionMgr::DestroyInstance();
}
} // namespace

BrackwinApp::BrackwinApp()
{
    mServices.basingState = &BasingState;
    // The engine teardown reaches the libraries above the framework through this.
    mServices.teardownEarly = &TeardownEarly;
}

BrackwinApp::~BrackwinApp()
{
    // Normally gone with shutdown; a run that never got there leaves it.
    delete mShakeNoise;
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
    ConnectGameplay(*this);
    // After the engine's entries: names both know go to the engine.
    AppendGameChainEntries();
}

void BrackwinApp::init()
{
    NBaseGame::init();
    mCamera = CreateGameCamera(GetChosenWidth(), GetChosenHeight());
    delete mShakeNoise;
    mShakeNoise = new NNoiseGenerator();
}

void BrackwinApp::shutdown()
{
    NBaseGame::shutdown();
    delete mCamera;
    mCamera = nullptr;
    delete mShakeNoise;
    mShakeNoise = nullptr;
}

void BrackwinApp::FixedUpdate()
{
    NBaseGame::FixedUpdate();
    // After the sweep of dead entities: a deferred line may find its entities gone.
    FlushDeferredCommands();
}

void BrackwinApp::Update()
{
    NBaseGame::Update();
    UpdateCameraShake();
}

void BrackwinApp::UpdateCameraShake()
{
    if (mShakeNoise == nullptr)
        return;
    // The shake wanders four times faster than the noise's own pace.
    mShakeNoise->SetRateFactor(4.0f);
    Vec2 sample;
    mShakeNoise->Sample(sample);
    mShakeAngles = ShakeAnglesForSample(sample);
}

NMatrix BrackwinApp::GetViewProjectionMatrix()
{
    NCamera* camera = GetCamera();
    if (camera == nullptr)
        return NMatrix();
    // Without the noise (before init, after shutdown) the view stays still.
    return ShakenViewProjection(*camera, mShakeAngles, mShakeNoise != nullptr ? mShakeAmount : 0.0f);
}
