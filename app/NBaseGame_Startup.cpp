// Start-up in three phases: preinit (engine services, data sources, settings,
// localization, console commands), init (window, subsystems, start-up
// objects) and postinit (the window shown, the intro or the title menu).

#include "app/EngineSettings.h"
#include "app/NBaseGame.h"
#include "app/NRenderDevice.h"
#include "app/NWindow.h"
#include "core/FileUtil.h"
#include "core/NLexer.h"
#include "core/NLog.h"
#include "core/NTaskList.h"
#include "core/NThreadTagger.h"
#include "core/TextFormat.h"
#include "core/UserFile.h"
#include "data/NSaveMgr.h"
#include "data/NStreamMgr.h"
#include "entity/CreatorChains.h"
#include "entity/EngineRegistry.h"
#include "entity/EngineVerbs.h"
#include "entity/ScriptCondition.h"
#include "platform/Platform.h"

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <string>

namespace
{
// The device takes its reset callbacks as plain functions, so each of these looks up the
// application when it is called and does nothing when there is none.
void PreResetRendererCallback()
{
    if (NBaseGame* app = NBaseGame::GetInstance())
        app->OnPreResetRenderer();
}

void PostResetRendererCallback()
{
    if (NBaseGame* app = NBaseGame::GetInstance())
        app->OnPostResetRenderer();
}

void LostDeviceCallback()
{
    if (NBaseGame* app = NBaseGame::GetInstance())
        app->OnLostDevice();
}
} // namespace

// Prefers the platform's own figure for the time since the process began. Where the platform has
// none, the elapsed time of mStartupTimer stands in, updated first so that the answer is current.
double NBaseGame::SecondsIntoStartup()
{
    double seconds = 0.0;
    if (PlatformSecondsSinceProcessStart(seconds))
        return seconds;
    mStartupTimer.Update();
    return mStartupTimer.GetElapsed();
}

