/*
 * Finds or makes the one application object and carries out what is asked of it: pausing, cursor
 * state, quitting, and showing or deleting the game's entities. The application's faces resolve
 * through GetInstance, and calls to other subsystems go through the mServices table, where an
 * empty entry skips the step or gives a null or default answer. Deferred deletion of listed
 * objects takes two steps: they are marked dead and stay in mObjects until DeleteDeadObjects
 * sweeps them. Quit depends on its order: the world goes first, then gExiting is raised, and the
 * running tasks end last.
 */
#include "app/NBaseGame.h"

#include "app/EngineEntityOps.h"
#include "app/EngineSettings.h"
#include "app/NConsoleSystem.h"
#include "app/NRenderDevice.h"
#include "app/NTextInputListener.h"
#include "app/NWindow.h"
#include "app/NWindowShell.h"
#include "core/FileUtil.h"
#include "core/NLog.h"
#include "core/NTaskList.h"
#include "core/StaticInit.h"
#include "core/TextFormat.h"
#include "entity/ComponentAccess.h"
#include "entity/EntitySpawn.h"
#include "entity/NAchievementsComponent.h"
#include "entity/NDatum.h"
#include "entity/NEntity.h"
#include "platform/Platform.h"
#include "platform/PlatformShell.h"

#include <atomic>
#include <cstdio>
#include <string>

namespace
{
// Kept outside the object so that it can still be read after the object is deleted: GetInstance
// then answers null instead of making a new application during the exit.
std::atomic<bool> gExiting = false;
}

NBaseGame::NBaseGame()
{
    // A new object starts a new run, even in a process where an earlier one has quit.
    gExiting = false;
    // Logging is on from the first moment. While mForceLogging is true, neither SetLoggingEnabled
    // nor OnDoLoggingChanged can turn it off.
    SetLoggingFlag(true);
    mStartupTimer.Reset();
    SetInstance(this);
    InstallEngineEntityOps(mServices);
    // More texts than a frame's typing brings, ready before the first key.
    mTextQueue.SetFixed(true);
    mTextQueue.Reserve(32);
}

NBaseGame::~NBaseGame()
{
    // Its files are this object's to write.
    PlatformSetDisplayLostHook(nullptr);
    // The lists' entries were deleted by shutdown and Quit; only storage is
    // freed here. Cinematics never started and a window that shutdown did not
    // reach (a run that never got there) belong to this object.
    for (NTask* cinematic : mStartupCinematics)
        delete cinematic;
    delete mSplashWindow;
    delete mWindow;
}

NBaseGame* NBaseGame::GetInstance()
{
    // Three outcomes: no core application gives null; a full application is returned as it is; a
    // bare core is replaced by a plain NBaseGame, unless the program is exiting. The new object
    // installs itself in its constructor, so the next call finds it.
    NCoreApp* app = NCoreApp::GetInstance();
    if (!app)
        return nullptr;
    // The static_cast rests on this answer alone: a class that is not an NBaseGame must answer
    // true to IsBareCore, or the cast yields a wrong pointer.
    if (!app->IsBareCore())
        return static_cast<NBaseGame*>(app);
    if (gExiting)
        return nullptr;
    return new NBaseGame();
}

// The application's faces reach the one application object.
NAppScreen* NAppScreen::Get()
{
    // The conversion to the base class adjusts the pointer to that base's part of the object and
    // keeps null as null, so callers must still test the result. The same holds for the other
    // faces below.
    return NBaseGame::GetInstance();
}

NAppNames* NAppNames::Get()
{
    return NBaseGame::GetInstance();
}

NAppDrawing* NAppDrawing::Get()
{
    return NBaseGame::GetInstance();
}

NAppFrame* NAppFrame::Get()
{
    return NBaseGame::GetInstance();
}

NAppFlow* NAppFlow::Get()
{
    return NBaseGame::GetInstance();
}

NAppServices* NAppServices::Get()
{
    NBaseGame* app = NBaseGame::GetInstance();
    // The test for null is needed here because an address is taken: a member of a null object
    // would not give a null pointer.
    return app ? &app->GetServices() : nullptr;
}

bool NBaseGame::IsExiting()
{
    return gExiting;
}

bool NBaseGame::IsLoggingEnabled() const
{
    return NCoreApp::IsLoggingEnabled();
}

