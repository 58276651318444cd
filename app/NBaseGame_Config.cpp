// The engine's settings: registration with defaults, the change reactions that
// carry a new value into the subsystems, saving, and the small accessors that
// read settings.

#include "app/EngineSettings.h"
#include "app/NBaseGame.h"
#include "app/NWindow.h"
#include "core/FileUtil.h"
#include "core/MathUtil.h"
#include "core/NColor.h"
#include "core/NTaskList.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace
{
NHashedString Id(const char* text)
{
    return NHashedString::FromText(text);
}

// A volume setting as the audio plays it: within 0..1 (more would clip every
// loud sample), the default when the file or the console gave no number.
// Written back, so the menus and the next Config.ini show what is heard.
float VolumeSetting(const char* key)
{
    NConfigVar& var = EngineSettings::Var("Audio", key);
    float& value = var.mValue.mFloat;
    if (std::isnan(value))
        value = var.mDefault.mFloat;
    value = Clamp(value, 0.0f, 1.0f);
    return value;
}

// The range and step a menu slider of a float setting moves in.
void SetSliderRange(NConfigVarMgr& vars, NHashedString section, const char* key, float minimum, float maximum,
                    float step)
{
    NConfigVar& var = vars.GetVar(section, Id(key));
    var.mMinimum = NConfigValue::Of(minimum);
    var.mMaximum = NConfigValue::Of(maximum);
    var.mStep = NConfigValue::Of(step);
    var.mHasRange = true;
}

// Frame rates beyond these freeze the game (a step too short for a frame's
// time to be run through) or make one step swallow seconds of play.
constexpr float kMinFrameRate = 1.0f;
constexpr float kMaxFrameRate = 1000.0f;

// A frame-rate setting as the clock uses it: 0 (off) when not positive, the
// default when not a number, else within kMinFrameRate to kMaxFrameRate.
float UsableFrameRate(const char* key, float fallback)
{
    float rate = EngineSettings::GetFloat(nullptr, key);
    if (std::isnan(rate))
        rate = fallback;
    if (!(rate > 0.0f))
        return 0.0f;
    return std::clamp(rate, kMinFrameRate, kMaxFrameRate);
}

// Colour modes 0 (none) to 4, as the accessibility menu names them; a step
// past either end comes round to the other.
constexpr int32_t kColorBlindModes = 5;

void OnColorBlindTypeChanged()
{
    NConfigVar& var = EngineSettings::Var("Accessibility", "ColorBlindType");
    var.mValue.mInt = ((var.mValue.mInt % kColorBlindModes) + kColorBlindModes) % kColorBlindModes;
}
} // namespace

