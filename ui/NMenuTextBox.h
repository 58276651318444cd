#pragma once
// A menu text box: "[ text ]" with an editable line (NTextEntryBuffer). Accept
// activates it: the menu manager then sends it every message, it takes the
// keyboard each frame, and a blinking cursor follows the text. Accept again
// commits the text, Cancel restores the last committed one; both release the
// box. A box wider than mMaxWidth shrinks its text scale to fit. Main thread
// only.

#include "core/NString.h"
#include "ui/NMenuItem.h"
#include "ui/NTextEntryBuffer.h"

class NMenuTextBox : public NMenuItem
{
public:
    NMenuTextBox() = default;
    ~NMenuTextBox() override;

    void HandleInput(int32_t message, const NMenuPointerEvent* pointer) override;
    // The buffer takes the text (cut to its capacity), which is committed.
    void SetText(const NString& text) override;
    bool TakesInputWhenActive() const override { return mEnabled; }
    void Draw(NColor32 color, NColor32 second, bool flag) override;
    // Active: the buffer becomes the topmost text-input listener; inactive:
    // it leaves the list.
    void SetActive(bool active) override;
    // No wider than mMaxWidth either.
    float GetRoom() const override;
    void MeasureContent(float& width, float& height, float scale) override;

    void SetPlaceholder(const NString& text) { mPlaceholder = text; }
    // The text, or the placeholder while the text is empty and the box idle.
    NString GetDisplayText() const;
    NTextEntryBuffer& GetBuffer() { return mBuffer; }
    const NString& GetCommitted() const { return mCommitted; }

    NTextEntryBuffer mBuffer;
    NString mPlaceholder;
    NString mCommitted;       // the last accepted text
    float mMaxWidth = 1024.0f; // menu units

private:
    // Shows the buffer's text without committing it.
    void ShowBufferText();
};