// A failure here is only recorded through FailStart and ends the phase early; HasStartFailed tells
// the caller whether to go on. The order matters throughout: data sources come before anything is
// read, settings are registered before the file sets them, and console commands are registered
// before the command line runs.
void NBaseGame::preinit()
{
    // Makes the program's folder the current folder and the first data source. It has to run
    // before addStreamSources, or packaged files would win over loose ones.
    if (!CreateEngineSubsystems())
    {
        FailStart("The window system could not start");
        return;
    }
    // The hook saves the player's files when the display is lost. It can be set this early because
    // SaveUserFiles writes nothing until mSettingsRead is true.
    if (mPlatform)
        PlatformSetDisplayLostHook(&NBaseGame::SaveFilesForLostDisplay);
    LogStep("NBaseGame::preinit");
    if (mPlatform)
        LogStep(FormatTempString("Video driver: %s", mPlatform->GetVideoDriverName().GetText()));
    OnPreInit();
    RemoveStaleTemporaryFiles();

    if (mPlatform && mPlatform->CacheDesktopSize(mDesktopWidth, mDesktopHeight))
        mDisplayBounds = NRect{0, 0, mDesktopWidth, mDesktopHeight};

    // CheckPackages judges the packages added here, so the two calls keep this order. A required
    // package that fails ends the phase before the settings are registered or read, and the
    // player's files stay as they were.
    addStreamSources();
    CheckPackages();
    if (HasStartFailed())
        return;

    LogStep("#### Show splash screen!!! (This needs to happen as soon as possible!)");
    if (mPlatform)
    {
        delete mSplashWindow;
        mSplashWindow = mPlatform->ShowSplashScreen(GetSplashImageName());
    }

    NConfigVarMgr& vars = NConfigVarMgr::GetInstance();
    // Callbacks are deferred for the registration only. Deferral is off again before the first
    // pass over the player's file below.
    vars.SetDeferCallbacks(true);
    registerConfigVars();
    vars.SetDeferCallbacks(false);
    mForceLogging = false;
    // The setting can be read only once it is registered, so the logging flag takes its value here
    // and not earlier.
    SetLoggingFlag(EngineSettings::kDoLogging.Get());

    LogStep("#### Load version info.");
    mVersionInfo.Load(GetVersionFileName(), false);
    NSaveMgr::GetInstance()->SetProgramChangeLists(GetEngineChangeList(), GetProjectChangeList());

    char versionLine[260] = {};
    // Cut to 259 characters and the terminator if the title and versions run longer.
    snprintf(versionLine, sizeof(versionLine), "%s (%s) %s (%s)", GetTitle(), GetVersionString(), GetEngineName(),
             GetEngineVersionString().GetText());
    LogStep(versionLine);

    NArray<NString> pieces;
    // Split at the line ends so that each line of the library text becomes a log line of its own,
    // with the heading as the first piece.
    NString::Split(NString("Lib config:\r\n") + BuildLibraryConfigText(), NString("\r\n"), pieces);
    for (const NString& piece : pieces)
        LogStep(piece.GetText());

    LogStep("Loading config vars from file...");
    // Logging costs a frame its time, so it stays off unless the player's file
    // turns it on. Only the value changes: the default stays on, as the
    // console lists it and "reset DoLogging" gives it. The file keeps the
    // setting at either value, so a player's "DoLogging: true" stays there.
    EngineSettings::kDoLogging.Var().mAlwaysWritten = true;
    // Has to come before ReadIni, so that a value in the player's file overrides it.
    EngineSettings::kDoLogging.Set(false);
    const NString configPath = BuildUserFilePath(GetConfigFileName());
    // With an empty path nothing is read: the settings keep their registered values, except that
    // logging stays off.
    if (configPath.GetByteLength() > 0)
        vars.ReadIni(configPath.GetText());
    // Opens the way for SaveUserFiles. Set before the file had been read, it would let an early
    // shutdown or a lost display replace the player's settings with the registered values. It is
    // set even when there was no file to read, so that one can be written later.
    mSettingsRead = true;

    LogStep("Initializing localization... (CRITICAL)");
    LogStep("Load table of contents...");
    AddLocLanguages();
    AddLocStringFiles();
    LogStep("Set default path...");
    if (mServices.localization)
        mServices.localization->SetDefaultPath(true);
    // The languages and string files have to be added by now, as there would be nothing to choose
    // from otherwise.
    ApplyLanguage(true);

    LogStep("Registering console command callbacks...");
    if (mServices.console)
        mServices.console->RegisterCommands();

    LogStep("Running command line arguments (first pass)...");
    // Runs after the settings file is read, so an argument that changes a setting has the last
    // word over the file, and before init picks the resolution and makes the window. The last
    // argument is the pass: 0 here, 1 at the end of postinit.
    if (mServices.console)
        mServices.console->RunCommandLine(mCommandLine.GetText(), 0);

    LogStep("Get and parse screen modes...");
    EnumScreenModes(mScreenModes);

    BuildOperatorTable();
    EntityCreatorList.Add(&CreateEngineEntity);
    ComponentCreatorList.Add(&CreateEngineComponent);
    VerbHandlerList.Add(&DispatchEngineVerb);
    ConditionHandlerList.Add(&EvaluateEngineCondition);
    if (mServices.render)
        mServices.render->AppendEngineHandlers();
    // Clears the text filters before it adds the application's own, so a filter added earlier than
    // this call is lost.
    ConnectScriptLayer();

    LogStep("Initializing localization... (NON-CRITICAL)");
    LogStep("Set default path...");
    if (mServices.localization)
        mServices.localization->SetDefaultPath(false);
    // Repeats the language step with false, now that the first command line pass has run and the
    // script layer's text filter is connected.
    ApplyLanguage(false);
}

void NBaseGame::RemoveStaleTemporaryFiles() const
{
    // A write cut short (a crash, a kill) leaves its temporary file beside
    // the file it was to replace: in the user's folders, or in the program's
    // for the device-translation export.
    int removed = PlatformRemoveStaleReplacements(".", 0);
    // Read only when GetUserDataPath succeeds; otherwise just the current folder, by now the
    // program's, is swept.
    char userFolder[kMaxPathBytes];
    if (GetUserDataPath(userFolder, false, GetProductName(), nullptr))
        removed += PlatformRemoveStaleReplacements(userFolder, 4);
    if (removed > 0)
        LogStep(FormatTempString("Removed %d temporary files that an earlier run left unfinished", removed), true);
}

