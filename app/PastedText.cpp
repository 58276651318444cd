/*
 * Splits at line feeds and returns the first piece that trimming leaves non-empty, or an empty
 * string.
 */
#include "app/PastedText.h"

#include "core/NArray.h"

NString FirstPastedLine(const NString& text)
{
    NArray<NString> pieces;
    NString::Split(text, NString("\n"), pieces);
    for (const NString& piece : pieces)
    {
        NString trimmed = piece.Trim();
        if (!trimmed.IsEmpty())
            return trimmed;
    }
    return NString();
}
