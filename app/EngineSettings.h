#pragma once
// The engine's settings, each spelt once: section, name, type, default and,
// for a number with a menu slider, the slider's track and step. The settings
// file or the console gives a setting text, which its type reads as C does
// ("12px" is 12, "0.5abc" 0.5, NConfigVarMgr::SetFromText); a number that is
// no finite number is then used (and written back) as the default. Numbers
// are used as written, save those held (mHeld) where a value past an end
// breaks what reads it: such a value is used (and written back) as the
// nearest end. An end is the last value before the break that Config.ini
// writes as itself (six decimals), so a held value read back is used as
// written. NBaseGame registers them (app/NBaseGame_Config.cpp); every reader
// and writer goes through these keys. Settings declared without a default
// take the application's at registration (a virtual NBaseGame::GetDefault*()
// or the desktop size), which lies within the ends.

#include "core/NHashedString.h"
#include "core/NVector.h"
#include "data/NSetting.h"

#include <cstdint>
#include <limits>

namespace EngineSettings
{
constexpr NSettingRange kUnitRange{0.0f, 1.0f, 0.05f};
constexpr float kNoUpperEnd = std::numeric_limits<float>::infinity();
// Sides in pixels: below 320 x 240 a picture cannot show the menus. A window
// size this display cannot show, or the drawing device cannot draw at (a
// side longer than it draws), is not used for the run, but kept
// (NBaseGame::SizeForDisplay): a side has no upper end but what 32 bits hold.
// The lower ends are the game window's least size (NBaseGame::GetLeastWindowSize).
constexpr NSettingRange kWindowWidthRange{320.0f, 16384.0f, 0.0f, true, 320.0f, kNoUpperEnd};
constexpr NSettingRange kWindowHeightRange{240.0f, 16384.0f, 0.0f, true, 240.0f, kNoUpperEnd};
// A fullscreen window covers the display whatever the size, and a size the
// drawing device cannot draw at is not used for the run, but kept, as a
// window's. The default -1 lies outside: the display's own size. Any other
// side below a window's least is set aside for the default, and the other
// side of the size with it (NConfigVar::mSetAsideWith), as a size with a
// side of -1 follows the display.
constexpr NSettingRange kFullscreenWidthRange{320.0f, 16384.0f, 0.0f, true, 320.0f, kNoUpperEnd};
constexpr NSettingRange kFullscreenHeightRange{240.0f, 16384.0f, 0.0f, true, 240.0f, kNoUpperEnd};

// The general section.
inline constexpr NSetting<NHashedString> kLanguage{nullptr, FixedName<"Language">, ""};
inline constexpr NSetting<bool> kQuickStart{nullptr, FixedName<"QuickStart">, false};
inline constexpr NSetting<bool> kStartInConsole{nullptr, FixedName<"StartInConsole">, false};
inline constexpr NSetting<bool> kShowInitWarnings{nullptr, FixedName<"ShowInitWarnings">, true};
// Frames per second; 0 or less turns the rate off, and a rate above 0 makes
// frames of its reciprocal's length (0.5: two seconds).
inline constexpr NSetting<float> kFixedEngineFPS{nullptr, FixedName<"FixedEngineFPS">};
inline constexpr NSetting<float> kFixedGameFPS{nullptr, FixedName<"FixedGameFPS">};
inline constexpr NSetting<float> kMinGameFPS{nullptr, FixedName<"MinGameFPS">};
inline constexpr NSetting<float> kRecGameFPS{nullptr, FixedName<"RecGameFPS">};
// Degrees, held above 0 and below 180, where the projection breaks: at 0 it
// holds an infinite scale, and from 180 on the picture is turned over.
// 0.000001 is the least Config.ini writes (one below 0.0000005 it writes as
// 0.000000), 179.999985 the last float below 180. The text-entry page's test
// slider moves it a degree a step from 1 to 179.
inline constexpr NSetting<float> kFOV{nullptr, FixedName<"FOV">,
                                      {.mMinimum = 1.0f, .mMaximum = 179.0f, .mStep = 1.0f, .mHeld = true,
                                       .mLowest = 0.000001f, .mHighest = 179.999985f}};
inline constexpr NSetting<bool> kShowFPS{nullptr, FixedName<"ShowFPS">, false};
inline constexpr NSetting<bool> kDemoMode{nullptr, FixedName<"DemoMode">, false};
// The input kind whose prompts demo mode shows: 0 the one in use, 1 keyboard
// and mouse, 2 game controller, 3 joystick (any other shows the first binding).
inline constexpr NSetting<int32_t> kDemoModeHLD{nullptr, FixedName<"DemoModeHLD">, 2};
// Seconds the shutdown waits for worker threads before it warns once and goes
// on, whatever the size; 0 or less waits for as long as they run, without a
// warning (NBaseGame::WaitForWorkerThreads).
inline constexpr NSetting<float> kDeadlockCheckTime{nullptr, FixedName<"DeadlockCheckTime">};
inline constexpr NSetting<bool> kDevMode{nullptr, FixedName<"DevMode">, false};
// Start-up turns it off just before reading the player's file, which may
// turn it on again (NBaseGame_Startup.cpp); "reset DoLogging" turns it on.
inline constexpr NSetting<bool> kDoLogging{nullptr, FixedName<"DoLogging">, true};
inline constexpr NSetting<bool> kHighPerfMode{nullptr, FixedName<"HighPerfMode">};
inline constexpr NSetting<bool> kShowPlayerBase{nullptr, FixedName<"ShowPlayerBase">, false};

inline constexpr NSetting<int32_t> kWidthWindowed{FixedName<"Video">, FixedName<"WidthWindowed">, kWindowWidthRange};
inline constexpr NSetting<int32_t> kHeightWindowed{FixedName<"Video">, FixedName<"HeightWindowed">, kWindowHeightRange};
inline constexpr NSetting<int32_t> kWidthFullscreen{FixedName<"Video">, FixedName<"WidthFullscreen">, -1,
                                                    kFullscreenWidthRange};
inline constexpr NSetting<int32_t> kHeightFullscreen{FixedName<"Video">, FixedName<"HeightFullscreen">, -1,
                                                     kFullscreenHeightRange};
inline constexpr NSetting<bool> kFullscreen{FixedName<"Video">, FixedName<"Fullscreen">, true};
inline constexpr NSetting<bool> kVSync{FixedName<"Video">, FixedName<"VSync">, true};
inline constexpr NSetting<bool> kDelayPresentation{FixedName<"Video">, FixedName<"DelayPresentation">, false};
// The final pass raises each channel to the power 2^-Brightness. Held where
// the menus can no longer be read in the 8-bit picture, which rounds each
// level to the nearest step: below -3.177156 their grey entries (128/255)
// round to black, where their shadow and the darkened underlay lie; above
// 10.375110 the underlay (24/255 red at 200/255 over black) rounds to the
// white the entries are. The ends are where the drawn picture still tells
// them apart. The brightness menu's slider moves it from -1 to 1.
inline constexpr NSetting<float> kBrightness{FixedName<"Video">, FixedName<"Brightness">, 0.0f,
                                             {.mMinimum = -1.0f, .mMaximum = 1.0f, .mStep = 0.05f, .mHeld = true,
                                              .mLowest = -3.177156f, .mHighest = 10.375110f}};
// Red, green, blue, alpha, each 0..1 as drawn (NColor::ToRGBA8 clamps).
inline constexpr NSetting<Vec4> kBackgroundColor{FixedName<"Video">, FixedName<"BackgroundColor">};

inline constexpr NSetting<float> kVolume{FixedName<"Audio">, FixedName<"Volume">, kUnitRange};
inline constexpr NSetting<float> kMusicVolume{FixedName<"Audio">, FixedName<"MusicVolume">, kUnitRange};
inline constexpr NSetting<float> kSoundVolume{FixedName<"Audio">, FixedName<"SoundVolume">, kUnitRange};
inline constexpr NSetting<bool> kMute{FixedName<"Audio">, FixedName<"Mute">, false};
// Seconds of sound each bus's buffer holds (NAudioBus::BufferSizeFor),
// held where the buffers break: one of two device reads (8192 bytes) or less
// is never written ahead of the device, so nothing is heard. The upper end
// is the program's sound device's longest buffer, which the application
// sets at registration (NAudioServices::GetLongestStreamLength): 0x0FFFFFFF
// bytes in the Direct3D build's DirectSound, 2^31 in Marrowby_TOSK's rings.
inline constexpr NSetting<float> kStreamLength{
    FixedName<"Audio">, FixedName<"StreamLength">, 0.32f, {0.046446f, kNoUpperEnd, 0.0f, true, 0.046446f, kNoUpperEnd}};
// The share of the stream length the streaming thread sleeps between passes;
// the thread keeps any share within bounds itself (NAudioMgr::GetPassSleep).
inline constexpr NSetting<float> kStreamUpdatePercent{FixedName<"Audio">, FixedName<"StreamUpdatePercent">, 0.25f};
// Seconds.
inline constexpr NSetting<float> kStreamWriteDelay{FixedName<"Audio">, FixedName<"StreamWriteDelay">, 0.05f};
inline constexpr NSetting<bool> kMuteWhenUnfocused{FixedName<"Audio">, FixedName<"MuteWhenUnfocused">, false};

inline constexpr NSetting<float> kMouseScalar{FixedName<"Input">, FixedName<"MouseScalar">, {-5.0f, 5.0f, 0.25f}};
inline constexpr NSetting<float> kMouseAccel{FixedName<"Input">, FixedName<"MouseAccel">, 0.0f, kUnitRange};
inline constexpr NSetting<float> kMousePivot{FixedName<"Input">, FixedName<"MousePivot">, 10.0f, {1.0f, 20.0f, 0.5f}};
inline constexpr NSetting<bool> kLockCursor{FixedName<"Input">, FixedName<"LockCursor">, false};
inline constexpr NSetting<NHashedString> kController{FixedName<"Input">, FixedName<"Controller">, ""};
inline constexpr NSetting<bool> kUsePreferredController{FixedName<"Input">, FixedName<"UsePreferredController">, true};
inline constexpr NSetting<NHashedString> kGlyphSet{FixedName<"Input">, FixedName<"GlyphSet">, ""};
inline constexpr NSetting<bool> kShowDeviceGUIDs{FixedName<"Input">, FixedName<"ShowDeviceGUIDs">, false};

inline constexpr NSetting<float> kColorBlindCorrection{FixedName<"Accessibility">, FixedName<"ColorBlindCorrection">,
                                                       0.0f, kUnitRange};
inline constexpr NSetting<float> kColorBlindSimulation{FixedName<"Accessibility">, FixedName<"ColorBlindSimulation">,
                                                       0.0f, kUnitRange};
inline constexpr NSetting<float> kScreenShake{FixedName<"Accessibility">, FixedName<"ScreenShake">, 1.0f, kUnitRange};
inline constexpr NSetting<float> kFlashing{FixedName<"Accessibility">, FixedName<"Flashing">, 1.0f, kUnitRange};
// Colour modes 0 (none) to 4, as the accessibility menu names them; its
// callback brings any other round into them.
inline constexpr NSetting<int32_t> kColorBlindType{FixedName<"Accessibility">, FixedName<"ColorBlindType">, 0};

// True when the name is neither the null name nor the empty name.
bool HoldsName(NHashedString name);
} // namespace EngineSettings
