#pragma once
// The engine's settings, each spelt once: section, name, type, default and,
// for a slider, its range. NBaseGame registers them (app/NBaseGame_Config.cpp);
// every reader and writer goes through these keys. Settings declared without
// a default take the application's at registration (a virtual
// NBaseGame::GetDefault*() or the desktop size).

#include "core/NHashedString.h"
#include "core/NVector.h"
#include "data/NSetting.h"

#include <cstdint>

namespace EngineSettings
{
constexpr NSliderRange kUnitRange{0.0f, 1.0f, 0.05f};

// The general section.
inline constexpr NSetting<NHashedString> kLanguage{nullptr, "Language", ""};
inline constexpr NSetting<bool> kQuickStart{nullptr, "QuickStart", false};
inline constexpr NSetting<bool> kStartInConsole{nullptr, "StartInConsole", false};
inline constexpr NSetting<bool> kShowInitWarnings{nullptr, "ShowInitWarnings", true};
inline constexpr NSetting<float> kFixedEngineFPS{nullptr, "FixedEngineFPS"};
inline constexpr NSetting<float> kFixedGameFPS{nullptr, "FixedGameFPS"};
inline constexpr NSetting<float> kMinGameFPS{nullptr, "MinGameFPS"};
inline constexpr NSetting<float> kRecGameFPS{nullptr, "RecGameFPS"};
inline constexpr NSetting<float> kFOV{nullptr, "FOV"};
inline constexpr NSetting<bool> kShowFPS{nullptr, "ShowFPS", false};
inline constexpr NSetting<bool> kDemoMode{nullptr, "DemoMode", false};
inline constexpr NSetting<int32_t> kDemoModeHLD{nullptr, "DemoModeHLD", 2};
inline constexpr NSetting<float> kDeadlockCheckTime{nullptr, "DeadlockCheckTime"};
inline constexpr NSetting<bool> kDevMode{nullptr, "DevMode", false};
// Start-up turns it off, and makes off the default written against, unless
// the player's file turns it on (NBaseGame_Startup.cpp).
inline constexpr NSetting<bool> kDoLogging{nullptr, "DoLogging", true};
inline constexpr NSetting<bool> kHighPerfMode{nullptr, "HighPerfMode"};
inline constexpr NSetting<bool> kShowPlayerBase{nullptr, "ShowPlayerBase", false};

inline constexpr NSetting<int32_t> kWidthWindowed{"Video", "WidthWindowed"};
inline constexpr NSetting<int32_t> kHeightWindowed{"Video", "HeightWindowed"};
// A negative side means the display's own size.
inline constexpr NSetting<int32_t> kWidthFullscreen{"Video", "WidthFullscreen", -1};
inline constexpr NSetting<int32_t> kHeightFullscreen{"Video", "HeightFullscreen", -1};
inline constexpr NSetting<bool> kFullscreen{"Video", "Fullscreen", true};
inline constexpr NSetting<bool> kVSync{"Video", "VSync", true};
inline constexpr NSetting<bool> kDelayPresentation{"Video", "DelayPresentation", false};
inline constexpr NSetting<float> kBrightness{"Video", "Brightness", 0.0f, {-1.0f, 1.0f, 0.05f}};
inline constexpr NSetting<Vec4> kBackgroundColor{"Video", "BackgroundColor"};

inline constexpr NSetting<float> kVolume{"Audio", "Volume", kUnitRange};
inline constexpr NSetting<float> kMusicVolume{"Audio", "MusicVolume", kUnitRange};
inline constexpr NSetting<float> kSoundVolume{"Audio", "SoundVolume", kUnitRange};
inline constexpr NSetting<bool> kMute{"Audio", "Mute", false};
inline constexpr NSetting<float> kStreamLength{"Audio", "StreamLength", 0.32f};
inline constexpr NSetting<float> kStreamUpdatePercent{"Audio", "StreamUpdatePercent", 0.25f};
inline constexpr NSetting<float> kStreamWriteDelay{"Audio", "StreamWriteDelay", 0.05f};
inline constexpr NSetting<bool> kMuteWhenUnfocused{"Audio", "MuteWhenUnfocused", false};

inline constexpr NSetting<float> kMouseScalar{"Input", "MouseScalar", {-5.0f, 5.0f, 0.25f}};
inline constexpr NSetting<float> kMouseAccel{"Input", "MouseAccel", 0.0f, kUnitRange};
inline constexpr NSetting<float> kMousePivot{"Input", "MousePivot", 10.0f, {1.0f, 20.0f, 0.5f}};
inline constexpr NSetting<bool> kLockCursor{"Input", "LockCursor", false};
inline constexpr NSetting<NHashedString> kController{"Input", "Controller", ""};
inline constexpr NSetting<bool> kUsePreferredController{"Input", "UsePreferredController", true};
inline constexpr NSetting<NHashedString> kGlyphSet{"Input", "GlyphSet", ""};
inline constexpr NSetting<bool> kShowDeviceGUIDs{"Input", "ShowDeviceGUIDs", false};

inline constexpr NSetting<float> kColorBlindCorrection{"Accessibility", "ColorBlindCorrection", 0.0f, kUnitRange};
inline constexpr NSetting<float> kColorBlindSimulation{"Accessibility", "ColorBlindSimulation", 0.0f, kUnitRange};
inline constexpr NSetting<float> kScreenShake{"Accessibility", "ScreenShake", 1.0f, kUnitRange};
inline constexpr NSetting<float> kFlashing{"Accessibility", "Flashing", 1.0f, kUnitRange};
// Colour modes 0 (none) to 4, as the accessibility menu names them.
inline constexpr NSetting<int32_t> kColorBlindType{"Accessibility", "ColorBlindType", 0};

// "host" or "host:port" of the event web service; the default is a reserved
// name that never resolves (online/NServiceClient).
inline constexpr NSetting<NHashedString> kServiceHost{"Online", "ServiceHost", "quillet.invalid"};

// True when the name is neither the null name nor the empty name.
bool HoldsName(NHashedString name);
} // namespace EngineSettings