void NBaseGame::CheckPackages()
{
    // A package that serves nothing is one message, whatever is wrong with
    // it: without a required one the program ends; without another the game
    // runs on, as it does when that package is missing.
    for (const NPackageProblem& problem : NStreamMgr::GetInstance()->GetPackageProblems())
    {
        // The names are compared as text, so a package counts as required only if the problem
        // carries the path exactly as AddRequiredPackage was given it. A problem with "Engine.npk"
        // therefore ends the start, while one with a package added in another way is only
        // reported.
        bool required = false;
        for (const NString& name : mRequiredPackages)
            required = required || problem.mPath == name.GetText();
        const std::string said = "The package " + ShownPath(problem.mPath.c_str()) + " " + problem.mWhat;
        // FailStart adds the full stop itself and keeps the first failure only, so with two broken
        // required packages the message names the one listed first.
        if (required)
            FailStart((said + ". The program cannot run without it: install the game again").c_str(), false);
        else
            ReportFileProblem(
                (said + ". The game runs without it: the files it holds are missing unless they lie beside the program")
                    .c_str());
    }
}

// Records the name as well as adding the source. A package added straight to the stream manager is
// treated by CheckPackages as one the game can run without.
void NBaseGame::AddRequiredPackage(const char* path)
{
    mRequiredPackages.Add(NString(path));
    NStreamMgr::GetInstance()->AddPackageSource(path);
}

void NBaseGame::addStreamSources()
{
    LogStep("NBaseGame::addStreamSources");
    AddRequiredPackage("Engine.npk");
}

// Runs only after a preinit that did not fail. The window comes before the device, which is
// started on it, and the device before the render passes and assets. Each early return leaves
// mPlayerFilesRead false, so the bindings and console memory on disk are not overwritten.
void NBaseGame::init()
{
    LogStep("NBaseGame::init");
    mClock.ResetTiming();
    mTimeScales.Clear();
    mClock.mSlowMotion = 1.0f;

    LogStep("Set current screen res...");
    // The size is settled before setupWindow, which makes the window from mChosenWidth and
    // mChosenHeight.
    ChooseResolution();

    LogStep("Date and time logging...");

    LogStep("Setting up windows...");
    LogStep("Window class registering", false);
    if (mPlatform)
        mPlatform->RegisterWindowClass();
    setupWindow();
    // Without a platform there is no window either, and that is no failure: tests that drive the
    // steps carry on.
    if (mPlatform && !mWindow)
        FailStart("The game window could not be created");
    if (HasStartFailed())
        return;

    LogStep("Default RNG seeding");
    // The seed counts whole seconds, so two runs started within the same second get the same one.
    PlatformSrand(static_cast<uint32_t>(time(nullptr)));

    LogStep("Initializing frame time array");
    LogStep("Initializing step num array");
    mClock.ResetHistories(GetFrameTimeHistoryLength(), GetStepCountHistoryLength());

    initSubSystems();
    if (HasStartFailed())
        return;

    LogStep("Initialize console...");
    if (mServices.console)
        mServices.console->Init();
    LogStep("Load console memory...");
    const NString memoryPath = BuildUserFilePath(GetConsoleMemoryFileName());
    if (mServices.console && memoryPath.GetByteLength() > 0)
        mServices.console->LoadMemory(memoryPath.GetText());

    // Listing the saves makes the slot folders; the lists themselves are not kept.
    NSaveMgr* saves = NSaveMgr::GetInstance();
    NArray<NHashedString> slots;
    saves->GetSlotIds(slots);
    for (NHashedString slot : slots)
    {
        NArray<NHashedString> slotSaves;
        saves->GetSaveIds(slot, slotSaves);
    }

    CreateRenderPasses();
    UpdateFinalPassViewport();
    CreateAudioBuses();
    // The controls have to exist before LoadControlBindings gives them the player's bindings.
    CreateControls();
    LoadControlBindings();
    // From here on SaveUserFiles also writes the controller choice, the bindings and the console
    // memory. Set any earlier, a run that stopped before loading them would save empty ones over
    // the player's own.
    mPlayerFilesRead = true;
    PreLoadEngineAssets();
    LoadEngineAssets();
}

