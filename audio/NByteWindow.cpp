/*
 * Bounds reads and seeks to a span of memory or of a file. Both kinds of window clamp their seeks
 * through SeekTarget and keep a position between 0 and the window's size, which the reads rely on
 * when they work out how much is left. The file window must be opened first, and keeps its
 * position relative to its own start, adding the offset only when it moves the file handle.
 */
#include "audio/NByteWindow.h"

#include "platform/Platform.h"

#include <cstring>

bool NByteWindow::ReadU16(uint16_t& out)
{
    // A short read still uses up the bytes it got; only out is left alone.
    uint8_t bytes[2];
    if (Read(bytes, 2) != 2)
        return false;
    out = uint16_t(bytes[0] | bytes[1] << 8);
    return true;
}

bool NByteWindow::ReadU32(uint32_t& out)
{
    uint8_t bytes[4];
    if (Read(bytes, 4) != 4)
        return false;
    out = uint32_t(bytes[0]) | uint32_t(bytes[1]) << 8 | uint32_t(bytes[2]) << 16 | uint32_t(bytes[3]) << 24;
    return true;
}

int64_t NByteWindow::SeekTarget(int64_t offset, Origin origin, bool& outside) const
{
    int64_t base = 0;
    if (origin == kFromCurrent)
        base = Tell();
    else if (origin == kFromEnd)
        base = GetSize();
    // Offsets come from file data: keep the sum from overflowing.
    int64_t target = 0;
    // The base is never negative, so only a large positive offset can overflow; it is then treated
    // as just past the end.
    if (__builtin_add_overflow(base, offset, &target))
        target = offset < 0 ? -1 : GetSize() + 1;
    // The end itself counts as inside. In a window of 100 bytes, 10 past the end gives 110:
    // outside, clamped to 100.
    outside = target < 0 || target > GetSize();
    return target < 0 ? 0 : (target > GetSize() ? GetSize() : target);
}

size_t NMemoryWindow::Read(void* out, size_t bytes)
{
    // Cannot wrap, as the position never passes the size.
    const size_t left = size_t(mSize - mPosition);
    const size_t count = bytes < left ? bytes : left;
    if (count > 0)
        memcpy(out, mData + mPosition, count);
    mPosition += int64_t(count);
    return count;
}

bool NMemoryWindow::Seek(int64_t offset, Origin origin)
{
    bool outside = false;
    mPosition = SeekTarget(offset, origin, outside);
    return !outside;
}

bool NFileWindow::Open(const NString& path, int64_t offset, int64_t size)
{
    Close();
    if (offset < 0 || size < 0)
        return false;
    mFile = PlatformFileOpen(path.GetText(), "rb");
    if (!mFile)
        return false;
    // A package entry that claims more bytes than its file holds is cut to
    // what is there.
    int64_t length = -1;
    // If this fails, length stays -1, below any accepted offset, and the open is refused.
    if (std::fseek(mFile, 0, SEEK_END) == 0)
        length = std::ftell(mFile);
    if (length < offset || std::fseek(mFile, long(offset), SEEK_SET) != 0)
    {
        Close();
        return false;
    }
    mOffset = offset;
    // With offset 100, size 50 and a file of 120 bytes, the window is 20 bytes long.
    mSize = size < length - offset ? size : length - offset;
    mPosition = 0;
    return true;
}

void NFileWindow::Close()
{
    if (mFile)
        std::fclose(mFile);
    // Cleared so that a second Close, from Open or the destructor, does nothing.
    mFile = nullptr;
}

size_t NFileWindow::Read(void* out, size_t bytes)
{
    if (!mFile)
        return 0;
    const size_t left = size_t(mSize - mPosition);
    const size_t count = std::fread(out, 1, bytes < left ? bytes : left, mFile);
    mPosition += int64_t(count);
    return count;
}

bool NFileWindow::Seek(int64_t offset, Origin origin)
{
    if (!mFile)
        return false;
    bool outside = false;
    const int64_t target = SeekTarget(offset, origin, outside);
    // On failure mPosition keeps its old value.
    if (std::fseek(mFile, long(mOffset + target), SEEK_SET) != 0)
        return false;
    mPosition = target;
    return !outside;
}
