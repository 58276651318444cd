#pragma once
// The generic controller's button glyphs: the atlas "gen_dxt5.dds" with the
// same 24 cells as the Xbox-style set (NXboxGlyphs).

#include "render/NGlyphSet.h"

class NGenGlyphs : public NRTTIClass<NGlyphSet, "NGenGlyphs">
{
public:
    NGenGlyphs();
};
