// The engine library's start, the orderly shutdown and the teardown of the
// engine singletons.

#include "app/EngineSettings.h"
#include "app/NBaseGame.h"
#include "app/NRenderDevice.h"
#include "app/NWindow.h"
#include "core/NHandleMgr.h"
#include "core/NHashedString.h"
#include "core/NLog.h"
#include "core/NTaskList.h"
#include "core/NTempStringPool.h"
#include "core/NThreadTagger.h"
#include "core/NTickMgr.h"
#include "data/NConfigVar.h"
#include "data/NDefCache.h"
#include "data/NSaveMgr.h"
#include "data/NStreamMgr.h"
#include "platform/Platform.h"

#include <cstdio>
#include <string>

bool NBaseGame::CreateEngineSubsystems()
{
    // The program's folder is the current folder and the first data source,
    // so loose files next to the program win over packaged ones.
    std::string folder = PlatformModulePath();
    const size_t slash = folder.find_last_of('/');
    if (slash != std::string::npos)
        folder.resize(slash);
    PlatformSetCurrentDirectory(folder.c_str());
    const std::string current = PlatformGetCurrentDirectory();
    NStreamMgr::GetInstance()->AddDirectorySource(current.c_str());

    // Without a window system (tests that drive the steps) nothing is started.
    const bool started = !mPlatform || mPlatform->Init();
    // The platform may have installed its own thread ids: record the main
    // thread under the id it now reports.
    NThreadTagger::GetInstance()->RegisterMainThread();
    gTimer.Reset();
    return started;
}

void NBaseGame::FailStart(const char* what, bool withPlatformDetail)
{
    if (HasStartFailed())
        return;
    const NString detail = mPlatform && withPlatformDetail ? mPlatform->GetLastErrorText() : NString();
    mStartFailure = detail.IsEmpty() ? NString(what) : NString(what) + ": " + detail;
    mStartFailure += ".";
}

void NBaseGame::AbandonStart()
{
    PlatformSetDisplayLostHook(nullptr);
    NoteEndCause("a fatal error at start-up");
    LogLine(mStartFailure.GetText());
    PlatformShowMessageBox("Error", mStartFailure.GetText());
    if (mDevice && mDevice->IsInitialised())
        mDevice->Shutdown();
    // Start-up stops before audio or any request thread begins.
    DestroyEngineSubsystems(!AreWorkersBusy());
    DeleteWindows();
    if (mPlatform)
        mPlatform->Shutdown();
}

void NBaseGame::shutdown()
{
    OnShutdown();
    if (mServices.menus)
        mServices.menus->DestroyAll();
    if (mServices.render)
        mServices.render->ClearTextureBindings();
    DeleteAllObjects(false);
    DeleteTrackedObjects(false);
    ReleaseEngineAssets();
    if (mServices.render)
        mServices.render->ReleaseRenderResources();
    mClock.FreeHistories();

    SaveUserFiles();
    // Written: a display lost from here on has nothing left to save.
    PlatformSetDisplayLostHook(nullptr);

    if (mServices.audio)
        mServices.audio->StopThread();
    // Its thread would otherwise hold the wait for the workers up.
    if (mPlatform)
        mPlatform->StopSystemConsole();

    const bool workersStopped = WaitForWorkerThreads();
    DestroyEngineSubsystems(workersStopped);

    DeleteWindows();
    if (mPlatform)
        mPlatform->Shutdown();
}

void NBaseGame::SaveUserFiles()
{
    if (!mSettingsRead)
        return;
    if (mPlayerFilesRead && mServices.controllers)
        EngineSettings::kController.Set(mServices.controllers->SelectedName().MakeCaseInsensitive());

    SaveConfig();
    if (!mPlayerFilesRead)
        return;
    const NString bindingsPath = BuildUserFilePath(GetControlBindingsFileName());
    if (mServices.controls && bindingsPath.GetByteLength() > 0)
        mServices.controls->WriteBindings(bindingsPath.GetText());
    const NString memoryPath = BuildUserFilePath(GetConsoleMemoryFileName());
    if (mServices.console && memoryPath.GetByteLength() > 0)
        mServices.console->SaveMemory(memoryPath.GetText());
}

void NBaseGame::SaveFilesForLostDisplay()
{
    NBaseGame* game = GetInstance();
    if (!game)
        return;
    game->NoteEndCause("the connection to the display server was lost");
    game->LogLine(kPlatformDisplayLostLine);
    game->SaveUserFiles();
}

void NBaseGame::DeleteWindows()
{
    // The splash too, when the run ended before a frame took it away: the
    // window system's own end would destroy it without the care a window
    // another program destroyed needs.
    delete mSplashWindow;
    mSplashWindow = nullptr;
    delete mWindow;
    mWindow = nullptr;
}

bool NBaseGame::AreWorkersBusy()
{
    if (mServices.online && mServices.online->RunningRequests() > 0)
        return true;
    return NThreadTagger::GetInstance()->GetThreadCount() > 1;
}

double NBaseGame::ReadShutdownClock(NTimer& timer)
{
    timer.Update();
    return timer.GetElapsed();
}

bool NBaseGame::WaitForWorkerThreads()
{
    NTimer timer;
    timer.Reset();
    bool warned = false;
    // The player's limit, whatever its size; 0 or less never warns and waits
    // for as long as a thread runs.
    const float limit = EngineSettings::kDeadlockCheckTime.Get();
    while (AreWorkersBusy())
    {
        if (warned)
            return false;
        if (ReadShutdownClock(timer) > limit && limit > 0.0f)
        {
            const int requests = mServices.online ? mServices.online->RunningRequests() : 0;
            const std::unique_ptr<char[]> status = NThreadTagger::StatusText();
            char text[512];
            snprintf(text, sizeof(text),
                     "Possible deadlock waiting for threads to shut down.\n\nHTTP manager: Waiting for %d "
                     "threads.\n\n%s",
                     requests, status ? status.get() : "");
            if (GetTitle())
                PlatformShowMessageBox(GetTitle(), text, PlatformBoxIcon::kWarning);
            warned = true;
        }
        PlatformYield();
    }
    return true;
}

void NBaseGame::DestroyEngineSubsystems(bool workersStopped)
{
    NSaveMgr::DestroyInstance();
    NDefCache::DestroyInstance();
    if (mServices.menus)
        mServices.menus->Teardown();
    TeardownEarly();
    NHandleMgr::DestroyInstance();
    // Textures and effects go first: their release still needs the device.
    if (mServices.render)
        mServices.render->Teardown();
    if (mDevice && mDevice->IsInitialised())
        mDevice->Shutdown();
    if (workersStopped && mServices.audio)
        mServices.audio->Teardown();
    if (workersStopped)
        NTempStringPool::DestroyInstance();
    if (mServices.input)
        mServices.input->Teardown();
    NTickMgr::DestroyInstance();
    NStreamMgr::DestroyInstance();
    NTaskList::DestroyInstance();
    if (mServices.localization)
        mServices.localization->Teardown();
    // What a worker thread still running after the deadlock warning may touch
    // (the log, the names, the settings, the thread registry, the temporary
    // strings, the audio manager) stays alive for the rest of the process.
    if (!workersStopped)
        return;
    // A line logged from here on would make the log again after its teardown.
    mTornDown = true;
    SetLoggingFlag(false);
    NHashedStringTable::DestroyInstance();
    NLog::DestroyInstance();
    NConfigVarMgr::DestroyInstance();
    NThreadTagger::DestroyInstance();
}
