// The engine's settings: registration with defaults, the change reactions that
// carry a new value into the subsystems, saving, and the small accessors that
// read settings.

#include "app/EngineSettings.h"
#include "app/NBaseGame.h"
#include "app/NWindow.h"
#include "core/AsciiCase.h"
#include "core/FileUtil.h"
#include "core/NColor.h"
#include "core/NTaskList.h"

#include <cmath>
#include <cstring>

namespace
{
// Carries the engine's settings into the running program. Registration gives the settings their
// defaults and, for many, a static reaction that fetches the application and pushes the present
// values into the clock, sound, input, render, text or asset services. Such a reaction returns
// quietly when there is no application, and a missing service is passed over, so a setting may
// change before either exists. The closing part keeps a queue of start-up cinematics:
// StartIntroSplash fills it, and AdvanceIntroSplash starts one entry per call until the title or a
// new game follows.
NHashedString Id(const char* text)
{
    return NHashedString::FromText(text);
}

// The length of one frame at a frame-rate setting: 0 (off) when the setting
// is not positive, and also when its reciprocal is no finite number (a rate
// below about 3e-39), which would make the clocks infinite or not a number.
float FrameLength(const NSetting<float>& setting)
{
    const float rate = setting.Get();
    // Written as a negated comparison so that a rate that is not a number, for which every
    // comparison is false, also counts as off. A rate of 50 gives 0.02 seconds, and -1 gives 0.
    if (!(rate > 0.0f))
        return 0.0f;
    const float length = 1.0f / rate;
    return std::isfinite(length) ? length : 0.0f;
}

// Colour modes 0 (none) to 4, as the accessibility menu names them; a step
// past either end comes round to the other.
constexpr int32_t kColorBlindModes = 5;

void OnColorBlindTypeChanged()
{
    NConfigVar& var = EngineSettings::kColorBlindType.Var();
    // The C++ remainder keeps the sign of its left side, so one remainder alone would leave
    // negative modes. For -1: -1 % 5 is -1, plus 5 is 4, and 4 % 5 is 4, the last mode. For 5 the
    // result is 0.
    var.mValue.mInt = ((var.mValue.mInt % kColorBlindModes) + kColorBlindModes) % kColorBlindModes;
}
} // namespace

