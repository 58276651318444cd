#pragma once
// What every stock menu builds its items with: texts from the string file
// "Menus" (section: the menu's name, key: the entry's name, which is also the
// item's command id), the menu font, and text scales of s * 56 / the font's
// size. Sections and keys are fixed names (FixedName<"TitleMenu">()). Main
// thread only.

#include "core/NHashedString.h"
#include "core/NString.h"

#include <cstdint>

class NMenu;
class NMenuItem;
class NMenuUnderlay;

// The text of file "Menus", section, key in the current language.
NString GetMenuText(NHashedString section, NHashedString key);
// s * 56 / the menu font's size (56 taken as the size without a font).
float GetMenuTextScale(float s);
// A plain entry whose text is section.key and whose command id is key.
NMenuItem* AddMenuButton(NMenu& menu, NHashedString section, NHashedString key, float x, float y, int32_t alignment = 0,
                         float scale = 1.0f);
// A label (never selected) with a text of its own.
NMenuItem* AddMenuLabel(NMenu& menu, const NString& text, float x, float y, int32_t alignment, float scale);
// A spinner: an entry whose text the menu rebuilds, stepped by left and
// right (a click steps by the half clicked).
NMenuItem* AddMenuSpinner(NMenu& menu, const NString& text, NHashedString id, float x, float y, int32_t alignment = 0,
                          float scale = 1.0f);
// The standard underlay (margins 80 and 64) moved to be centred on x = 512,
// its width at least minWidth and grown by the distance it moved.
NMenuUnderlay* AddCentredUnderlay(NMenu& menu, float minWidth = 960.0f);
// Closes the top menu: the answer of a confirmation that leaves the menu under it.
void CloseTopMenuCallback(void* userData);
// Leaving a settings page: without a change it closes at once; else the
// question section.ConfirmChanges (Yes, No, Cancel; Cancel selected) asks, Yes
// runs onYes with the page, No closes the page and Cancel goes back to it.
void LeaveSettingsPage(NMenu& page, bool changed, NHashedString section, void (*onYes)(void* page));
