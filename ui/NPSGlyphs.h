#pragma once
// The PlayStation-style controller's button glyphs: the atlas "ps_dxt5.dds"
// with the controller cells of the other sets except "back" and "start",
// which are double-width cells of its own in the bottom row, next to a
// double-width "touchpad" and a "home" button: 26 cells.

#include "render/NGlyphSet.h"

class NPSGlyphs : public NRTTIClass<NGlyphSet, "NPSGlyphs">
{
public:
    NPSGlyphs();
};
