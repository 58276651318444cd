// The render objects the engine draws with itself: the glyph sets, fonts and
// console backdrop the renderer's asset loading makes (NAppServices).

#include "app/NBaseGame.h"

void NBaseGame::PreLoadEngineAssets()
{
    LogStep("NBaseGame::PreLoadEngineAssets");
    if (mServices.preLoadEngineAssets)
        mServices.preLoadEngineAssets();
}

void NBaseGame::ReleaseEngineAssets()
{
    if (mServices.releaseEngineAssets)
        mServices.releaseEngineAssets();
}
