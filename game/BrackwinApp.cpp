#include "game/BrackwinApp.h"

#include "data/NStreamMgr.h"

#include <cstdio>

const char* BrackwinApp::GetVersionString() const
{
    NString value;
    const bool known = mVersionInfo.GetValue(NHashedString::FromText("Version"), NHashedString::FromText("GameVersion"), value);
    snprintf(mVersion, sizeof(mVersion), "0.00.%04d", known ? value.ToInt() : 0);
    return mVersion;
}

void BrackwinApp::addStreamSources()
{
    NBaseGame::addStreamSources();
    NStreamMgr* streams = NStreamMgr::GetInstance();
    for (const char* package : {"Brackwin.npk", "BrackwinHeavy.npk", "BrackwinAudio.npk", "BrackwinVersion.npk"})
        streams->AddPackageSource(package);
}