void NBaseGame::registerConfigVars()
{
    LogStep("NBaseGame::registerConfigVars");
    int32_t windowWidth = 0;
    int32_t windowHeight = 0;
    DefaultWindowSize(mDesktopWidth, mDesktopHeight, windowWidth, windowHeight);

    NConfigVarMgr& vars = NConfigVarMgr::GetInstance();
    const NHashedString general = gNullNameId;
    const NHashedString video = Id("Video");
    const NHashedString audio = Id("Audio");
    const NHashedString input = Id("Input");

    vars.RegisterName(general, Id("Language"), gEmptyNameId, &OnLanguageChanged);
    vars.RegisterBool(general, Id("QuickStart"), false, nullptr);
    vars.RegisterBool(general, Id("StartInConsole"), false, nullptr);
    vars.RegisterBool(general, Id("ShowInitWarnings"), true, nullptr);
    vars.RegisterFloat(general, Id("FixedEngineFPS"), GetDefaultFixedEngineFPS(), &OnFpsSettingsChanged);
    vars.RegisterFloat(general, Id("FixedGameFPS"), GetDefaultFixedGameFPS(), &OnFpsSettingsChanged);
    vars.RegisterFloat(general, Id("MinGameFPS"), GetDefaultMinGameFPS(), &OnFpsSettingsChanged);
    vars.RegisterFloat(general, Id("RecGameFPS"), GetDefaultRecGameFPS(), &OnFpsSettingsChanged);
    vars.RegisterFloat(general, Id("FOV"), GetDefaultFOV(), &OnFovChanged);
    vars.RegisterBool(general, Id("ShowFPS"), false, nullptr);
    vars.RegisterBool(general, Id("DemoMode"), false, nullptr);
    vars.RegisterInt(general, Id("DemoModeHLD"), 2);
    vars.RegisterFloat(general, Id("DeadlockCheckTime"), kDefaultDeadlockCheckTime, nullptr);
    vars.RegisterBool(general, Id("DevMode"), false, nullptr);
    // Mirrored into the atomic flag that worker threads read.
    vars.RegisterBool(general, Id("DoLogging"), true, &OnDoLoggingChanged);
    vars.RegisterBool(general, Id("HighPerfMode"), GetDefaultHighPerfMode(), &OnRenderSettingChanged);
    vars.RegisterBool(general, Id("ShowPlayerBase"), false, nullptr);

    vars.RegisterInt(video, Id("WidthWindowed"), windowWidth);
    vars.RegisterInt(video, Id("HeightWindowed"), windowHeight);
    vars.RegisterInt(video, Id("WidthFullscreen"), -1);
    vars.RegisterInt(video, Id("HeightFullscreen"), -1);
    vars.RegisterBool(video, Id("Fullscreen"), true, &ApplyVideoOptionsCallback);
    vars.RegisterBool(video, Id("VSync"), true, &ApplyVideoOptionsCallback);
    vars.RegisterBool(video, Id("DelayPresentation"), false, nullptr);
    vars.RegisterFloat(video, Id("Brightness"), 0.0f, &OnBrightnessChanged);
    vars.RegisterVec4(video, Id("BackgroundColor"), GetDefaultBackgroundColor(), &OnBackgroundColorChanged);

    vars.RegisterFloat(audio, Id("Volume"), GetDefaultVolume(), &ApplyAudioSettings);
    vars.RegisterFloat(audio, Id("MusicVolume"), GetDefaultMusicVolume(), &ApplyAudioSettings);
    vars.RegisterFloat(audio, Id("SoundVolume"), GetDefaultSoundVolume(), &ApplyAudioSettings);
    vars.RegisterBool(audio, Id("Mute"), false, &ApplyAudioSettings);
    vars.RegisterFloat(audio, Id("StreamLength"), 0.32f, nullptr);
    vars.RegisterFloat(audio, Id("StreamUpdatePercent"), 0.25f, nullptr);
    vars.RegisterFloat(audio, Id("StreamWriteDelay"), 0.05f, &ApplyAudioSettings);
    vars.RegisterBool(audio, Id("MuteWhenUnfocused"), false, nullptr);

    vars.RegisterFloat(input, Id("MouseScalar"), GetDefaultMouseScalar(), &ApplyMouseSettings);
    vars.RegisterFloat(input, Id("MouseAccel"), 0.0f, &ApplyMouseSettings);
    vars.RegisterFloat(input, Id("MousePivot"), 10.0f, &ApplyMouseSettings);
    vars.RegisterBool(input, Id("LockCursor"), false, &OnLockCursorChanged);
    vars.RegisterName(input, Id("Controller"), gEmptyNameId, nullptr);
    vars.RegisterBool(input, Id("UsePreferredController"), true, nullptr);
    vars.RegisterName(input, Id("GlyphSet"), gEmptyNameId, &OnGlyphSetChanged);
    vars.RegisterBool(input, Id("ShowDeviceGUIDs"), false, nullptr);

    // The settings menus' sliders move within these.
    SetSliderRange(vars, video, "Brightness", -1.0f, 1.0f, 0.05f);
    for (const char* key : {"Volume", "MusicVolume", "SoundVolume"})
        SetSliderRange(vars, audio, key, 0.0f, 1.0f, 0.05f);
    SetSliderRange(vars, input, "MouseScalar", -5.0f, 5.0f, 0.25f);
    SetSliderRange(vars, input, "MouseAccel", 0.0f, 1.0f, 0.05f);
    SetSliderRange(vars, input, "MousePivot", 1.0f, 20.0f, 0.5f);

    const NHashedString accessibility = Id("Accessibility");
    vars.RegisterFloat(accessibility, Id("ColorBlindCorrection"), 0.0f, nullptr);
    vars.RegisterFloat(accessibility, Id("ColorBlindSimulation"), 0.0f, nullptr);
    vars.RegisterFloat(accessibility, Id("ScreenShake"), 1.0f, nullptr);
    vars.RegisterFloat(accessibility, Id("Flashing"), 1.0f, nullptr);
    for (const char* key : {"ColorBlindCorrection", "ColorBlindSimulation", "ScreenShake", "Flashing"})
        SetSliderRange(vars, accessibility, key, 0.0f, 1.0f, 0.05f);
    vars.RegisterInt(accessibility, Id("ColorBlindType"), 0);
    vars.GetVar(accessibility, Id("ColorBlindType")).mCallback = &OnColorBlindTypeChanged;

    // [Online] ServiceHost: "host" or "host:port" of the event web service;
    // the default is a reserved name that never resolves. online/NServiceClient
    vars.RegisterName(Id("Online"), Id("ServiceHost"), Id("quillet.invalid"), nullptr);
}

