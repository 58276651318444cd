/*
 * Sets the atlas texture, then adds the shared controller glyph cells.
 */
#include "ui/NGenGlyphs.h"

#include "render/NXboxGlyphs.h"

NGenGlyphs::NGenGlyphs()
{
    SetTexture("gen_dxt5.dds", FixedName<"GEN_BUTTONS_GLYPHS">());
    AddControllerGlyphs(*this, true);
}