void NBaseGame::SetLoggingEnabled(bool enabled)
{
    // Only the setting is written here; OnDoLoggingChanged copies it to the flag that the logging
    // calls read, under the same two conditions.
    if (mForceLogging || mTornDown)
        return;
    EngineSettings::kDoLogging.Set(enabled);
}

void NBaseGame::BeginServiceRequest(NStringMap params, NServiceReplyHandler handler)
{
    // Without an online service the request is dropped and handler is never called, so a caller
    // must not depend on getting a reply.
    if (mServices.online)
        mServices.online->BeginServiceRequest(*this, params, handler);
}

void NBaseGame::PostServiceAction(NString key)
{
    if (mServices.online)
        mServices.online->PostServiceAction(*this, key);
}

NString NBaseGame::GetClientId() const
{
    // The debug name is the console's ("debugname"); without a console the
    // computer name stands alone.
    NConsoleSystem* console = NConsoleSystem::GetInstalled();
    return NConsoleCommands::ClientIdOf(console ? console->GetCommands().GetDebugName() : NString());
}

void NBaseGame::OnDoLoggingChanged()
{
    NBaseGame* app = GetInstance();
    if (app && !app->mForceLogging && !app->mTornDown)
        app->SetLoggingFlag(EngineSettings::kDoLogging.Get());
}

void NBaseGame::LogStep(const char* text, bool print) const
{
    if (!IsLoggingEnabled())
        return;
    gTimer.Update();
    NLog::GetInstance()->Write(text);
    if (print)
        NLog::GetInstance()->Print(text);
}

void NBaseGame::LogLine(const char* text, bool print) const
{
    if (!IsLoggingEnabled())
        return;
    NLog::GetInstance()->Write(text);
    if (print)
        NLog::GetInstance()->Print(text);
}

// The table is indexed by the enum value, so both lists must change together. kHUDPass is 4 and
// picks the fifth entry, gHUDPassId. Swapped entries would compile and give wrong names, and an
// entry missing at the end would be a null pointer, dereferenced below.
NHashedString NBaseGame::GetFixedNameId(EngineFixedName name)
{
    // Registered before the program's entry, in their fixed order.
    static const NHashedString* const kIds[kFixedNameCount] = {
        &gPreHUDRTSetterId,       &gDefaultPassId,          &gFinalRTSetterId,
        &gPreHUDPassId,           &gHUDPassId,              &gMenuPassId,
        &gConsolePassId,          &gActualRTSetterId,       &gFinalPassId,
        &gDefaultGroupId,         &gDefaultBackdropGroupId, &gDefaultAlphaGroupId,
        &gPreHUDGroupId,          &gHUDGroupId,             &gHUDGlyphGroupId,
        &gMenuGroupId,            &gMenuGlyphGroupId,       &gMenuBackdropGroupId,
        &gMenuUnderlayGroupId,    &gConsoleBackdropGroupId, &gConsoleGroupId,
        &gConsoleGlyphGroupId,    &gFinalGroupId,           &gUIBusId,
        &gSFXBusId,               &gBGMBusId,               &gDefaultTitleScreenGroupId,
    };
    return *kIds[name];
}

int NBaseGame::GetEngineChangeList() const
{
    return GetEngineVersion(mVersionInfo);
}

NString NBaseGame::GetEngineVersionString() const
{
    char text[64];
    // Change list 42 gives "1.13.0042". The widths are minimums, so a change list of five digits
    // is printed whole.
    snprintf(text, sizeof(text), "%d.%02d.%04d", 1, 13, GetEngineChangeList());
    return NString(text);
}

const char* NBaseGame::GetEngineName() const
{
    return mPlatform ? mPlatform->GetEngineName() : NAppPlatform::kToskEngineName;
}

NString NBaseGame::BuildLibraryConfigText() const
{
    const char* tag = mPlatform ? mPlatform->GetLibraryBuildTag() : NAppPlatform::kToskLibraryBuildTag;
    NString text;
    for (const char* library : {"Math", "Util", "Renderer", "Audio", "Game"})
    {
        char line[96];
        // With the tag "_TOSK" the first line reads "VELK Math:  _TOSK _FINALRELEASE _PLAT_WIN".
        // An empty tag also drops the space after it, so the text has no gap there.
        snprintf(line, sizeof(line), "VELK %s:  %s%s_FINALRELEASE _PLAT_WIN\r\n", library, tag, *tag ? " " : "");
        text = text + NString(line);
    }
    return text;
}