void NBaseGame::OnFpsSettingsChanged()
{
    NBaseGame* app = GetInstance();
    if (!app)
        return;
    NFrameClock& clock = app->mClock;
    clock.mFixedEngineDelta = clock.mFixedGameStep = clock.mMaxGameDelta = clock.mRecordStep = 0.0f;
    const float engineFps = UsableFrameRate("FixedEngineFPS", app->GetDefaultFixedEngineFPS());
    const float gameFps = UsableFrameRate("FixedGameFPS", app->GetDefaultFixedGameFPS());
    const float minFps = UsableFrameRate("MinGameFPS", app->GetDefaultMinGameFPS());
    const float recFps = UsableFrameRate("RecGameFPS", app->GetDefaultRecGameFPS());
    if (engineFps > 0.0f)
        clock.mFixedEngineDelta = 1.0f / engineFps;
    if (gameFps > 0.0f)
        clock.mFixedGameStep = 1.0f / gameFps;
    if (minFps > 0.0f)
        clock.mMaxGameDelta = 1.0f / minFps;
    if (recFps > 0.0f)
    {
        clock.mRecordStep = 1.0f / recFps;
        if (app->mServices.setRecorderStep)
            app->mServices.setRecorderStep(clock.mRecordStep);
    }
}

void NBaseGame::OnFovChanged()
{
    NBaseGame* app = GetInstance();
    if (!app)
        return;
    NCamera* camera = app->GetCamera();
    if (!camera || !app->mServices.setCameraFov)
        return;
    app->mServices.setCameraFov(camera, EngineSettings::GetFloat(nullptr, "FOV"));
    app->OnCameraFovChanged();
}

void NBaseGame::ComputeMouseSettings(float scalar, float accel, float pivot, float& outScale, float& outAccel,
                                     float& outPivot)
{
    outScale = scalar >= 0.0f ? scalar + 1.0f : 1.0f / (1.0f - scalar);
    outAccel = accel + 1.0f < 1.0f ? 1.0f : accel + 1.0f;
    outPivot = pivot < 1.0f ? 1.0f : pivot;
}

void NBaseGame::ApplyMouseSettings()
{
    NBaseGame* app = GetInstance();
    if (!app || !app->mServices.setMouseSettings)
        return;
    float scale = 0.0f;
    float accel = 0.0f;
    float pivot = 0.0f;
    ComputeMouseSettings(EngineSettings::GetFloat("Input", "MouseScalar"), EngineSettings::GetFloat("Input", "MouseAccel"),
                         EngineSettings::GetFloat("Input", "MousePivot"), scale, accel, pivot);
    app->mServices.setMouseSettings(scale, accel, pivot);
}

void NBaseGame::OnLockCursorChanged()
{
    NBaseGame* app = GetInstance();
    if (!app)
        return;
    if (EngineSettings::GetBool("Input", "LockCursor"))
        app->UpdateCursorLock(false);
    else if (app->mWindow)
        app->mWindow->SetGrab(false);
}

void NBaseGame::OnBrightnessChanged()
{
    NBaseGame* app = GetInstance();
    if (!app)
        return;
    const float brightness = EngineSettings::GetFloat("Video", "Brightness");
    app->mBrightnessFactor = std::pow(2.0f, -brightness);
    if (app->mServices.selectFinalPassTechnique)
        app->mServices.selectFinalPassTechnique(brightness, EngineSettings::GetBool(nullptr, "HighPerfMode"));
}

void NBaseGame::OnBackgroundColorChanged()
{
    NBaseGame* app = GetInstance();
    if (!app || !app->mServices.setFinalClearColor)
        return;
    uint8_t rgba[4];
    GetBackgroundColor(rgba);
    app->mServices.setFinalClearColor(rgba);
}

void NBaseGame::GetBackgroundColor(uint8_t rgba[4])
{
    const Vec4 value = EngineSettings::GetVec4("Video", "BackgroundColor");
    const NColor32 packed = NColor(value.x, value.y, value.z, value.w).ToRGBA8();
    rgba[0] = packed.r;
    rgba[1] = packed.g;
    rgba[2] = packed.b;
    rgba[3] = packed.a;
}

float NBaseGame::GetMasterVolume()
{
    return VolumeSetting("Volume") * (EngineSettings::GetBool("Audio", "Mute") ? 0.0f : 1.0f);
}

void NBaseGame::ApplyAudioSettings()
{
    NBaseGame* app = GetInstance();
    if (!app)
        return;
    const NAppServices& services = app->mServices;
    if (services.setMasterVolume)
        services.setMasterVolume(GetMasterVolume());
    if (services.audioStarted && services.audioStarted() && services.setBusVolume)
    {
        const float sound = VolumeSetting("SoundVolume");
        services.setBusVolume(app->GetUIBusId(), sound);
        services.setBusVolume(app->GetSFXBusId(), sound);
        services.setBusVolume(app->GetBGMBusId(), VolumeSetting("MusicVolume"));
    }
    if (services.setStreamWriteDelay)
        services.setStreamWriteDelay(EngineSettings::GetFloat("Audio", "StreamWriteDelay"));
}

