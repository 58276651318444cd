#pragma once
// The engine's settings, each spelt once: section, name, type, default and,
// for a number with a menu slider, the slider's track and step. The settings
// file or the console gives a setting text, which its type reads as C does
// ("12px" is 12, "0.5abc" 0.5, NConfigVarMgr::SetFromText); a number that is
// no finite number is then used (and written back) as the default. Numbers
// are used as written, save those whose range is held (mHeld): a value
// outside breaks what reads them, so it is used (and written back) as the
// nearest end. NBaseGame registers them (app/NBaseGame_Config.cpp); every
// reader and writer goes through these keys. Settings declared without a
// default take the application's at registration (a virtual
// NBaseGame::GetDefault*() or the desktop size), which lies in the range.

#include "core/NHashedString.h"
#include "core/NVector.h"
#include "data/NSetting.h"

#include <cstdint>

namespace EngineSettings
{
constexpr NSettingRange kUnitRange{0.0f, 1.0f, 0.05f};
// Sides in pixels, at most what a display of unknown size is allowed: a side
// of 0 gives a window of one pixel, one of 2e9 none at all. A window size
// this display cannot show, or a fullscreen size the drawing device cannot
// draw at, is not used for the run, but kept (NBaseGame::ChooseResolution).
constexpr NSettingRange kWindowWidthRange{320.0f, 16384.0f, 0.0f, true};
constexpr NSettingRange kWindowHeightRange{240.0f, 16384.0f, 0.0f, true};
// The default -1 lies outside: the display's own size. Any other side below
// a window's least is refused for the default.
constexpr NSettingRange kFullscreenWidthRange = kWindowWidthRange;
constexpr NSettingRange kFullscreenHeightRange = kWindowHeightRange;

// The general section.
inline constexpr NSetting<NHashedString> kLanguage{nullptr, "Language", ""};
inline constexpr NSetting<bool> kQuickStart{nullptr, "QuickStart", false};
inline constexpr NSetting<bool> kStartInConsole{nullptr, "StartInConsole", false};
inline constexpr NSetting<bool> kShowInitWarnings{nullptr, "ShowInitWarnings", true};
// Frames per second; 0 or less turns the rate off, and a rate above 0 makes
// frames of its reciprocal's length (0.5: two seconds).
inline constexpr NSetting<float> kFixedEngineFPS{nullptr, "FixedEngineFPS"};
inline constexpr NSetting<float> kFixedGameFPS{nullptr, "FixedGameFPS"};
inline constexpr NSetting<float> kMinGameFPS{nullptr, "MinGameFPS"};
inline constexpr NSetting<float> kRecGameFPS{nullptr, "RecGameFPS"};
// Degrees, held: 0 or 180 and more leave the projection without a picture.
// The text-entry page's test slider moves it a degree a step.
inline constexpr NSetting<float> kFOV{nullptr, "FOV", {1.0f, 179.0f, 1.0f, true}};
inline constexpr NSetting<bool> kShowFPS{nullptr, "ShowFPS", false};
inline constexpr NSetting<bool> kDemoMode{nullptr, "DemoMode", false};
// The input kind whose prompts demo mode shows: 0 the one in use, 1 keyboard
// and mouse, 2 game controller, 3 joystick (any other shows the first binding).
inline constexpr NSetting<int32_t> kDemoModeHLD{nullptr, "DemoModeHLD", 2};
// Seconds the shutdown waits for worker threads before it warns once and goes
// on, whatever the size; 0 or less waits for as long as they run, without a
// warning (NBaseGame::WaitForWorkerThreads).
inline constexpr NSetting<float> kDeadlockCheckTime{nullptr, "DeadlockCheckTime"};
inline constexpr NSetting<bool> kDevMode{nullptr, "DevMode", false};
// Start-up turns it off just before reading the player's file, which may
// turn it on again (NBaseGame_Startup.cpp); "reset DoLogging" turns it on.
inline constexpr NSetting<bool> kDoLogging{nullptr, "DoLogging", true};
inline constexpr NSetting<bool> kHighPerfMode{nullptr, "HighPerfMode"};
inline constexpr NSetting<bool> kShowPlayerBase{nullptr, "ShowPlayerBase", false};

inline constexpr NSetting<int32_t> kWidthWindowed{"Video", "WidthWindowed", kWindowWidthRange};
inline constexpr NSetting<int32_t> kHeightWindowed{"Video", "HeightWindowed", kWindowHeightRange};
inline constexpr NSetting<int32_t> kWidthFullscreen{"Video", "WidthFullscreen", -1, kFullscreenWidthRange};
inline constexpr NSetting<int32_t> kHeightFullscreen{"Video", "HeightFullscreen", -1, kFullscreenHeightRange};
inline constexpr NSetting<bool> kFullscreen{"Video", "Fullscreen", true};
inline constexpr NSetting<bool> kVSync{"Video", "VSync", true};
inline constexpr NSetting<bool> kDelayPresentation{"Video", "DelayPresentation", false};
// Held: 1e30 turns every picture white, menus included.
inline constexpr NSetting<float> kBrightness{"Video", "Brightness", 0.0f, {-1.0f, 1.0f, 0.05f, true}};
// Red, green, blue, alpha, each 0..1 as drawn (NColor::ToRGBA8 clamps).
inline constexpr NSetting<Vec4> kBackgroundColor{"Video", "BackgroundColor"};

inline constexpr NSetting<float> kVolume{"Audio", "Volume", kUnitRange};
inline constexpr NSetting<float> kMusicVolume{"Audio", "MusicVolume", kUnitRange};
inline constexpr NSetting<float> kSoundVolume{"Audio", "SoundVolume", kUnitRange};
inline constexpr NSetting<bool> kMute{"Audio", "Mute", false};
// Seconds of sound each bus streams ahead, and the share of it the
// streaming thread sleeps between passes; held, as they size the buffers
// and the sleep.
inline constexpr NSetting<float> kStreamLength{"Audio", "StreamLength", 0.32f, {0.05f, 2.0f, 0.0f, true}};
inline constexpr NSetting<float> kStreamUpdatePercent{"Audio", "StreamUpdatePercent", 0.25f,
                                                      {0.05f, 1.0f, 0.0f, true}};
// Seconds.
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
// Colour modes 0 (none) to 4, as the accessibility menu names them; its
// callback brings any other round into them.
inline constexpr NSetting<int32_t> kColorBlindType{"Accessibility", "ColorBlindType", 0};

// True when the name is neither the null name nor the empty name.
bool HoldsName(NHashedString name);
} // namespace EngineSettings