const char* NBaseGame::GetControlBindingsFileName() const
{
    return mServices.controls ? mServices.controls->BindingsFileName() : "ControlBindings.bnd";
}

NString NBaseGame::BuildUserFilePath(const char* fileName) const
{
    // Folder and name are joined with nothing between them, so the folder must already end in its
    // separator. An empty result means failure, and callers must test for it before opening the
    // file.
    char folder[kMaxPathBytes];
    if (!GetUserDataPath(folder, true, GetProductName(), GetConfigFolder()))
        return NString();
    char path[kMaxPathBytes];
    const int written = snprintf(path, sizeof(path), "%s%s", folder, fileName);
    // A cut path would name another file: refuse it instead.
    if (written < 0 || written >= static_cast<int>(sizeof(path)))
        return NString();
    return NString(path);
}

bool NBaseGame::ResolveNamedDatum(NHandle acting, NHandle, NHashedString name, NDatum& out)
{
    static const NHashedString kThis = NHashedString::FromText("this");
    // On each false return, out is left untouched. An override can call this version first and
    // look up its own names when it answers false.
    if (name.MakeCaseInsensitive() != kThis)
        return false;
    NEntity* entity = Cast<NEntity>(acting.Get());
    if (!entity || entity->GetDefinitionIds().GetCount() == 0)
        return false;
    const NString definition(entity->GetDefinitionIds()[0]);
    // Seven is the three leading plus the four trailing characters cut off. "ab/Lamp1.xyz" has 12
    // bytes, so 5 are taken from position 3: "Lamp1". A name of seven bytes or fewer gives an
    // empty text, which still counts as resolved.
    const int count = definition.GetByteLength() - 7;
    out = MakeStringDatum(count > 0 ? definition.Mid(3, count) : NString());
    return true;
}

void NBaseGame::UnlockAchievement(NHashedString achievement)
{
    // The handle comes from a virtual method whose engine version answers an empty handle; a game
    // must override it for unlocks to have an effect.
    NAchievementsComponent* component = Cast<NAchievementsComponent>(GetAchievementsHandle().Get());
    if (!component)
        return;
    component->SetUnlocked(achievement, true);
    component->ReportUnlocked();
}

void NBaseGame::ResetAchievements()
{
    // Reached the same way as the unlock, so the game's handle (its player
    // entity) finds the entity's component too.
    if (NAchievementsComponent* component = Cast<NAchievementsComponent>(GetAchievementsHandle().Get()))
        component->ResetAll();
}

NEntity* NBaseGame::CreateDepthBackdrop()
{
    static const NHashedString depthBackdrop = NHashedString::FromText("NDepthBackdrop");
    return CreateEntityFromDefinitions(NDefinitionList(), depthBackdrop, NHandle(), kNoSpawnGuid);
}

NMaterial* NBaseGame::CreatePreHUDPassMaterial()
{
    return mServices.materials ? mServices.materials->CreatePreHUDPassMaterial() : nullptr;
}

NMaterial* NBaseGame::CreateDepthBackdropMaterial()
{
    return mServices.materials ? mServices.materials->CreateDepthBackdropMaterial() : nullptr;
}

NMesh* NBaseGame::CreateDepthBackdropQuad()
{
    return mServices.materials ? mServices.materials->CreateDepthBackdropQuad() : nullptr;
}

NMaterial* NBaseGame::CreateMenuUnderlayMaterial()
{
    return mServices.materials ? mServices.materials->CreateMenuUnderlayMaterial() : nullptr;
}

NMatrix NBaseGame::GetViewProjectionMatrix()
{
    NMatrix result;
    NCamera* camera = GetCamera();
    if (camera && mServices.cameras)
        mServices.cameras->ViewProjection(camera, result);
    return result;
}

void NBaseGame::OnFocusGained(bool byClick)
{
    if (mDevice && mDevice->IsInitialised())
        LogLine("(D3DHasBeenInitialized)");
    if (mServices.input)
        mServices.input->FocusGained();
    // A click on the frame or the title bar leaves the cursor free.
    NWindowShell* shell = GetWindowShell();
    // Focus gained without a click updates the lock at once, and so does a click when the platform
    // has no shell of its own to ask.
    if (!byClick || (shell && shell->MayLockAfterClick()))
        UpdateCursorLock(true);
}