void NBaseGame::LoadEngineAssets()
{
    LogStep("NBaseGame::LoadEngineAssets");
    if (mServices.assets)
        mServices.assets->Load();
    // Every glyph set is registered by now.
    mEngineAssetsLoaded = true;
    SayUnknownGlyphSet();
    CreateCamera();
    // Chooses the final pass's technique and the pre-HUD pass's target.
    ApplyBrightness();
    // Static, so the text is turned into a name on the first call only.
    static const NHashedString depthBackdrop = NHashedString::FromText("Depth Backdrop");
    if (UsesDepthBackdrop())
        TrackObject(depthBackdrop, CreateDepthBackdrop());
}

void NBaseGame::setupWindow()
{
    LogStep("NBaseGame::setupWindow");
    LogStep("Window creation", false);
    if (!mPlatform)
        return;
    // The window size chosen for this display: the settings' own where it fits.
    int32_t width = mChosenWidth;
    int32_t height = mChosenHeight;
    if (WindowCoversDisplay(false))
    {
        NRect bounds;
        GetDisplayBounds(bounds, false);
        // Taken as differences because a display need not begin at 0: one that spans 1920 to 4480
        // gives a width of 2560.
        width = bounds.right - bounds.left;
        height = bounds.bottom - bounds.top;
    }
    // Made no larger than SDL makes a window; ResizeWindow then covers a longer display.
    constexpr int32_t kLongestMadeSide = 16384;
    int leastWidth = 0;
    int leastHeight = 0;
    GetLeastWindowSize(leastWidth, leastHeight);
    // A side of 20000 is asked for as 16384, while one of 1920 passes unchanged. A null result
    // becomes a start failure in init once this function returns.
    mWindow = mPlatform->CreateGameWindow(GetTitle(), std::min(width, kLongestMadeSide),
                                          std::min(height, kLongestMadeSide), leastWidth, leastHeight);
    // Resized before it is centred, since the centre depends on the final size.
    ResizeWindow();
    CenterWindow();
    UpdateCursorLock(false);
}

// Starts input, then the renderer, then audio. Without a device or a window the renderer is
// skipped and audio still starts.
void NBaseGame::initSubSystems()
{
    LogStep("NBaseGame::initSubSystems");
    if (mServices.controllers)
        mServices.controllers->ResetDeviceNameCallbacks();
    InitInput();

    LogStep(" -- Init renderer");
    FocusGameWindow();
    PreInitRenderer();
    if (mDevice && mWindow)
    {
        // The Direct3D device presents as the settings say from its creation
        // and at each reset; devices read VSync there and never change it.
        mDevice->SetRenderSettingsSource(this);
        if (!mDevice->Init(mWindow, mWindowWidth, mWindowHeight))
        {
            // Returns before audio starts. AbandonStart counts on that, as it tears the engine
            // down without stopping an audio thread.
            FailStart("OpenGL could not start on the game window");
            return;
        }
        mDrawnWidth = mWindowWidth;
        mDrawnHeight = mWindowHeight;
        // Added only after Init has succeeded, so creating the device cannot call into the
        // application through them.
        mDevice->AddResetCallbacks(&PreResetRendererCallback, &PostResetRendererCallback, &LostDeviceCallback);
        NArray<NString> warnings;
        mDevice->GetInitWarnings(warnings);
        // The warnings are gathered in any case; the setting decides only whether the player sees
        // the box.
        if (warnings.GetCount() > 0 && EngineSettings::kShowInitWarnings.Get())
            ShowInitWarnings(warnings);
        FocusGameWindow();
        LogStep("Presenting a blank scene");
        const uint8_t black[4] = {0, 0, 0, 255};
        mDevice->Clear(true, false, black, 1.0f);
        mDevice->Present();
    }

    LogStep(" -- Init audio");
    FocusGameWindow();
    if (mServices.audio)
        mServices.audio->Init(GetMasterVolume(), EngineSettings::kStreamLength.Get(),
                            EngineSettings::kStreamUpdatePercent.Get(),
                            EngineSettings::kStreamWriteDelay.Get(),
                            EngineSettings::kMuteWhenUnfocused.Get());
    ApplyAudioSettings();
    FocusGameWindow();
}

