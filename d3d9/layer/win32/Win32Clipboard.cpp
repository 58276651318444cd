// Global memory blocks, the clipboard over SDL's UTF-8 clipboard, and the
// UTF-8 / UTF-16 conversions.

#include "d3d9/layer/win32/Win32_Internal.h"
#include "platform/sdl/PlatformSdlClipboard.h"

#include <SDL.h>

#include <cstring>
#include <mutex>
#include <new>
#include <string>

namespace
{
constexpr DWORD kErrorInsufficientBuffer = 122;
constexpr uint32_t kReplacement = 0xFFFD;

// The block's address serves as its handle, while the map in Blocks() owns it. bytes keeps the
// size GlobalAlloc gave it, so a pointer from GlobalLock holds until the block is freed. locks is
// only a count: GlobalFree does not consult it.
struct GlobalBlock
{
    std::vector<uint8_t> bytes;
    int locks = 0;
};

// Guards Blocks() and the blocks' lock counts. It is not recursive, so code holding it must not
// call another Global function or FreeBlock.
std::mutex& GlobalLockMutex()
{
    static std::mutex mutex;
    return mutex;
}

std::map<HGLOBAL, std::unique_ptr<GlobalBlock>>& Blocks()
{
    static std::map<HGLOBAL, std::unique_ptr<GlobalBlock>> blocks;
    return blocks;
}

// Both handles are owned by the clipboard. read lasts until CloseClipboard or the next successful
// read; held outlives closing and goes when the clipboard is emptied, set with another block or
// released. Readers are served from SDL's text, not from held.
struct ClipboardState
{
    bool open = false;
    HWND openedBy = nullptr;
    HGLOBAL held = nullptr; // the block last set, the clipboard's own
    HGLOBAL read = nullptr; // the block last handed to a reader
};

ClipboardState& Clipboard()
{
    static ClipboardState clipboard;
    return clipboard;
}

// One code point from UTF-8 at text[i], advancing i; malformed, overlong and
// surrogate sequences give the replacement character and advance one byte.
uint32_t DecodeUtf8(const uint8_t* text, size_t count, size_t& i)
{
    // The caller keeps i below count, as this byte is read unchecked.
    const uint8_t lead = text[i];
    if (lead < 0x80)
    {
        ++i;
        return lead;
    }
    int extra = 0;
    uint32_t point = 0;
    // The smallest code point that needs this many bytes, used below to refuse overlong forms: C0
    // 80 decodes to 0, which is under 0x80.
    uint32_t minimum = 0;
    if ((lead & 0xE0) == 0xC0)
    {
        extra = 1;
        point = lead & 0x1F;
        minimum = 0x80;
    }
    else if ((lead & 0xF0) == 0xE0)
    {
        extra = 2;
        point = lead & 0x0F;
        minimum = 0x800;
    }
    else if ((lead & 0xF8) == 0xF0)
    {
        extra = 3;
        point = lead & 0x07;
        minimum = 0x10000;
    }
    else
    {
        ++i;
        return kReplacement;
    }
    for (int k = 1; k <= extra; ++k)
    {
        // The bound is tested before the byte is read, so a sequence cut off at the end is
        // malformed too. Advancing by one byte lets the next be tried as a lead: E2 41 gives
        // U+FFFD and then "A".
        if (i + k >= count || (text[i + k] & 0xC0) != 0x80)
        {
            ++i;
            return kReplacement;
        }
        point = (point << 6) | (text[i + k] & 0x3F);
    }
    if (point < minimum || point > 0x10FFFF || (point >= 0xD800 && point <= 0xDFFF))
    {
        ++i;
        return kReplacement;
    }
    i += static_cast<size_t>(extra) + 1;
    return point;
}

// One code point from UTF-16 at text[i], advancing i; a lone surrogate gives
// the replacement character.
uint32_t DecodeUtf16(const WCHAR* text, size_t count, size_t& i)
{
    const uint32_t unit = text[i++];
    if (unit < 0xD800 || unit > 0xDFFF)
        return unit;
    // The second unit is consumed only when it completes the pair, so after a lone high surrogate
    // the next unit is decoded by itself. D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 =
    // 0x1F600.
    if (unit <= 0xDBFF && i < count && text[i] >= 0xDC00 && text[i] <= 0xDFFF)
        return 0x10000 + ((unit - 0xD800) << 10) + (text[i++] - 0xDC00);
    return kReplacement;
}

// Expects a valid code point, which both decoders ensure by replacing what is not. U+20AC is under
// 0x10000 and becomes E2 82 AC.
void AppendUtf8(std::string& out, uint32_t point)
{
    if (point < 0x80)
    {
        out += static_cast<char>(point);
    }
    else if (point < 0x800)
    {
        out += static_cast<char>(0xC0 | (point >> 6));
        out += static_cast<char>(0x80 | (point & 0x3F));
    }
    else if (point < 0x10000)
    {
        out += static_cast<char>(0xE0 | (point >> 12));
        out += static_cast<char>(0x80 | ((point >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (point & 0x3F));
    }
    else
    {
        out += static_cast<char>(0xF0 | (point >> 18));
        out += static_cast<char>(0x80 | ((point >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((point >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (point & 0x3F));
    }
}

void AppendUtf16(std::u16string& out, uint32_t point)
{
    if (point < 0x10000)
    {
        out += static_cast<WCHAR>(point);
        return;
    }
    // The remaining 20 bits are split in two halves: 0x1F600 leaves 0xF600, whose upper ten bits
    // 0x3D give D83D and lower ten 0x200 give DE00.
    point -= 0x10000;
    out += static_cast<WCHAR>(0xD800 + (point >> 10));
    out += static_cast<WCHAR>(0xDC00 + (point & 0x3FF));
}

// Copies converted text to the caller's buffer, or tells the size needed.
template <typename Char>
int Deliver(const std::basic_string<Char>& converted, Char* out, int outCount)
{
    const int needed = static_cast<int>(converted.size());
    // Tested before out, so a size query may pass a null buffer. Sizes count characters of the
    // output type, not bytes.
    if (outCount == 0)
        return needed;
    // A short buffer is left untouched; there is no partial copy.
    if (!out || outCount < needed)
    {
        SetLastError(kErrorInsufficientBuffer);
        return 0;
    }
    std::copy(converted.begin(), converted.end(), out);
    return needed;
}

// Takes the handle by reference and clears it, so a second call on the same field does nothing.
void FreeBlock(HGLOBAL& block)
{
    if (block)
        GlobalFree(block);
    block = nullptr;
}
} // namespace

// ---- Global memory ----

HGLOBAL GlobalAlloc(UINT, SIZE_T bytes)
{
    auto block = std::make_unique<GlobalBlock>();
    try
    {
        // Memory is zeroed whatever the flags say. A size of 0 still yields a valid handle, though
        // GlobalLock returns null for it.
        block->bytes.assign(bytes, 0);
    }
    catch (const std::bad_alloc&)
    {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    // Taken before the move below, which leaves block null.
    HGLOBAL handle = reinterpret_cast<HGLOBAL>(block.get());
    const std::lock_guard<std::mutex> lock(GlobalLockMutex());
    Blocks()[handle] = std::move(block);
    return handle;
}

HGLOBAL GlobalFree(HGLOBAL memory)
{
    const std::lock_guard<std::mutex> lock(GlobalLockMutex());
    // Null means success; an unknown handle is returned unchanged.
    return Blocks().erase(memory) ? nullptr : memory;
}

LPVOID GlobalLock(HGLOBAL memory)
{
    const std::lock_guard<std::mutex> lock(GlobalLockMutex());
    const auto it = Blocks().find(memory);
    if (it == Blocks().end() || it->second->bytes.empty())
        return nullptr;
    ++it->second->locks;
    return it->second->bytes.data();
}

BOOL GlobalUnlock(HGLOBAL memory)
{
    const std::lock_guard<std::mutex> lock(GlobalLockMutex());
    const auto it = Blocks().find(memory);
    if (it == Blocks().end() || it->second->locks == 0)
        return FALSE;
    // FALSE on the last unlock is the normal result, not a failure; TRUE means locks remain.
    return --it->second->locks > 0 ? TRUE : FALSE;
}

SIZE_T GlobalSize(HGLOBAL memory)
{
    const std::lock_guard<std::mutex> lock(GlobalLockMutex());
    const auto it = Blocks().find(memory);
    return it == Blocks().end() ? 0 : it->second->bytes.size();
}

// ---- Conversions ----

int MultiByteToWideChar(UINT codePage, DWORD, LPCSTR text, int bytes, LPWSTR out, int outChars)
{
    if (codePage != CP_UTF8 || !text || bytes == 0 || bytes < -1 || outChars < 0)
    {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    // With -1 the NUL is converted like any other character, so C3 A9 00 gives two units. An
    // explicit count adds no terminator.
    const size_t count = bytes == -1 ? strlen(text) + 1 : static_cast<size_t>(bytes);
    const auto* input = reinterpret_cast<const uint8_t*>(text);
    std::u16string converted;
    for (size_t i = 0; i < count;)
        AppendUtf16(converted, DecodeUtf8(input, count, i));
    return Deliver(converted, out, outChars);
}

int WideCharToMultiByte(UINT codePage, DWORD, LPCWSTR text, int chars, LPSTR out, int outBytes, LPCSTR,
                        BOOL* usedDefault)
{
    if (codePage != CP_UTF8 || !text || chars == 0 || chars < -1 || outBytes < 0)
    {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    // Stays FALSE even when a lone surrogate is replaced, since U+FFFD is used and the caller's
    // default character is ignored.
    if (usedDefault)
        *usedDefault = FALSE;
    size_t count = 0;
    if (chars == -1)
    {
        while (text[count] != 0)
            ++count;
        ++count;
    }
    else
    {
        count = static_cast<size_t>(chars);
    }
    std::string converted;
    for (size_t i = 0; i < count;)
        AppendUtf8(converted, DecodeUtf16(text, count, i));
    return Deliver(converted, out, outBytes);
}

// ---- Clipboard ----

BOOL OpenClipboard(HWND owner)
{
    ClipboardState& clipboard = Clipboard();
    // A second open fails until CloseClipboard, even for the same owner.
    if (clipboard.open)
        return FALSE;
    clipboard.open = true;
    clipboard.openedBy = owner;
    return TRUE;
}

BOOL CloseClipboard()
{
    ClipboardState& clipboard = Clipboard();
    if (!clipboard.open)
    {
        SetLastError(ERROR_CLIPBOARD_NOT_OPEN);
        return FALSE;
    }
    // Pointers a reader got from GetClipboardData end here; held stays.
    FreeBlock(clipboard.read);
    clipboard.open = false;
    clipboard.openedBy = nullptr;
    return TRUE;
}

BOOL EmptyClipboard()
{
    ClipboardState& clipboard = Clipboard();
    if (!clipboard.open || !Win32EnsureVideo())
    {
        SetLastError(ERROR_CLIPBOARD_NOT_OPEN);
        return FALSE;
    }
    FreeBlock(clipboard.held);
    SDL_SetClipboardText("");
    return TRUE;
}

HANDLE SetClipboardData(UINT format, HANDLE data)
{
    ClipboardState& clipboard = Clipboard();
    if (!clipboard.open || format != CF_UNICODETEXT || !data || !Win32EnsureVideo())
    {
        SetLastError(clipboard.open ? ERROR_INVALID_PARAMETER : ERROR_CLIPBOARD_NOT_OPEN);
        return nullptr;
    }
    HGLOBAL block = reinterpret_cast<HGLOBAL>(data);
    // Locking also checks the handle: an unknown or empty block gives null, and the caller keeps
    // ownership.
    const auto* text = static_cast<const WCHAR*>(GlobalLock(block));
    if (!text)
        return nullptr;
    // The text ends at its NUL or at the block's end, whichever comes first.
    const size_t units = GlobalSize(block) / sizeof(WCHAR);
    size_t length = 0;
    while (length < units && text[length] != 0)
        ++length;
    std::string utf8;
    for (size_t i = 0; i < length;)
        AppendUtf8(utf8, DecodeUtf16(text, length, i));
    GlobalUnlock(block);
    SDL_SetClipboardText(utf8.c_str());
    // Setting the same block again must not free it, because it is stored as held just below.
    if (clipboard.held != block)
        FreeBlock(clipboard.held);
    clipboard.held = block;
    return data;
}

HANDLE GetClipboardData(UINT format)
{
    ClipboardState& clipboard = Clipboard();
    if (!clipboard.open || format != CF_UNICODETEXT || !Win32EnsureVideo())
    {
        SetLastError(clipboard.open ? ERROR_INVALID_PARAMETER : ERROR_CLIPBOARD_NOT_OPEN);
        return nullptr;
    }
    std::string text;
    std::string reason;
    if (!PlatformReadSdlClipboard(text, reason))
    {
        // The program holding it did not hand it over: no text, but not an empty clipboard either.
        SetLastError(ERROR_TIMEOUT);
        return nullptr;
    }
    // Empty text returns null without setting an error, unlike the timeout above.
    if (text.empty())
        return nullptr;
    std::u16string wide;
    const auto* input = reinterpret_cast<const uint8_t*>(text.data());
    for (size_t i = 0; i < text.size();)
        AppendUtf16(wide, DecodeUtf8(input, text.size(), i));
    // The terminator is part of the block: "A" takes two units, four bytes.
    wide += u'\0';
    // A second read invalidates the block returned by the first, even while the clipboard stays
    // open.
    FreeBlock(clipboard.read);
    clipboard.read = GlobalAlloc(GMEM_MOVEABLE, wide.size() * sizeof(WCHAR));
    if (!clipboard.read)
        return nullptr;
    // Cannot be null for size, as wide holds at least the terminator.
    auto* out = static_cast<WCHAR*>(GlobalLock(clipboard.read));
    std::copy(wide.begin(), wide.end(), out);
    GlobalUnlock(clipboard.read);
    return reinterpret_cast<HANDLE>(clipboard.read);
}

// Frees both blocks whether or not the clipboard is open, and leaves SDL's text as it is.
// Repeating it is harmless, since FreeBlock clears the handles.
void Win32ReleaseClipboard()
{
    ClipboardState& clipboard = Clipboard();
    FreeBlock(clipboard.held);
    FreeBlock(clipboard.read);
    clipboard.open = false;
    clipboard.openedBy = nullptr;
}
