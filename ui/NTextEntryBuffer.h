#pragma once
// The editable line behind a menu text box: a fixed-capacity byte buffer with
// a cursor, edited from the input handler's key states once per frame
// (printable keys through its key-text table, Backspace, Delete, the cursor
// keys, Home, End, Ctrl+C and Ctrl+V with the platform's clipboard), and the
// time of its last edit, which makes the box's cursor blink from there.
//
// While its text box has focus the buffer is the topmost text-input listener,
// so typed-text events stop at it; it ignores them, reading keys instead.
//
// Key codes are the input handler's (SDL scancodes). Keys repeat as the
// console's do: at once, then after 0.25 s every 0.05 s, through the input
// handler's one shared repeat state. Main thread only.

#include "app/NTextInputListener.h"
#include "core/NString.h"

#include <cstdint>

class NInputHandler;

class NTextEntryBuffer : public NTextInputListener
{
public:
    static constexpr int32_t kDefaultCapacity = 24;

    NTextEntryBuffer();
    ~NTextEntryBuffer() override;
    NTextEntryBuffer(const NTextEntryBuffer&) = delete;
    NTextEntryBuffer& operator=(const NTextEntryBuffer&) = delete;

    void OnTextInput(const NAppEvent&) override {}

    void Release();
    void Allocate();
    // Takes the first `capacity` bytes of text; the cursor goes to the end.
    void SetText(const NString& text);
    NString GetText() const;
    // False when the buffer is full.
    bool InsertChar(char byte);
    // One frame of keys; true when the text changed (cursor moves alone
    // report no change).
    bool HandleKeys();
    // Inserts the first line of the clipboard that is not blank, trimmed,
    // until the buffer is full; the number of bytes inserted.
    int32_t Paste();

    int32_t GetCapacity() const { return mCapacity; }
    int32_t GetCursor() const { return mCursor; }
    int32_t GetLength() const { return mLength; }
    float GetLastEditTime() const { return mLastEditTime; }

private:
    // The repeating rule for one key.
    static bool RepeatKey(NInputHandler& input, int32_t key);
    void Touch();

    int32_t mCapacity = kDefaultCapacity; // bytes
    char* mChars = nullptr;               // mCapacity + 1 bytes, zero-terminated
    int32_t mCursor = 0;                  // 0 <= mCursor <= mLength
    int32_t mLength = 0;
    float mLastEditTime = 0.0f;           // frame-timer seconds
};
