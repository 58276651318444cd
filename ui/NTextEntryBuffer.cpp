/*
 * Keeps one line of bytes in a heap block with a length and a cursor, and edits it from key
 * states. HandleKeys is the per-frame entry: typed characters go through InsertChar, deletions
 * shift the tail, and Ctrl+V reaches InsertChar by way of Paste. While a block exists, a zero byte
 * follows the mLength bytes of text. Edits and cursor moves end in Touch, whose time stamp drives
 * the text box's blink. After Release there is no block, and editing does nothing until Allocate.
 */
#include "ui/NTextEntryBuffer.h"

#include "app/KeyCodes.h"
#include "app/NAppFlow.h"
#include "app/NAppPlatform.h"
#include "core/NArray.h"
#include "core/NTimer.h"
#include "input/NInputHandler.h"

#include <cstring>

namespace
{
NString ReadClipboard()
{
    NAppFlow* game = NAppFlow::Get();
    // Without a game or a platform the result is an empty string, and Paste then inserts nothing.
    NAppPlatform* platform = game ? game->GetPlatform() : nullptr;
    return platform ? platform->GetClipboardText() : NString();
}
} // namespace

NTextEntryBuffer::NTextEntryBuffer()
{
    Allocate();
}

NTextEntryBuffer::~NTextEntryBuffer()
{
    delete[] mChars;
}

void NTextEntryBuffer::Touch()
{
    mLastEditTime = static_cast<float>(gTimer.GetElapsed());
}

void NTextEntryBuffer::Release()
{
    delete[] mChars;
    mChars = nullptr;
    mLength = 0;
    mCursor = 0;
    Touch();
}

void NTextEntryBuffer::Allocate()
{
    // Frees the earlier block first, so calling this again does not leak it.
    Release();
    // The extra byte is for the terminator, and the empty parentheses zero the block, so it starts
    // as an empty string.
    mChars = new char[static_cast<size_t>(mCapacity) + 1]();
    mLength = 0;
    Touch();
}

void NTextEntryBuffer::SetText(const NString& text)
{
    if (!mChars)
        return;
    // Clearing the whole block also supplies the terminator behind the bytes copied below.
    memset(mChars, 0, static_cast<size_t>(mCapacity) + 1);
    const int32_t count = text.GetByteLength() < mCapacity ? text.GetByteLength() : mCapacity;
    memcpy(mChars, text.GetText(), static_cast<size_t>(count));
    mCursor = count;
    mLength = count;
    Touch();
}

NString NTextEntryBuffer::GetText() const
{
    return mChars ? NString(mChars, mLength) : NString();
}

bool NTextEntryBuffer::InsertChar(char byte)
{
    if (!mChars || mLength >= mCapacity)
        return false;
    // Opens a gap at the cursor. The terminator is not moved, so it is written again below:
    // inserting b into "ac" at cursor 1 moves c to index 2, puts b at 1 and the zero at 3.
    memmove(mChars + mCursor + 1, mChars + mCursor, static_cast<size_t>(mLength - mCursor));
    mChars[mCursor] = byte;
    ++mLength;
    ++mCursor;
    mChars[mLength] = '\0';
    Touch();
    return true;
}

bool NTextEntryBuffer::RepeatKey(NInputHandler& input, int32_t key)
{
    const int32_t code = input.KeyCodeOf(key);
    return input.GetRepeatState().Fire(code, input.IsKeyDown(code), input.IsKeyPressed(code));
}

bool NTextEntryBuffer::HandleKeys()
{
    if (!mChars)
        return false;
    NInputHandler& input = *NInputHandler::GetInstance();
    const auto pressed = [&input](int32_t key) { return input.IsKeyPressed(input.KeyCodeOf(key)); };
    const bool ctrl = input.IsKeyDown(input.KeyCodeOf(kKeyLeftCtrl)) || input.IsKeyDown(input.KeyCodeOf(kKeyRightCtrl));
    bool changed = false;

    // Every key typed since the previous frame, in the order typed: a slow
    // frame must not drop a fast typist's keys.
    char typed[kDefaultCapacity];
    // The smaller of the free space and the local array: with 20 of 24 bytes used, room is 4.
    const int32_t room = mCapacity - mLength < kDefaultCapacity ? mCapacity - mLength : kDefaultCapacity;
    const int32_t count = input.TypeFromKeys(typed, room, false);
    // InsertChar stands left of the || so that it still runs once changed is true.
    for (int32_t i = 0; i < count; ++i)
        changed = InsertChar(typed[i]) || changed;

    // RepeatKey is asked before the cursor test, so the shared repeat state is told of the key
    // even when there is nothing to erase.
    if (RepeatKey(input, kKeyBackspace) && mCursor > 0)
    {
        // The count takes in the terminator: for "abc" with the cursor at 2, two bytes, c and the
        // zero, move from index 2 to 1 and leave "ac".
        memmove(mChars + mCursor - 1, mChars + mCursor, static_cast<size_t>(mLength - mCursor + 1));
        --mCursor;
        --mLength;
        Touch();
        changed = true;
    }
    if (RepeatKey(input, kKeyDelete) && mCursor < mLength)
    {
        // The cursor stays put and the tail closes up with its terminator: for "abc" at cursor 1,
        // two bytes move from index 2 to 1.
        memmove(mChars + mCursor, mChars + mCursor + 1, static_cast<size_t>(mLength - mCursor));
        --mLength;
        Touch();
        changed = true;
    }
    if (RepeatKey(input, kKeyLeft))
    {
        mCursor = mCursor > 0 ? mCursor - 1 : 0;
        Touch();
    }
    if (RepeatKey(input, kKeyRight))
    {
        mCursor = mCursor < mLength ? mCursor + 1 : mLength;
        Touch();
    }
    if (pressed(kKeyHome))
    {
        mCursor = 0;
        Touch();
    }
    if (pressed(kKeyEnd))
    {
        mCursor = mLength;
        Touch();
    }
    if (ctrl)
    {
        if (pressed(kKeyC))
        {
            NAppFlow* game = NAppFlow::Get();
            if (NAppPlatform* platform = game ? game->GetPlatform() : nullptr)
                platform->SetClipboardText(GetText());
            Touch();
            changed = true;
        }
        if (RepeatKey(input, kKeyV))
        {
            const bool pasted = Paste() > 0;
            Touch();
            return changed || pasted;
        }
    }
    return changed;
}

int32_t NTextEntryBuffer::Paste()
{
    const NString clipboard = ReadClipboard();
    NArray<NString> lines;
    NString::Split(clipboard, NString("\n"), lines);
    for (const NString& line : lines)
    {
        const NString trimmed = line.Trim();
        if (trimmed.IsEmpty())
            continue;
        int32_t inserted = 0;
        const char* bytes = trimmed.GetText();
        for (int32_t i = 0; i < trimmed.GetByteLength(); ++i)
        {
            // The clipboard is outside text: control bytes and the record
            // marker never enter the line.
            const unsigned char byte = static_cast<unsigned char>(bytes[i]);
            // The unsigned type matters: bytes from 0x80 up, as in UTF-8 sequences, pass this
            // test, where a signed char would be negative and be dropped.
            if (byte < 0x20 || byte == 0x7F)
                continue;
            // A refusal means the buffer is full, so the rest of the line is left out and the
            // count so far is returned.
            if (!InsertChar(static_cast<char>(byte)))
                break;
            ++inserted;
        }
        return inserted;
    }
    return 0;
}
