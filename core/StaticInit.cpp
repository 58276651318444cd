/*
 * Makes the engine's fixed names and colour-filter matrices as namespace-scope objects, which C++
 * initialises from top to bottom within one file. A new id therefore takes its place in that order
 * from the line it is put on. The header has to come first: its extern declarations give these
 * const objects external linkage, and without them each id would be private to this file and its
 * users elsewhere would not link. Static objects in other files have no fixed order against these,
 * so their constructors must not count on the ids being ready.
 */
#include "core/StaticInit.h"

// File order is initialisation order: keep the listed order.

const NHashedString gPreHUDRTSetterId = NHashedString::FromText("__VELK_PreHUD_RT_Setter");
const NHashedString gDefaultPassId = NHashedString::FromText("__VELK_Default_Pass");
const NHashedString gFinalRTSetterId = NHashedString::FromText("__VELK_Final_RT_Setter");
const NHashedString gPreHUDPassId = NHashedString::FromText("__VELK_PreHUD_Pass");
const NHashedString gHUDPassId = NHashedString::FromText("__VELK_HUD_Pass");
const NHashedString gMenuPassId = NHashedString::FromText("__VELK_Menu_Pass");
const NHashedString gConsolePassId = NHashedString::FromText("__VELK_Console_Pass");
const NHashedString gActualRTSetterId = NHashedString::FromText("__VELK_Actual_RT_Setter");
const NHashedString gFinalPassId = NHashedString::FromText("__VELK_Final_Pass");
// Group texts differ from pass texts mainly in the last word, as __VELK_HUD_Group and
// __VELK_HUD_Pass do. The compiler accepts a copied line whose text was left as it was, so change
// the variable and the text together.
const NHashedString gDefaultGroupId = NHashedString::FromText("__VELK_Default_Group");
const NHashedString gDefaultBackdropGroupId = NHashedString::FromText("__VELK_Default_Backdrop_Group");
const NHashedString gDefaultAlphaGroupId = NHashedString::FromText("__VELK_Default_Alpha_Group");
const NHashedString gPreHUDGroupId = NHashedString::FromText("__VELK_PreHUD_Group");
const NHashedString gHUDGroupId = NHashedString::FromText("__VELK_HUD_Group");
const NHashedString gHUDGlyphGroupId = NHashedString::FromText("__VELK_HUD_Glyph_Group");
const NHashedString gMenuGroupId = NHashedString::FromText("__VELK_Menu_Group");
const NHashedString gMenuGlyphGroupId = NHashedString::FromText("__VELK_Menu_Glyph_Group");
const NHashedString gMenuBackdropGroupId = NHashedString::FromText("__VELK_Menu_Backdrop_Group");
const NHashedString gMenuUnderlayGroupId = NHashedString::FromText("__VELK_Menu_Underlay_Group");
const NHashedString gConsoleBackdropGroupId = NHashedString::FromText("__VELK_Console_Backdrop_Group");
const NHashedString gConsoleGroupId = NHashedString::FromText("__VELK_Console_Group");
const NHashedString gConsoleGlyphGroupId = NHashedString::FromText("__VELK_Console_Glyph_Group");
const NHashedString gFinalGroupId = NHashedString::FromText("__VELK_Final_Group");
const NHashedString gDefaultTitleScreenGroupId = NHashedString::FromText("__VELK_Default_Title_Screen_Group");
const NHashedString gUIBusId = NHashedString::FromText("__VELK_AudioBus_UI");
const NHashedString gSFXBusId = NHashedString::FromText("__VELK_AudioBus_SFX");
const NHashedString gBGMBusId = NHashedString::FromText("__VELK_AudioBus_BGM");

// NMatrix constructs as the identity.
NMatrix gColorFilterMatrices[kColorFilterTables][kColorFilterMatricesPerTable];

// Plain words without the __VELK_ prefix of the names above, made after the matrices.
const NHashedString gKeyboardDeviceId = NHashedString::FromText("Keyboard");
const NHashedString gMouseDeviceId = NHashedString::FromText("Mouse");
const NHashedString gJoystickDeviceId = NHashedString::FromText("Joystick");
const NHashedString gXboxDeviceId = NHashedString::FromText("Xbox");