void NBaseGame::OnFocusLost()
{
    if (mWindow)
        mWindow->SetGrab(false);
}

void NBaseGame::FocusGameWindow()
{
    if (NWindowShell* shell = GetWindowShell())
        shell->FocusGameWindow();
}

// ---- Pause, quit and game state ----

void NBaseGame::RequestPause(bool pause)
{
    if (pause)
    {
        // Pauses nest, and only the first and the last change the state. Two requests take the
        // count from 0 to 2 and pause once; the first release leaves 1 and stays paused, the
        // second reaches 0 and unpauses. SetPaused sees a count of 0 in both directions, so an
        // override must go by its argument.
        if (mPauseCount == 0)
            SetPaused(true);
        ++mPauseCount;
        return;
    }
    // A release without a matching request is ignored. If the count fell to -1, the next request
    // would only bring it back to 0 and the game would not pause.
    if (mPauseCount <= 0)
        return;
    if (--mPauseCount == 0)
        SetPaused(false);
}

void NBaseGame::SetPaused(bool paused)
{
    LogLine(paused ? "Pausing" : "Unpausing");
    if (mServices.input)
        mServices.input->SetPaused(paused);
    // During the exit the cursor is left as it is.
    if (!gExiting)
        UpdateCursorVisibility();
}

void NBaseGame::ApplyCursorVisibility(bool force)
{
    // A blocking menu, an open console or the game itself can ask for the cursor, but a player
    // using a controller does not see it in any of these cases.
    bool shown = IsMenuBlocking() || IsCursorRequested();
    if (mServices.controllers && !mServices.controllers->IsKeyboardMouse())
        shown = false;
    // mCursorShown remembers what was last applied, so repeated calls cost nothing. Pass force
    // when the window system may have lost that state.
    if (shown == mCursorShown && !force)
        return;
    mCursorShown = shown;
    if (mPlatform)
    {
        // Relative mode is the opposite of a visible cursor: hidden, the mouse reports movement;
        // shown, it has a position on the screen.
        mPlatform->SetRelativeMouseMode(!shown);
        mPlatform->ShowCursor(shown);
    }
    if (!shown && mServices.input)
        mServices.input->RaiseMouseOverride();
    // The old grab is released first, then UpdateCursorLock decides anew whether the cursor is
    // held.
    if (mWindow)
        mWindow->SetGrab(false);
    UpdateCursorLock(false);
    if (NWindowShell* shell = GetWindowShell())
        shell->OnCursorVisibilityChanged(shown);
}

void NBaseGame::UpdateCursorVisibility()
{
    ApplyCursorVisibility(false);
}

bool NBaseGame::IsMenuBlocking()
{
    if (mServices.menus && mServices.menus->BlockingCount() > 0)
        return true;
    return mServices.console && mServices.console->IsOpen();
}

void NBaseGame::ReleaseAudio()
{
    if (mServices.audio)
        mServices.audio->ReleaseAllSounds();
}

void NBaseGame::NoteEndCause(const char* cause)
{
    if (mEndCauseSaid)
        return;
    mEndCauseSaid = true;
    // Any thread: the lost display's end is said where the connection was met.
    char line[160];
    // The buffer holds 159 bytes of text and the prefix takes 15, so a cause is cut after 144
    // bytes.
    snprintf(line, sizeof(line), "The game ends: %s", cause);
    LogLine(line);
}

void NBaseGame::Quit(const char* cause)
{
    NoteEndCause(cause);
    LogLine("Exiting");
    // The world goes while gExiting is still false, so code run by the deletions can still reach
    // the application as usual.
    UnloadWorld(true);
    // Raised before the tasks are ended below: AdvanceIntroSplash does nothing while exiting, so
    // an ending cinematic does not start the next one or open the title menu.
    gExiting = true;
    ReleaseAudio();
    if (mWindow)
        mWindow->Hide();
    mRunning = false;
    for (NTask* cinematic : mStartupCinematics)
        delete cinematic;
    // Emptied after the deletion because the destructor walks the same list and would delete the
    // entries a second time.
    mStartupCinematics.Clear();
    NTaskList::GetInstance()->EndAll(true);
}