void NBaseGame::registerConfigVars()
{
    using namespace EngineSettings;
    LogStep("NBaseGame::registerConfigVars");
    int32_t windowWidth = 0;
    int32_t windowHeight = 0;
    // The default window size is derived from the desktop's, so mDesktopWidth and mDesktopHeight
    // must be filled in before the settings are registered.
    DefaultWindowSize(mDesktopWidth, mDesktopHeight, windowWidth, windowHeight);

    kLanguage.Register(&OnLanguageChanged);
    kQuickStart.Register();
    kStartInConsole.Register();
    kShowInitWarnings.Register();
    // The four rates share one reaction. It recomputes every frame length from the settings, so it
    // does not need to know which rate changed.
    kFixedEngineFPS.Register(GetDefaultFixedEngineFPS(), &OnFpsSettingsChanged);
    kFixedGameFPS.Register(GetDefaultFixedGameFPS(), &OnFpsSettingsChanged);
    kMinGameFPS.Register(GetDefaultMinGameFPS(), &OnFpsSettingsChanged);
    kRecGameFPS.Register(GetDefaultRecGameFPS(), &OnFpsSettingsChanged);
    kFOV.Register(GetDefaultFOV(), &OnFovChanged);
    kShowFPS.Register();
    kDemoMode.Register();
    kDemoModeHLD.Register();
    kDeadlockCheckTime.Register(kDefaultDeadlockCheckTime);
    kDevMode.Register();
    // Mirrored into the atomic flag that worker threads read.
    kDoLogging.Register(&OnDoLoggingChanged);
    kHighPerfMode.Register(GetDefaultHighPerfMode(), &OnRenderSettingChanged);
    kShowPlayerBase.Register();

    kWidthWindowed.Register(windowWidth);
    kHeightWindowed.Register(windowHeight);
    kWidthFullscreen.Register();
    kHeightFullscreen.Register();
    // A size is used only where the display shows it (ChooseResolution says
    // which is used), so a line on a value read says it is kept.
    for (const NSetting<int32_t>* side : {&kWidthWindowed, &kHeightWindowed, &kWidthFullscreen, &kHeightFullscreen})
        side->Var().mUseSaidElsewhere = true;
    // A fullscreen size with a side of -1 follows the display: one set aside
    // is set aside whole.
    kWidthFullscreen.Var().mSetAsideWith = kHeightFullscreen.NameId();
    kHeightFullscreen.Var().mSetAsideWith = kWidthFullscreen.NameId();
    kFullscreen.Register(&ApplyVideoOptionsCallback);
    kVSync.Register(&ApplyVideoOptionsCallback);
    kDelayPresentation.Register();
    kBrightness.Register(&OnBrightnessChanged);
    kBackgroundColor.Register(GetDefaultBackgroundColor(), &OnBackgroundColorChanged);

    kVolume.Register(GetDefaultVolume(), &ApplyAudioSettings);
    kMusicVolume.Register(GetDefaultMusicVolume(), &ApplyAudioSettings);
    kSoundVolume.Register(GetDefaultSoundVolume(), &ApplyAudioSettings);
    kMute.Register(&ApplyAudioSettings);
    kStreamLength.Register();
    // Each program's sound device makes buffers up to a length of its own.
    if (mServices.audio)
        kStreamLength.Var().mHighest = NConfigValue::Of(mServices.audio->GetLongestStreamLength());
    kStreamUpdatePercent.Register();
    kStreamWriteDelay.Register(&ApplyAudioSettings);
    kMuteWhenUnfocused.Register();

    kMouseScalar.Register(GetDefaultMouseScalar(), &ApplyMouseSettings);
    kMouseAccel.Register(&ApplyMouseSettings);
    kMousePivot.Register(&ApplyMouseSettings);
    kLockCursor.Register(&OnLockCursorChanged);
    kController.Register();
    kUsePreferredController.Register();
    kGlyphSet.Register(&OnGlyphSetChanged);
    kShowDeviceGUIDs.Register();

    kColorBlindCorrection.Register();
    kColorBlindSimulation.Register();
    kScreenShake.Register();
    kFlashing.Register();
    kColorBlindType.Register(&OnColorBlindTypeChanged);
}

// The settings are rates, while the clock works in seconds per frame, so a lowest rate becomes a
// longest delta: a kMinGameFPS of 20 gives an mMaxGameDelta of 0.05.
void NBaseGame::OnFpsSettingsChanged()
{
    NBaseGame* app = GetInstance();
    if (!app)
        return;
    NFrameClock& clock = app->mClock;
    clock.mFixedEngineDelta = FrameLength(EngineSettings::kFixedEngineFPS);
    clock.mFixedGameStep = FrameLength(EngineSettings::kFixedGameFPS);
    clock.mMaxGameDelta = FrameLength(EngineSettings::kMinGameFPS);
    clock.mRecordStep = FrameLength(EngineSettings::kRecGameFPS);
    // A recording rate that is off leaves the recorder with the step it had, instead of handing it
    // a step of zero.
    if (clock.mRecordStep > 0.0f && app->mServices.recorder)
        app->mServices.recorder->SetStep(clock.mRecordStep);
}

void NBaseGame::OnFovChanged()
{
    NBaseGame* app = GetInstance();
    if (!app)
        return;
    // Without a camera the change is not lost: CreateCamera reads kFOV itself when it makes one.
    NCamera* camera = app->GetCamera();
    if (!camera || !app->mServices.cameras)
        return;
    app->mServices.cameras->SetFov(camera, EngineSettings::kFOV.Get());
    app->OnCameraFovChanged();
}