void NBaseGame::ShowInitWarnings(const NArray<NString>& keys)
{
    // Without localization the key itself is shown, so the box still says something useful.
    const auto text = [this](NHashedString key) {
        NLocalizationServices* localization = mServices.localization;
        return localization ? localization->GetString(FixedName<"General">(), FixedName<"D3DInitWarnings">(), key)
                            : NString(key);
    };
    // The box reads as header, blank line, one warning to a line, blank line, footer.
    NString message = text(FixedName<"Header">()) + "\n\n";
    // The device's warnings come as texts of its own.
    for (const NString& key : keys)
        message += text(key.ToHashedString()) + "\n";
    message += "\n";
    message += text(FixedName<"Footer">());
    PlatformShowMessageBox("Warning", message.GetText(), PlatformBoxIcon::kWarning);
}

// Works on the application GetInstance returns and does nothing when there is none. Also called by
// RestartInput, so the controller is chosen afresh each time.
void NBaseGame::InitInput()
{
    NBaseGame* app = GetInstance();
    if (!app)
        return;
    const NAppServices& services = app->mServices;
    app->LogStep(" -- Init input");
    if (services.input)
        services.input->Init();
    app->LogStep(" -- Update controller state");
    if (services.controllers)
        services.controllers->OpenDevices();
    app->LogStep(" -- Toggle XInput");

    // A copy, taken before the selection below can overwrite the setting: the report at the end
    // has to quote the name the player configured.
    const NHashedString controller = EngineSettings::kController.Get();
    bool notConnected = false;
    if (EngineSettings::HoldsName(controller) && services.controllers)
    {
        app->LogStep(" -- Select joystick by name");
        // A configured pad that is not connected lets the preferred one in.
        bool usePreferred = EngineSettings::kUsePreferredController.Get();
        // SelectByName can change usePreferred. The value is written back to the setting because
        // the check below reads it from there.
        services.controllers->SelectByName(controller.GetText(), usePreferred);
        EngineSettings::kUsePreferredController.Set(usePreferred);
        notConnected = services.controllers->SelectedName() == gNullNameId;
    }
    const bool noneSelected = !services.controllers || services.controllers->SelectedName() == gNullNameId;
    // Suppose the setting names pad A, only pad B is connected and the preferred controller is
    // allowed. SelectByName leaves nothing selected, notConnected becomes true, SelectFirst takes
    // pad B, the setting now holds pad B, and the report says that pad A is not connected and pad
    // B is used.
    if (EngineSettings::kUsePreferredController.Get() && noneSelected)
    {
        app->LogStep(" -- Select joystick by default preference");
        if (services.controllers)
            services.controllers->SelectFirst();
        const NHashedString selected = services.controllers ? services.controllers->SelectedName() : gNullNameId;
        // With no controller connected this stores the null name, so HoldsName decides at the next
        // start whether a name is looked for at all.
        EngineSettings::kController.Set(selected.MakeCaseInsensitive());
    }
    if (notConnected)
    {
        // The service needs no check here: notConnected becomes true only in the branch that found
        // it present.
        const NHashedString used = services.controllers->SelectedName().MakeCaseInsensitive();
        const NString said = used == gNullNameId
                                 ? NString("names no connected controller; none is used")
                                 : NString(FormatTempString("names no connected controller; \"%s\" is used",
                                                            used.GetText()));
        ReportSettingText(EngineSettings::kController.SectionId(), EngineSettings::kController.NameId(),
                          controller.GetText(), said.GetText());
    }
    ApplyMouseSettings();
}

void NBaseGame::DeinitInput()
{
    NBaseGame* app = GetInstance();
    if (!app)
        return;
    app->LogStep(" -- Init deinit");
    if (app->mServices.input)
        app->mServices.input->Deinit();
}

void NBaseGame::RestartInput()
{
    DeinitInput();
    InitInput();
}

void NBaseGame::CreateRenderPasses()
{
    LogStep("NBaseGame::CreateRenderPasses");
    if (mServices.render)
        mServices.render->LoadRenderPath("RenderPath_Engine.ndd");
}

void NBaseGame::CreateAudioBuses()
{
    LogStep("NBaseGame::CreateAudioBuses");
    if (!mServices.audio)
        return;
    // The script layer hands verbs the same GetSFXBusId, so sounds started by scripts go to the
    // bus made here.
    mServices.audio->CreateBus(GetUIBusId());
    mServices.audio->CreateBus(GetSFXBusId());
    mServices.audio->CreateBus(GetBGMBusId());
    // The volumes set at the audio start found no buses yet.
    ApplyAudioSettings();
}

