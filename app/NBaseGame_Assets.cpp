// The render objects the engine draws with itself: the glyph sets, fonts and
// console backdrop the renderer's asset loading makes, and the camera
// (NAppServices).

#include "app/NBaseGame.h"

#include "app/EngineSettings.h"

void NBaseGame::PreLoadEngineAssets()
{
    LogStep("NBaseGame::PreLoadEngineAssets");
    if (mServices.assets)
        mServices.assets->PreLoad();
}

NCamera* NBaseGame::CreateCamera()
{
    const float fieldOfView = EngineSettings::kFOV.Get();
    const float aspect = mChosenWidth > 0 && mChosenHeight > 0
                             ? static_cast<float>(mChosenWidth) / static_cast<float>(mChosenHeight)
                             : 1.0f;
    mCamera = mServices.assets ? mServices.assets->CreateCamera(fieldOfView, aspect, 0.01f, 1000.0f) : nullptr;
    return mCamera;
}

void NBaseGame::ReleaseEngineAssets()
{
    mEngineAssetsLoaded = false;
    if (mServices.assets)
        mServices.assets->Release();
    if (mCamera && mServices.assets)
        mServices.assets->DestroyCamera(mCamera);
    mCamera = nullptr;
}