void NBaseGame::ComputeMouseSettings(float scalar, float accel, float pivot, float& outScale, float& outAccel,
                                     float& outPivot)
{
    // Maps the setting to a factor that stays positive: 1 gives 2, 0 gives 1 and -1 gives 0.5. The
    // two branches meet at 1, and the divisor is above 1 for every negative scalar, so it cannot
    // reach zero.
    outScale = scalar >= 0.0f ? scalar + 1.0f : 1.0f / (1.0f - scalar);
    // Acceleration is an amount added to a neutral 1 and is held there from below: 0.5 gives 1.5,
    // and -0.5 gives 1. The pivot has the same lower bound but is used without the offset.
    outAccel = accel + 1.0f < 1.0f ? 1.0f : accel + 1.0f;
    outPivot = pivot < 1.0f ? 1.0f : pivot;
}

void NBaseGame::ApplyMouseSettings()
{
    NBaseGame* app = GetInstance();
    if (!app || !app->mServices.input)
        return;
    float scale = 0.0f;
    float accel = 0.0f;
    float pivot = 0.0f;
    ComputeMouseSettings(EngineSettings::kMouseScalar.Get(), EngineSettings::kMouseAccel.Get(),
                         EngineSettings::kMousePivot.Get(), scale, accel, pivot);
    app->mServices.input->SetMouseSettings(scale, accel, pivot);
}

void NBaseGame::OnLockCursorChanged()
{
    NBaseGame* app = GetInstance();
    if (!app)
        return;
    // Turning the lock on leaves the decision to UpdateCursorLock; turning it off releases the
    // grab directly.
    if (EngineSettings::kLockCursor.Get())
        app->UpdateCursorLock(false);
    else if (app->mWindow)
        app->mWindow->SetGrab(false);
}

void NBaseGame::OnBrightnessChanged()
{
    NBaseGame* app = GetInstance();
    if (!app)
        return;
    const float brightness = EngineSettings::kBrightness.Get();
    // Each whole step of brightness halves or doubles the factor: 0 gives 1, 1 gives 0.5 and -1
    // gives 2.
    app->mBrightnessFactor = std::pow(2.0f, -brightness);
    if (app->mServices.render)
        app->mServices.render->SelectFinalPassTechnique(brightness, EngineSettings::kHighPerfMode.Get());
}

void NBaseGame::OnBackgroundColorChanged()
{
    NBaseGame* app = GetInstance();
    if (!app || !app->mServices.render)
        return;
    uint8_t rgba[4];
    GetBackgroundColor(rgba);
    app->mServices.render->SetFinalClearColor(rgba);
}

// The caller supplies room for four bytes, filled in the order red, green, blue, alpha.
// RenderFrame also uses this for its own clear when there is no render service.
void NBaseGame::GetBackgroundColor(uint8_t rgba[4])
{
    const Vec4 value = EngineSettings::kBackgroundColor.Get();
    const NColor32 packed = NColor(value.x, value.y, value.z, value.w).ToRGBA8();
    rgba[0] = packed.r;
    rgba[1] = packed.g;
    rgba[2] = packed.b;
    rgba[3] = packed.a;
}

float NBaseGame::GetMasterVolume()
{
    // Muting multiplies by zero and leaves kVolume as it is, so the chosen volume comes back when
    // the mute is lifted.
    return EngineSettings::kVolume.Get() * (EngineSettings::kMute.Get() ? 0.0f : 1.0f);
}

void NBaseGame::ApplyAudioSettings()
{
    NBaseGame* app = GetInstance();
    if (!app)
        return;
    const NAppServices& services = app->mServices;
    if (services.audio)
        services.audio->SetMasterVolume(GetMasterVolume());
    // The buses are set only once the audio service has started, while the master volume and the
    // write delay are handed over either way. Bus volumes changed earlier get through this
    // function only when it runs again after the start.
    if (services.audio && services.audio->Started())
    {
        // The interface and effects buses share the one sound setting; only music has a volume of
        // its own.
        const float sound = EngineSettings::kSoundVolume.Get();
        services.audio->SetBusVolume(app->GetUIBusId(), sound);
        services.audio->SetBusVolume(app->GetSFXBusId(), sound);
        services.audio->SetBusVolume(app->GetBGMBusId(), EngineSettings::kMusicVolume.Get());
    }
    if (services.audio)
        services.audio->SetStreamWriteDelay(EngineSettings::kStreamWriteDelay.Get());
}