void NBaseGame::CreateControls()
{
    LogStep("NBaseGame::CreateControls");
    if (mServices.controls)
        mServices.controls->CreateControls();
}

void NBaseGame::SetUpDefaultControlBindings()
{
    LogStep("NBaseGame::SetUpDefaultControlBindings");
    if (mServices.controls)
        mServices.controls->BindDefaults();
}

// Reads the file that SaveUserFiles writes at shutdown. An empty path skips the loading and leaves
// the controls as CreateControls made them.
void NBaseGame::LoadControlBindings()
{
    LogStep("NBaseGame::LoadControlBindings");
    const NString path = BuildUserFilePath(GetControlBindingsFileName());
    if (mServices.controls && path.GetByteLength() > 0)
        mServices.controls->LoadBindings(path.GetText());
}

// preinit calls this before the first ApplyLanguage, so both language passes know these files.
void NBaseGame::AddLocStringFiles()
{
    LogStep("NBaseGame::AddLocStringFiles");
    if (!mServices.localization)
        return;
    for (const char* file : {"Startup.txt", "General.txt", "Input.txt", "EngineControls.txt", "Menus.txt"})
        mServices.localization->AddStringFile(file);
}

void NBaseGame::AddLocLanguages()
{
    LogStep("NBaseGame::AddLocLanguages");
    NIniFile list;
    list.Load(GetLanguageListFileName(), false);
    if (!mServices.localization)
        return;
    const NHashedString prefixes = FixedName<"Prefixes">();
    // A list without this section, or one that could not be loaded, adds no language.
    if (!list.GetSections().Contains(prefixes))
        return;
    NIniFile::KeyMap& entries = list.GetSection(prefixes);
    // Each key is a language and its value is the prefix handed over with it; a key without text
    // is skipped.
    for (NTreeIterator<NHashedString, NString> it(entries); it.IsAtEntry(); it.Next())
    {
        const char* language = it.GetKey().GetText();
        if (language)
            mServices.localization->AddLanguage(language, it.GetValue().GetText());
    }
}

// Expects the window, device and assets that init made. The video mode is applied before the
// window is shown, and the timer is reset only when the slow work is over.
void NBaseGame::postinit()
{
    LogStep("NBaseGame::postinit");
    mRunning = true;
    // Makes the device current before the video options are applied and the intro starts.
    if (mDevice && mDevice->IsInitialised())
        mDevice->MakeCurrent();
    // The window has its mode before the window manager first sees it: one
    // that reads a window's state only as it takes the window up (fluxbox's
    // fullscreen, xmonad's floating windows) gives it whole.
    ApplyVideoOptions(mChosenWidth, mChosenHeight);
    if (mWindow)
        mWindow->Show();
    // The splash stays above the game window, which has drawn nothing yet,
    // until the window's first frame is on the screen (RunFrame).
    if (mSplashWindow)
        mSplashWindow->Raise();
    ApplyCursorVisibility(true);
    UpdateCursorLock(false);
    // Raised again because the calls since the first time may have changed which window is on top.
    if (mSplashWindow)
        mSplashWindow->Raise();

    EndGame(false);
    PlayIntroSplash();
    if (mServices.input)
        mServices.input->Settle();

    // The timer has run since CreateEngineSubsystems reset it, so the figure covers nearly all of
    // the start-up phases.
    gTimer.Update();
    char text[96];
    snprintf(text, sizeof(text), "#### Initialization took %f seconds. Resetting gTimer.", gTimer.GetElapsed());
    LogStep("####");
    LogStep(text);
    LogStep("####");
    // Without this reset the first reading after start-up would include all the loading time.
    gTimer.Reset();

    AdvanceIntroSplash();

    // In demo mode the setting alone is not enough: with both settings on and the console not
    // allowed there, it stays closed.
    if (EngineSettings::kStartInConsole.Get() &&
        (!EngineSettings::kDemoMode.Get() || IsConsoleAllowedInDemoMode()) && mServices.console)
        mServices.console->Toggle();

    LogStep("Running command line arguments (second pass)...");
    // Pass 1 comes last, so commands that need the window, the assets or the console find them
    // ready.
    if (mServices.console)
        mServices.console->RunCommandLine(mCommandLine.GetText(), 1);
}