void NBaseGame::UnloadWorld(bool)
{
    // The deferred flag is ignored: the engine's version deletes at once, whichever way EndGame or
    // Quit asks.
    DeleteAllObjects(false);
}

bool NBaseGame::StartNewGame()
{
    SetGameObjectsVisible(true);
    return true;
}

NMenu* NBaseGame::CreateMenu(MenuKind kind, bool flag)
{
    // The header's menu methods for each kind end here. Without stock menus the answer is null,
    // which callers must expect.
    return mServices.stockMenus ? mServices.stockMenus->CreateMenu(kind, flag) : nullptr;
}

NMenu* NBaseGame::CreateBindingsMenu(NHashedString groupId, NHashedString controlId)
{
    return mServices.stockMenus ? mServices.stockMenus->CreateBindingsMenu(groupId, controlId) : nullptr;
}

ConfirmationMenu* NBaseGame::CreateConfirmationMenu(bool withCancel)
{
    return mServices.stockMenus ? mServices.stockMenus->CreateConfirmationMenu(withCancel) : nullptr;
}

TextEntryMenu* NBaseGame::CreateTextEntryMenu(bool withCancel)
{
    return mServices.stockMenus ? mServices.stockMenus->CreateTextEntryMenu(withCancel) : nullptr;
}

void NBaseGame::EnterTitleScreen(int)
{
    // Objects go before the tasks end. Tracked objects are in a separate list and are not touched
    // here, nor by StartNewGame.
    DeleteAllObjects(false);
    NTaskList::GetInstance()->EndAll(false);
    SetGameObjectsVisible(false);
}

void NBaseGame::OnPreResetRenderer()
{
    LogLine("#### NBaseGame::OnPreResetRenderer", true);
}

void NBaseGame::OnPostResetRenderer()
{
    LogLine("#### NBaseGame::OnPostResetRenderer", true);
}

void NBaseGame::OnLostDevice()
{
    LogLine("#### NBaseGame::OnLostDevice", true);
}

void NBaseGame::OpenUrl(const NString& url)
{
    // LogLine makes the same test; it is repeated here so that the text is not built when logging
    // is off.
    if (IsLoggingEnabled())
        LogLine((std::string("Opening URL ") + url.GetText() + " in a new window").c_str());
    LeaveFullscreenForUrl();
    OpenInShell(url.GetText());
}

bool NBaseGame::OpenInShell(const char* target)
{
    return PlatformOpenInShell(target);
}

void NBaseGame::LeaveFullscreenForUrl()
{
    // A fullscreen the window system did not give hides nothing.
    if (EngineSettings::kFullscreen.Get() && !HasGivenWindow())
        ToggleFullscreen();
}

// ---- The game's objects ----

void NBaseGame::DeleteAllObjects(bool deferred)
{
    if (deferred)
    {
        // Marked entities keep their places in the list, so it can be walked safely until
        // DeleteDeadObjects removes them after a fixed step.
        for (NEntity* entity : mObjects)
        {
            if (entity && mServices.entities)
                mServices.entities->MarkDead(entity);
        }
        return;
    }
    // Taken by reference so that each entry is nulled in the list itself: code run by a later
    // deletion then finds null there, not a pointer to a deleted entity.
    for (NEntity*& entity : mObjects)
    {
        if (entity && mServices.entities)
            mServices.entities->Delete(entity);
        entity = nullptr;
    }
    mObjects.Clear();
}

namespace
{
// A sweep nulls what it deletes and closes the list up once, after it:
// removing each in turn would move the rest of the list for every one. The
// entries it nulled are given in order; other empty entries stay.
void CloseUpSwept(NArray<NEntity*>& objects, const NArray<uint32_t>& swept)
{
    if (swept.GetCount() == 0)
        return;
    // For A, x, B, x, C with swept 1 and 3, writing starts at 1: B moves to 1, C to 2, and the
    // count becomes 3. The order of the survivors is kept. The indices must be ascending, as only
    // the next one is compared.
    uint32_t to = swept[0];
    uint32_t next = 0;
    for (uint32_t from = to; from < objects.GetCount(); ++from)
    {
        if (next < swept.GetCount() && swept[next] == from)
            ++next;
        else
            objects[to++] = objects[from];
    }
    objects.SetCount(to);
}

bool IsOfAny(const NAppServices& services, NEntity* entity, const NArray<NHashedString>& types)
{
    if (!services.entities)
        return false;
    for (NHashedString type : types)
    {
        if (services.entities->IsA(entity, type))
            return true;
    }
    return false;
}
} // namespace

