#pragma once
// What every stock menu builds its items with: texts from the string file
// "Menus" (section: the menu's name, key: the entry's name, which is also the
// item's command id), the menu font, and text scales of s * 56 / the font's
// size. Main thread only.

#include "core/NHashedString.h"
#include "core/NString.h"

#include <cstdint>

class NMenu;
class NMenuItem;

// The text of file "Menus", section, key in the current language.
NString GetMenuText(const char* section, const char* key);
// s * 56 / the menu font's size (56 taken as the size without a font).
float GetMenuTextScale(float s);
// A plain entry whose text is section.key and whose command id is key.
NMenuItem* AddMenuButton(NMenu& menu, const char* section, const char* key, float x, float y,
                         int32_t alignment = 0, float scale = 1.0f);
// A label (never selected) with a text of its own.
NMenuItem* AddMenuLabel(NMenu& menu, const NString& text, float x, float y, int32_t alignment, float scale);
// The id menus compare command ids with.
inline NHashedString MenuCommandId(const char* key)
{
    return NHashedString::FromText(key);
}
