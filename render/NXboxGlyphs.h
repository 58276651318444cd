#pragma once
// The Xbox-style controller's button glyphs: the atlas "xbox_dxt5.dds" with
// 24 button, pad, stick and shoulder cells on a grid of 4 columns and 8 rows.

#include "render/NGlyphSet.h"

class NXboxGlyphs : public NRTTIClass<NGlyphSet, "NXboxGlyphs">
{
public:
    NXboxGlyphs();
};

// Adds the 24 cells the controller sets share: six rows of four cells of a
// quarter of the width and an eighth of the height (face buttons, pad, left
// and right stick directions, stick presses with back and start, shoulders
// and triggers), each drawn one font height square. With backAndStart false
// the "back" and "start" cells are left out.
void AddControllerGlyphs(NGlyphSet& set, bool backAndStart);
