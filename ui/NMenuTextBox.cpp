/*
 * Edits a line of text in place inside a menu. Key presses change mBuffer on kMenuFrame messages,
 * ShowBufferText copies the result into the shown text, and mCommitted stays behind as the value
 * Cancel goes back to. SetText moves all three together, so accepting and cancelling both end in
 * it. SetActive decides whether NAppFlow holds the buffer as a listener.
 */
#include "ui/NMenuTextBox.h"

#include "app/NAppFlow.h"
#include "app/NAppFrame.h"
#include "app/NAppServices.h"
#include "core/MathUtil.h"
#include "core/NTimer.h"
#include "ui/NMenu.h"
#include "ui/NMenuFont.h"

#include <cmath>
#include <numbers>

namespace
{
const NString kOpen("[ ");
const NString kClose(" ]");
const NString kCursor("_");
const NString kNoCursor(" ");

float Measure(NMenuFont* font, const NString& text, float scale, float* height = nullptr)
{
    float width = 0.0f;
    float h = 0.0f;
    font->MeasureText(text, scale, scale, width, h);
    if (height)
        *height = h;
    return width;
}

bool IsConsoleShown()
{
    const NAppServices* services = NAppServices::Get();
    return services && services->console && services->console->IsOpen();
}
} // namespace

NMenuTextBox::~NMenuTextBox()
{
    // NAppFlow was given the address of a member, so that entry has to go before mBuffer is
    // destroyed.
    if (NAppFlow* game = NAppFlow::Get())
        game->RemoveTextInputListener(&mBuffer);
}

void NMenuTextBox::HandleInput(int32_t message, const NMenuPointerEvent* pointer)
{
    NMenuItem::HandleInput(message, pointer);
    switch (message)
    {
    case kMenuAccept:
        // The copy keeps the argument independent of mText, which SetText overwrites.
        SetText(NString(mText));
        if (mOwner)
            mOwner->HandleInput(kMenuReleaseActive, nullptr);
        break;
    case kMenuCancel:
        // This reloads the buffer as well as the shown text, so the next edit starts from the
        // committed line with the cursor at its end.
        SetText(NString(mCommitted));
        if (mOwner)
            mOwner->HandleInput(kMenuReleaseActive, nullptr);
        break;
    case kMenuFrame:
    {
        NAppFrame* frame = NAppFrame::Get();
        // HandleKeys stands last because it has effects: while the console is open or the menu is
        // not blocking, the short circuit leaves the buffer untouched.
        if (frame && frame->IsMenuBlocking() && !IsConsoleShown() && mBuffer.HandleKeys())
            ShowBufferText();
        break;
    }
    case kMenuItemActivated:
        ShowBufferText();
        break;
    default:
        break;
    }
}

void NMenuTextBox::ShowBufferText()
{
    // The qualified call bypasses this class's own SetText, which would commit the text and send
    // the cursor to the end after an edit.
    NMenuItem::SetText(mBuffer.GetText());
}

void NMenuTextBox::SetText(const NString& text)
{
    mBuffer.SetText(text);
    // Read back from the buffer, not from the argument, because the buffer may have cut it: at a
    // capacity of 24, a 30-byte text is committed as its first 24 bytes.
    mCommitted = mBuffer.GetText();
    mText = mCommitted;
    UpdateLayout();
}

void NMenuTextBox::SetActive(bool active)
{
    mIsActive = active;
    if (NAppFlow* game = NAppFlow::Get())
    {
        // Removed in both cases, so activating twice in a row does not push a second entry for the
        // same buffer.
        game->RemoveTextInputListener(&mBuffer);
        if (active)
            game->PushTextInputListener(&mBuffer);
    }
    UpdateLayout();
}

NString NMenuTextBox::GetDisplayText() const
{
    if (mText.IsEmpty() && !mIsActive)
        return mPlaceholder;
    return mText;
}

float NMenuTextBox::GetRoom() const
{
    return std::fmin(mMaxWidth, NMenuItem::GetRoom());
}

void NMenuTextBox::MeasureContent(float& width, float& height, float scale)
{
    if (!mFont)
        return;
    float textHeight = 0.0f;
    const float textWidth = Measure(mFont, GetDisplayText(), scale, &textHeight);
    width = Measure(mFont, kOpen, scale) + Measure(mFont, kClose, scale) + textWidth;
    // The cursor's width counts for as long as the box is active, including the dark half of the
    // blink, so the measured size does not change with it.
    if (mIsActive)
        width += Measure(mFont, kCursor, scale);
    height = textHeight;
}

void NMenuTextBox::Draw(NColor32 color, NColor32 second, bool flag)
{
    if (!mFont)
        return;
    const NColor32 shadow(0, 0, 0, 255);
    float x = mLeft;
    // Draws one piece at x, then moves x on by its measured width, so the order of the calls below
    // is the order on screen.
    auto piece = [&](const NString& text) {
        mFont->DrawTextShadowed(text, x, mTop, mTextScale, mTextScale, color, second, flag, 2.0f, 2.0f, shadow);
        x += Measure(mFont, text, mTextScale);
    };
    piece(kOpen);
    piece(GetDisplayText());
    if (mIsActive)
    {
        // Shown at once after an edit, then blinking with a period of 2 pi / 8 s.
        const float since = static_cast<float>(gTimer.GetElapsed()) - mBuffer.GetLastEditTime();
        // The quarter-turn offset starts the sine at its peak: at since = 0 it is 1 and the cursor
        // shows, it goes dark after pi / 16, about 0.196 s, and comes back at 3 pi / 16, about
        // 0.589 s.
        piece(TableSin(since * 8.0f + std::numbers::pi_v<float> * 0.5f) > 0.0f ? kCursor : kNoCursor);
    }
    piece(kClose);
}