void NBaseGame::OnLanguageChanged()
{
    NBaseGame* app = GetInstance();
    if (!app)
        return;
    const NAppServices& services = app->mServices;
    const NHashedString language = EngineSettings::GetName(nullptr, "Language").MakeCaseInsensitive();
    const char* text = language.GetText();
    const bool testMode = language == Id("xxx");
    const bool empty = !text || !text[0] || !IsLanguageName(text);
    if (services.locSetLocalizedPath)
        services.locSetLocalizedPath(empty || testMode ? "" : text, false);
    if (services.locSetTestFlag)
        services.locSetTestFlag(testMode);
}

void NBaseGame::ApplyLanguage(bool critical)
{
    const NHashedString language = EngineSettings::GetName(nullptr, "Language").MakeCaseInsensitive();
    const char* text = language.GetText();
    if (!text || !text[0] || !IsLanguageName(text))
        return;
    if (language == Id("xxx"))
    {
        if (mServices.locSetTestFlag)
            mServices.locSetTestFlag(true);
        return;
    }
    if (mServices.locSetLocalizedPath)
        mServices.locSetLocalizedPath(text, critical);
}

bool NBaseGame::IsLanguageName(const char* name)
{
    return IsPlainFolderName(name);
}

void NBaseGame::OnGlyphSetChanged()
{
    NBaseGame* app = GetInstance();
    if (!app || !app->mServices.setGlyphSetAlias)
        return;
    const NHashedString glyphSet = EngineSettings::GetName("Input", "GlyphSet");
    app->mServices.setGlyphSetAlias(EngineSettings::HoldsName(glyphSet) ? glyphSet : gNullNameId);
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

void NBaseGame::ApplyBrightness()
{
    const bool highPerf = EngineSettings::GetBool(nullptr, "HighPerfMode");
    if (mServices.applyHighPerfPasses)
        mServices.applyHighPerfPasses(highPerf);
    if (mServices.selectFinalPassTechnique)
        mServices.selectFinalPassTechnique(EngineSettings::GetFloat("Video", "Brightness"), highPerf);
}

bool NBaseGame::IsBrightnessAvailable() const
{
    return !EngineSettings::GetBool(nullptr, "HighPerfMode");
}

bool NBaseGame::UsesHighPerfMode() const
{
    return EngineSettings::GetBool(nullptr, "HighPerfMode");
}

void NBaseGame::SaveConfig()
{
    const NString path = BuildUserFilePath(GetConfigFileName());
    if (path.GetByteLength() > 0)
        NConfigVarMgr::GetInstance().WriteIni(path.GetText());
}

int NBaseGame::IsQuickStart() const
{
    return EngineSettings::GetBool(nullptr, "QuickStart") ? 1 : 0;
}

float NBaseGame::GetTimeScale() const
{
    float scale = 1.0f;
    NTreeMap<NHashedString, float>& scales = const_cast<NTreeMap<NHashedString, float>&>(mTimeScales);
    for (NTreeIterator<NHashedString, float> it(scales); it.IsAtEntry(); it.Next())
        scale *= it.GetValue();
    return scale;
}

void NBaseGame::SetSlowMotion(float rate)
{
    mClock.mSlowMotion = rate < 0.0f ? 0.0f : (rate > 10.0f ? 10.0f : rate);
}

void NBaseGame::PlayIntroSplash()
{
    if (!mServices.createLogoSplash)
        return;
    StartIntroSplash(mServices.createLogoSplash());
}

void NBaseGame::AdvanceIntroSplash()
{
    if (IsExiting())
        return;
    if (mStartupCinematics.GetCount() > 0)
    {
        NTask* first = mStartupCinematics[0];
        mStartupCinematics.RemoveAt(0);
        if (first)
        {
            NTaskList::GetInstance()->AddTask(first);
            return;
        }
    }
    if (IsQuickStart() == 2)
        StartNewGame();
    else if (mServices.menuOpenTitle)
        mServices.menuOpenTitle();
}

void NBaseGame::StartIntroSplash(NTask* cinematic)
{
    NTask* added[3] = {};
    int count = 0;
    if (mStartupCinematics.GetCount() == 0 && mServices.createLeadIn)
        added[count++] = mServices.createLeadIn();
    added[count++] = cinematic;
    if (mServices.createLeadIn)
        added[count++] = mServices.createLeadIn();
    for (int i = 0; i < count; ++i)
    {
        mStartupCinematics.Add(added[i]);
        if (added[i] && IsQuickStart() && mServices.setCinematicDuration)
            mServices.setCinematicDuration(added[i], 0.0f);
    }
}
