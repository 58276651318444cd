/*
 * Adapts the renderer's NFont to the text interface that menu items use. Strings are passed on as
 * bytes with a length, and colours are packed into one integer. When the look-up gives no font,
 * measuring yields zero, wrapping returns the text as it came and drawing does nothing, so callers
 * need no check of their own. FindApplicationMenuFont has the signature the constructor expects of
 * a look-up.
 */
#include "ui/NMenuTextFont.h"

#include "app/NAppDrawing.h"
#include "render/NFont.h"

namespace
{
uint32_t Pack(NColor32 colour)
{
    return PackRGBA(colour.r, colour.g, colour.b, colour.a);
}
} // namespace

float NMenuTextFont::GetSize() const
{
    // A null look-up function is treated like one that finds no font. The zero size that follows
    // is a case GetMenuTextScale handles by falling back to 56.
    const NFont* font = mLookUp ? mLookUp() : nullptr;
    return font ? static_cast<float>(font->GetMetrics().mHeight) : 0.0f;
}

void NMenuTextFont::MeasureText(const NString& text, float scaleX, float scaleY, float& width, float& height)
{
    // Cleared first so the caller gets defined values even without a font.
    width = 0.0f;
    height = 0.0f;
    if (NFont* font = mLookUp ? mLookUp() : nullptr)
        font->MeasureText(text.GetText(), text.GetByteLength(), width, height, scaleX, scaleY);
}

NString NMenuTextFont::WrapText(const NString& text, float scale, float width)
{
    NFont* font = mLookUp ? mLookUp() : nullptr;
    if (!font || text.IsEmpty())
        return text;
    // Wrapping measures within a height limit: one no text reaches.
    constexpr float kNoHeightLimit = 1.0e6f;
    char* buffer = nullptr;
    // The breaks are written into the characters themselves, so the font works on a copy and the
    // caller's text stays as it was. Adopt then hands that block to the result, which is why it is
    // not freed here.
    const int32_t bytes = text.CopyToBuffer(&buffer);
    float measuredWidth = 0.0f;
    float measuredHeight = 0.0f;
    font->MeasureTextInsertingBreaks(buffer, text.GetByteLength(), measuredWidth, measuredHeight, scale, scale, width,
                                     kNoHeightLimit, 0.0f, 1.0f);
    NString wrapped;
    wrapped.Adopt(buffer, bytes);
    return wrapped;
}

void NMenuTextFont::DrawText(const NString& text, float x, float y, float scaleX, float scaleY, NColor32 top,
                             NColor32 bottom, bool gradient)
{
    if (NFont* font = mLookUp ? mLookUp() : nullptr)
        font->DrawText(text.GetText(), text.GetByteLength(), x, y, scaleX, scaleY, Pack(top), Pack(bottom), gradient);
}

void NMenuTextFont::DrawTextShadowed(const NString& text, float x, float y, float scaleX, float scaleY, NColor32 top,
                                     NColor32 bottom, bool gradient, float shadowX, float shadowY, NColor32 shadow)
{
    if (NFont* font = mLookUp ? mLookUp() : nullptr)
        font->DrawTextShadowed(text.GetText(), text.GetByteLength(), x, y, scaleX, scaleY, Pack(top), Pack(bottom),
                               gradient, 0.0f, 0.0f, 0.0f, 1.0f, shadowX, shadowY, Pack(shadow));
}

NFont* FindApplicationMenuFont()
{
    NAppDrawing* game = NAppDrawing::Get();
    if (!game)
        return nullptr;
    // The application's font wins whenever there is one; the engine's is reached only when this
    // answers null.
    if (NFont* font = game->GetMenuFont())
        return font;
    return game->GetEngineAssets().mMenuFont;
}