void NBaseGame::OnLanguageChanged()
{
    NBaseGame* app = GetInstance();
    if (!app)
        return;
    const NAppServices& services = app->mServices;
    const NHashedString language = EngineSettings::kLanguage.Get().MakeCaseInsensitive();
    const char* text = language.GetText();
    const bool testMode = language == Id("xxx");
    // A name that is no plain folder name is treated like an empty one, so it never reaches the
    // localization path.
    const bool empty = !text || !text[0] || !IsLanguageName(text);
    if (services.localization)
    {
        services.localization->SetLocalizedPath(empty || testMode ? "" : text, false);
        // Set on every change, not only when the test mode is chosen, so that choosing another
        // language switches the test mode off again.
        services.localization->SetTestFlag(testMode);
    }
    // Until the languages are listed, a good name could not be told from an unknown one.
    // ApplyLanguage makes the report once the list is there.
    if (app->mLanguagesListed)
        app->SayUnknownLanguage();
}

void NBaseGame::SayUnknownLanguage() const
{
    const NHashedString language = EngineSettings::kLanguage.Get().MakeCaseInsensitive();
    const char* text = language.GetText();
    // Empty and "English" name the default texts; "xxx" is the test mode.
    if (!text || !text[0] || language == Id("xxx") || EqualsAsciiNoCase(text, "English") || !mServices.localization)
        return;
    // A name that is no plain folder name is reported without asking the service about it.
    if (IsLanguageName(text) && mServices.localization->KnowsLanguage(text))
        return;
    ReportSettingText(EngineSettings::kLanguage.SectionId(), EngineSettings::kLanguage.NameId(), text,
                      "names no language of the game nor a folder of its Localization folder; English is used");
}

// Unlike OnLanguageChanged, this returns early for an empty or unfit name, leaving the
// localization path and the test flag as they are.
void NBaseGame::ApplyLanguage(bool critical)
{
    // The first pass comes after the language list is read.
    if (critical)
    {
        mLanguagesListed = true;
        SayUnknownLanguage();
    }
    const NHashedString language = EngineSettings::kLanguage.Get().MakeCaseInsensitive();
    const char* text = language.GetText();
    if (!text || !text[0] || !IsLanguageName(text))
        return;
    if (language == Id("xxx"))
    {
        if (mServices.localization)
            mServices.localization->SetTestFlag(true);
        // The test mode raises its flag and ends here, so its name is not handed on as a path.
        return;
    }
    if (mServices.localization)
        mServices.localization->SetLocalizedPath(text, critical);
}

bool NBaseGame::IsLanguageName(const char* name)
{
    return IsPlainFolderName(name);
}

void NBaseGame::OnGlyphSetChanged()
{
    NBaseGame* app = GetInstance();
    if (!app || !app->mServices.assets)
        return;
    const NHashedString glyphSet = EngineSettings::kGlyphSet.Get();
    // A setting that holds no name is passed on as the null name, which leaves the asset service
    // without an alias.
    app->mServices.assets->SetGlyphSetAlias(EngineSettings::HoldsName(glyphSet) ? glyphSet : gNullNameId);
    // Whether a set exists can be judged only while the engine assets are loaded;
    // ReleaseEngineAssets clears this flag, so no report is made after it.
    if (app->mEngineAssetsLoaded)
        app->SayUnknownGlyphSet();
}

void NBaseGame::SayUnknownGlyphSet() const
{
    const NHashedString glyphSet = EngineSettings::kGlyphSet.Get();
    if (!EngineSettings::HoldsName(glyphSet) || !mServices.assets || mServices.assets->HasGlyphSet(glyphSet))
        return;
    // Every controller family is drawn from the set named: from none.
    ReportSettingText(EngineSettings::kGlyphSet.SectionId(), EngineSettings::kGlyphSet.NameId(), glyphSet.GetText(),
                      "names no glyph set; no controller glyphs are drawn");
}

void NBaseGame::OnRenderSettingChanged()
{
    NBaseGame* app = GetInstance();
    if (!app)
        return;
    app->ApplyBrightness();
    app->ResetRenderer();
}

void NBaseGame::ApplyVideoOptionsCallback()
{
    NBaseGame* app = GetInstance();
    if (app)
        app->ApplyResolution();
}

