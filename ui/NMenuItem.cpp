/*
 * Lays out a text item and keeps the result. SetText, SetActive and Place all end in UpdateLayout,
 * which measures at the full scale, shrinks to what GetRoom allows and has PlaceBox turn the
 * anchor into a corner. Drawing, hit tests and bounds read that stored box, so a field changed
 * directly needs a new layout before they follow it.
 */
#include "ui/NMenuItem.h"

#include "app/NAppNames.h"
#include "core/NColor.h"
#include "render/NRenderable.h"
#include "ui/NMenu.h"
#include "ui/NMenuFont.h"
#include "ui/NMenuQuad.h"

#include <cmath>

void PlaceBox(float anchorX, float anchorY, float width, float height, int32_t alignment, float& left, float& top)
{
    // Any other code centres the box.
    float x = anchorX - width * 0.5f;
    float y = anchorY - height * 0.5f;
    if (alignment == 1 || alignment == 4 || alignment == 6)
        x = anchorX;
    else if (alignment == 3 || alignment == 5 || alignment == 8)
        x = anchorX - width;
    if (alignment >= 1 && alignment <= 3)
        y = anchorY;
    else if (alignment >= 6 && alignment <= 8)
        y = anchorY - height;
    // Whole units: a box 51 wide centred on 100 would start at 74.5 and is put at 74.
    left = std::floor(x);
    top = std::floor(y);
}

NMenuItem::NMenuItem()
{
    NMesh* quad = NMenuItemQuad::Acquire();
    NAppNames* game = NAppNames::Get();
    mQuad = NMenuQuadShape::MakeInstance(quad, this, game ? game->GetDefaultTitleScreenGroupId() : gNullNameId);
}

NMenuItem::NMenuItem(const NString& text, float x, float y, int32_t alignment, NMenuFont* font, float textScale,
                     NHashedString id)
    : NMenuItem()
{
    mText = text;
    mId = id;
    // Virtual calls made from here reach NMenuItem's own versions, so a derived class that
    // measures differently has to lay itself out again once it is built.
    Place(x, y, alignment, font, textScale);
}

NMenuItem::~NMenuItem()
{
    // The instance goes first, as it was made from the shared quad that Release gives up.
    NMenuQuadShape::DestroyInstance(mQuad);
    mQuad = nullptr;
    NMenuItemQuad::Release();
}

void NMenuItem::HandleInput(int32_t message, const NMenuPointerEvent* pointer)
{
    if (message >= 12 && mOwner)
        mOwner->HandleInput(message, pointer);
}

void NMenuItem::SetText(const NString& text)
{
    mText = text;
    UpdateLayout();
}

void NMenuItem::ExpandBounds(float min[2], float max[2]) const
{
    min[0] = std::fmin(min[0], mLeft);
    min[1] = std::fmin(min[1], mTop);
    max[0] = std::fmax(max[0], mLeft + mWidth);
    max[1] = std::fmax(max[1], mTop + mHeight);
}

void NMenuItem::Draw(NColor32 color, NColor32 second, bool flag)
{
    if (mFont)
        mFont->DrawTextShadowed(mText, mLeft, mTop, mTextScale, mTextScale, color, second, flag, 2.0f, 2.0f,
                                NColor32(0, 0, 0, 255));
}

void NMenuItem::SetActive(bool active)
{
    mIsActive = active;
    UpdateLayout();
}

void NMenuItem::UpdateLayout()
{
    mTextScale = mFullScale;
    UpdateSize();
    const float room = GetRoom();
    if (mWidth > room && room > 0.0f)
    {
        // One proportional step: 400 wide in a room of 300 gives 0.75 of the full scale. The box
        // is then measured again, because its height changes too.
        mTextScale = mFullScale * room / mWidth;
        UpdateSize();
    }
    PlaceBox(mAnchorX, mAnchorY, mWidth, mHeight, mAlignment, mLeft, mTop);
}

float NMenuItem::GetRoom() const
{
    const float left = mAnchorX - NMenu::kPanelMargin;
    const float right = NMenu::kMenuSpaceWidth - NMenu::kPanelMargin - mAnchorX;
    // A centred box grows both ways, so the nearer side counts twice: 100 to the left and 300 to
    // the right leave 200.
    float room = 2.0f * std::fmin(left, right);
    if (mAlignment == 1 || mAlignment == 4 || mAlignment == 6)
        room = right;
    else if (mAlignment == 3 || mAlignment == 5 || mAlignment == 8)
        room = left;
    return std::fmax(room, 0.0f);
}

void NMenuItem::UpdateSize()
{
    MeasureContent(mWidth, mHeight, mTextScale);
}

void NMenuItem::MeasureContent(float& width, float& height, float scale)
{
    if (mFont)
        mFont->MeasureText(mText, scale, scale, width, height);
}

void NMenuItem::Place(float x, float y, int32_t alignment, NMenuFont* font, float textScale)
{
    mAnchorX = x;
    mAnchorY = y;
    mAlignment = alignment;
    mFont = font;
    mFullScale = textScale;
    UpdateLayout();
}

void NMenuItem::SetTextWrapped(const NString& text)
{
    // Wrapped at the full scale; the layout in SetText can still shrink the result when a single
    // word is wider than the room.
    SetText(mFont ? mFont->WrapText(text, mFullScale, GetRoom()) : text);
}

void NMenuItem::ShowQuad(bool shown)
{
    if (mQuad)
        mQuad->SetVisible(shown);
}

bool NMenuItem::Contains(float x, float y) const
{
    return mLeft <= x && x <= mLeft + mWidth && mTop <= y && y <= mTop + mHeight;
}
