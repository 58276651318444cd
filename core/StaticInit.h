#pragma once
// Globals the engine establishes before its entry point runs, all defined in
// core/StaticInit.cpp so that their order holds (C++ orders initialisation
// only within one translation unit):
//   1. the input range scales (constants, core/InputRange.h);
//   2. the null and empty names, which the name registry enters first itself
//      (gNullNameId, gEmptyNameId in core/NHashedString.h);
//   3. the fixed render-pass, render-group and audio-bus names below, taking
//      the first places in their chains in this order;
//   4. the colour-filter matrix tables, identity until the renderer fills them;
//   5. the input device names.
// The ids are read through the application's accessors by the renderer, the
// audio manager, the menus and the input handler. They never change after
// start-up and are safe to read from any thread.

#include "core/NHashedString.h"
#include "core/NMatrix.h"

// Render-target setter passes and render passes.
extern const NHashedString gPreHUDRTSetterId;   // "__VELK_PreHUD_RT_Setter"
extern const NHashedString gDefaultPassId;      // "__VELK_Default_Pass"
extern const NHashedString gFinalRTSetterId;    // "__VELK_Final_RT_Setter"
extern const NHashedString gPreHUDPassId;       // "__VELK_PreHUD_Pass"
extern const NHashedString gHUDPassId;          // "__VELK_HUD_Pass"
extern const NHashedString gMenuPassId;         // "__VELK_Menu_Pass"
extern const NHashedString gConsolePassId;      // "__VELK_Console_Pass"
extern const NHashedString gActualRTSetterId;   // "__VELK_Actual_RT_Setter"
extern const NHashedString gFinalPassId;        // "__VELK_Final_Pass"

// Render groups.
extern const NHashedString gDefaultGroupId;            // "__VELK_Default_Group"
extern const NHashedString gDefaultBackdropGroupId;    // "__VELK_Default_Backdrop_Group"
extern const NHashedString gDefaultAlphaGroupId;       // "__VELK_Default_Alpha_Group"
extern const NHashedString gPreHUDGroupId;             // "__VELK_PreHUD_Group"
extern const NHashedString gHUDGroupId;                // "__VELK_HUD_Group"
extern const NHashedString gHUDGlyphGroupId;           // "__VELK_HUD_Glyph_Group"
extern const NHashedString gMenuGroupId;               // "__VELK_Menu_Group"
extern const NHashedString gMenuGlyphGroupId;          // "__VELK_Menu_Glyph_Group"
extern const NHashedString gMenuBackdropGroupId;       // "__VELK_Menu_Backdrop_Group"
extern const NHashedString gMenuUnderlayGroupId;       // "__VELK_Menu_Underlay_Group"
extern const NHashedString gConsoleBackdropGroupId;    // "__VELK_Console_Backdrop_Group"
extern const NHashedString gConsoleGroupId;            // "__VELK_Console_Group"
extern const NHashedString gConsoleGlyphGroupId;       // "__VELK_Console_Glyph_Group"
extern const NHashedString gFinalGroupId;              // "__VELK_Final_Group"
extern const NHashedString gDefaultTitleScreenGroupId; // "__VELK_Default_Title_Screen_Group"

// Audio buses.
extern const NHashedString gUIBusId;  // "__VELK_AudioBus_UI"
extern const NHashedString gSFXBusId; // "__VELK_AudioBus_SFX"
extern const NHashedString gBGMBusId; // "__VELK_AudioBus_BGM"

// Two tables of five 4x4 colour-filter matrices, identity at start-up; the
// renderer's colour-filter code fills them.
inline constexpr int kColorFilterTables = 2;
inline constexpr int kColorFilterMatricesPerTable = 5;
extern NMatrix gColorFilterMatrices[kColorFilterTables][kColorFilterMatricesPerTable];

// Input devices, naming bindings.
extern const NHashedString gKeyboardDeviceId; // "Keyboard"
extern const NHashedString gMouseDeviceId;    // "Mouse"
extern const NHashedString gJoystickDeviceId; // "Joystick"
extern const NHashedString gXboxDeviceId;     // "Xbox"