// Does more than its name says: it also switches the high-performance passes, because the final
// pass depends on both that mode and the brightness. OnRenderSettingChanged calls it before
// resetting the renderer.
void NBaseGame::ApplyBrightness()
{
    const bool highPerf = EngineSettings::kHighPerfMode.Get();
    if (mServices.render)
    {
        mServices.render->ApplyHighPerfPasses(highPerf);
        mServices.render->SelectFinalPassTechnique(EngineSettings::kBrightness.Get(), highPerf);
    }
}

bool NBaseGame::IsBrightnessAvailable() const
{
    return !EngineSettings::kHighPerfMode.Get();
}

bool NBaseGame::UsesHighPerfMode() const
{
    return EngineSettings::kHighPerfMode.Get();
}

bool NBaseGame::WantsVSync() const
{
    return EngineSettings::kVSync.Get();
}

void NBaseGame::SaveConfig()
{
    const NString path = BuildUserFilePath(GetConfigFileName());
    // An empty path means there is no place to write to, so the settings stay unsaved without an
    // error.
    if (path.GetByteLength() == 0)
        return;
    NConfigVarMgr::GetInstance().WriteIni(path.GetText());
}

int NBaseGame::IsQuickStart() const
{
    return EngineSettings::kQuickStart.Get() ? 1 : 0;
}

float NBaseGame::GetTimeScale() const
{
    float scale = 1.0f;
    // The iterator takes a map that is not const, hence the cast; the loop only reads values.
    NTreeMap<NHashedString, float>& scales = const_cast<NTreeMap<NHashedString, float>&>(mTimeScales);
    // The scales multiply: two entries of 0.5 give 0.25, an empty map gives 1, and a single 0
    // makes the result 0 whatever the others hold.
    for (NTreeIterator<NHashedString, float> it(scales); it.IsAtEntry(); it.Next())
        scale *= it.GetValue();
    return scale;
}

void NBaseGame::SetSlowMotion(float rate)
{
    // Keeps the rate between 0 and 10: -1 becomes 0, and 25 becomes 10.
    mClock.mSlowMotion = rate < 0.0f ? 0.0f : (rate > 10.0f ? 10.0f : rate);
}

void NBaseGame::PlayIntroSplash()
{
    if (!mServices.cinematics)
        return;
    StartIntroSplash(mServices.cinematics->CreateLogoSplash());
}

void NBaseGame::AdvanceIntroSplash()
{
    if (IsExiting())
        return;
    if (mStartupCinematics.GetCount() > 0)
    {
        NTask* first = mStartupCinematics[0];
        // Taken off the queue before it is started, so that the next call finds the entry after
        // it.
        mStartupCinematics.RemoveAt(0);
        if (first)
        {
            NTaskList::GetInstance()->AddTask(first);
            // One cinematic is started per call, so this must be called again for the queue to
            // move on.
            return;
        }
    }
    if (IsQuickStart() == 2)
        StartNewGame();
    else if (mServices.menus)
        mTitleFramePending = mServices.menus->OpenTitle() && !mTitleFrameShown;
}

void NBaseGame::StartIntroSplash(NTask* cinematic)
{
    NTask* added[3] = {};
    int count = 0;
    // The leading lead-in is added only to an empty queue, since each earlier call ended with one.
    // Two calls with A and B thus queue lead-in, A, lead-in, B, lead-in, with no two lead-ins side
    // by side. One call adds at most three entries, the size of the array.
    if (mStartupCinematics.GetCount() == 0 && mServices.cinematics)
        added[count++] = mServices.cinematics->CreateLeadIn();
    added[count++] = cinematic;
    if (mServices.cinematics)
        added[count++] = mServices.cinematics->CreateLeadIn();
    for (int i = 0; i < count; ++i)
    {
        mStartupCinematics.Add(added[i]);
        // A quick start shortens the cinematics to nothing but still queues them, so start-up
        // takes the same path through AdvanceIntroSplash.
        if (added[i] && IsQuickStart() && mServices.cinematics)
            mServices.cinematics->SetDuration(added[i], 0.0f);
    }
}
