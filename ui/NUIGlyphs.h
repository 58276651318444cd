#pragma once
// The menu pieces drawn inline with text: the atlas "uiglyphs.dds" with a
// slider's track ends ("s_l", "s_r"), its middle ("s_m"), its half-width
// marker ("s_b") and the two states of a check box ("c_0", "c_1").

#include "render/NGlyphSet.h"

class NUIGlyphs : public NRTTIClass<NGlyphSet, "NUIGlyphs">
{
public:
    NUIGlyphs();
};