void NBaseGame::DeleteObjectsOfTypes(NArray<NHashedString> types, bool deferred)
{
    DeleteObjectsWhere(types, true, deferred);
}

void NBaseGame::DeleteObjectsExceptTypes(NArray<NHashedString> types, bool deferred)
{
    DeleteObjectsWhere(types, false, deferred);
}

void NBaseGame::DeleteObjectsWhere(const NArray<NHashedString>& types, bool ofTypes, bool deferred)
{
    NArray<uint32_t> swept;
    for (uint32_t i = 0; i < mObjects.GetCount(); ++i)
    {
        NEntity* entity = mObjects[i];
        // An entity goes when its match equals ofTypes, so an empty type list deletes nothing in
        // the "of" form and everything in the "except" form. The service is tested as well because
        // IsOfAny answers false without one, which the "except" form would take as a match.
        if (!entity || IsOfAny(mServices, entity, types) != ofTypes || !mServices.entities)
            continue;
        if (deferred)
        {
            mServices.entities->MarkDead(entity);
            continue;
        }
        mServices.entities->Delete(entity);
        // Written by index after the deletion, not through a kept reference, so it stays right if
        // the list's storage moved meanwhile.
        mObjects[i] = nullptr;
        swept.Add(i);
    }
    CloseUpSwept(mObjects, swept);
}

void NBaseGame::DeleteTrackedObjects(bool deferred)
{
    for (NTreeIterator<NHashedString, NEntity*> it(mTrackedObjects); it.IsAtEntry(); it.Next())
    {
        NEntity*& entity = it.GetValue();
        // FindTrackedObject looks names up with FindOrInsert, so a name that was only asked for
        // can have an entry without an entity.
        if (!entity)
            continue;
        if (deferred)
        {
            if (mServices.entities)
                mServices.entities->MarkDead(entity);
            continue;
        }
        if (mServices.entities)
            mServices.entities->Delete(entity);
        entity = nullptr;
    }
    // The entries go only after the walk, since clearing the tree inside it would take the ground
    // from under the iterator. The deferred form keeps them.
    if (!deferred)
        mTrackedObjects.Clear();
}

void NBaseGame::SetGameObjectsVisible(bool visible)
{
    if (!mServices.entities)
        return;
    for (NEntity* entity : mObjects)
    {
        if (entity)
            mServices.entities->SetVisible(entity, visible);
    }
}

void NBaseGame::SetTrackedObjectsVisible(bool visible)
{
    if (!mServices.entities)
        return;
    for (NTreeIterator<NHashedString, NEntity*> it(mTrackedObjects); it.IsAtEntry(); it.Next())
    {
        if (it.GetValue())
            mServices.entities->SetVisible(it.GetValue(), visible);
    }
}

void NBaseGame::DeleteDeadObjects()
{
    if (!mServices.entities)
        return;
    NArray<uint32_t> swept;
    for (uint32_t i = 0; i < mObjects.GetCount(); ++i)
    {
        NEntity* entity = mObjects[i];
        // Finds what the deferred deletions marked, as well as entities that died in any other
        // way. Only the object list is swept.
        if (!entity || !mServices.entities->IsDead(entity))
            continue;
        // The links are released while the entity still exists; after Delete the pointer may not
        // be used.
        mServices.entities->ReleaseLinks(entity);
        mServices.entities->Delete(entity);
        mObjects[i] = nullptr;
        swept.Add(i);
    }
    CloseUpSwept(mObjects, swept);
}

// ---- Typed text ----

void NBaseGame::RemoveTextInputListener(NTextInputListener* listener)
{
    // Pushing does not check for duplicates and one call removes one entry, so a listener pushed
    // twice must be removed twice; the lower entry goes first. A listener not in the list is
    // ignored.
    for (uint32_t i = 0; i < mTextListeners.GetCount(); ++i)
    {
        if (mTextListeners[i] == listener)
        {
            mTextListeners.RemoveAt(i);
            return;
        }
    }
}
