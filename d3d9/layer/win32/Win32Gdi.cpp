// The GDI the splash window draws with: device contexts, device-independent
// bitmaps, the copy onto a window, fonts and brushes. A window drawn through
// GDI shows its picture through SDL's window surface.

#include "d3d9/layer/win32/Win32_Internal.h"

#include <SDL.h>

#include <algorithm>
#include <new>

namespace
{
// The largest side of a bitmap this layer makes.
constexpr int32_t kMaxBitmapSide = 16384;

// Gives null both for an unknown handle and for one of another kind, so callers need a single
// test.
Win32GdiObject* FindOfKind(const void* handle, Win32GdiObject::Kind kind)
{
    Win32GdiObject* object = FindGdiObject(handle);
    return object && object->kind == kind ? object : nullptr;
}
} // namespace

// The map keeps ownership: the pointer holds only until the object's entry is erased, by DeleteDC
// or DeleteObject for instance.
Win32GdiObject* FindGdiObject(const void* handle)
{
    auto& objects = GetWin32State().gdi;
    const auto it = objects.find(reinterpret_cast<uintptr_t>(handle));
    return it == objects.end() ? nullptr : it->second.get();
}

// Takes ownership of the object. A handle is a number from a counter that moves up by 4, not an
// address, so nothing may dereference it; a deleted object's handle finds nothing instead of a
// newer object.
void* AddGdiObject(std::unique_ptr<Win32GdiObject> object)
{
    Win32State& state = GetWin32State();
    const uintptr_t handle = state.nextHandle;
    state.nextHandle += 4;
    state.gdi[handle] = std::move(object);
    return reinterpret_cast<void*>(handle);
}

void Win32RefreshSurface(Win32Window& window)
{
    // SDL_GetWindowSurface goes first because a resize invalidates the old surface, and
    // SDL_UpdateWindowSurface fails without a valid one.
    if (Win32Reachable(window) && SDL_GetWindowSurface(window.sdl))
        SDL_UpdateWindowSurface(window.sdl);
}

HDC GetDC(HWND window)
{
    Win32Window* record = FindWin32Window(window);
    if (!record)
        return nullptr;
    if (!record->dc)
    {
        auto object = std::make_unique<Win32GdiObject>();
        object->kind = Win32GdiObject::kWindowDC;
        // The handle is kept, not the record's address, so BitBlt looks the window up anew and
        // fails once it is gone.
        object->window = window;
        record->dc = static_cast<HDC>(AddGdiObject(std::move(object)));
    }
    return record->dc;
}

// Frees nothing; the result only tells whether dc is a window's context.
int ReleaseDC(HWND, HDC dc)
{
    // A window keeps its one context for its whole life.
    return FindOfKind(dc, Win32GdiObject::kWindowDC) ? 1 : 0;
}

HDC CreateCompatibleDC(HDC)
{
    auto object = std::make_unique<Win32GdiObject>();
    object->kind = Win32GdiObject::kMemoryDC;
    return static_cast<HDC>(AddGdiObject(std::move(object)));
}

// Erasing the context also ends its hold on a selected bitmap, which DeleteObject can then free.
// The bitmap itself is not deleted here, and a window's context is refused.
BOOL DeleteDC(HDC dc)
{
    if (!FindOfKind(dc, Win32GdiObject::kMemoryDC))
        return FALSE;
    GetWin32State().gdi.erase(reinterpret_cast<uintptr_t>(dc));
    return TRUE;
}

HBITMAP CreateDIBSection(HDC, const BITMAPINFO* info, UINT usage, void** bits, HANDLE section, DWORD)
{
    // Cleared before any check, so that every failure leaves the caller a null pointer.
    if (bits)
        *bits = nullptr;
    if (!info || usage != DIB_RGB_COLORS || section)
        return nullptr;
    const BITMAPINFOHEADER& header = info->bmiHeader;
    // A negative height means top-down rows: -480 gives 480. The negation is done in 64 bits
    // because the lowest 32-bit value has no positive counterpart; a height beyond the limit, such
    // as -20000, becomes 0 and is refused below.
    const int32_t height = header.biHeight < 0 ? -static_cast<int64_t>(header.biHeight) > kMaxBitmapSide
                                                     ? 0
                                                     : -header.biHeight
                                               : header.biHeight;
    if (header.biSize != sizeof(BITMAPINFOHEADER) || header.biPlanes != 1 || header.biCompression != BI_RGB ||
        (header.biBitCount != 24 && header.biBitCount != 32) || header.biWidth <= 0 ||
        header.biWidth > kMaxBitmapSide || height <= 0 || height > kMaxBitmapSide)
    {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    auto object = std::make_unique<Win32GdiObject>();
    object->kind = Win32GdiObject::kBitmap;
    object->width = header.biWidth;
    object->height = height;
    object->bitsPerPixel = header.biBitCount;
    object->topDown = header.biHeight < 0;
    // Rows are padded to a multiple of 4 bytes, as Windows lays them out: 5 pixels of 24 bits take
    // 15 bytes, and (15 + 3) & ~3 gives 16.
    object->stride = ((header.biWidth * header.biBitCount / 8) + 3) & ~3;
    try
    {
        object->pixels.assign(static_cast<size_t>(object->stride) * static_cast<size_t>(height), 0);
    }
    catch (const std::bad_alloc&)
    {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    // Read before the move below empties the pointer. The move leaves the pixel buffer where it
    // is, so the address given to the caller stays good until the bitmap is deleted.
    void* pixels = object->pixels.data();
    HBITMAP bitmap = static_cast<HBITMAP>(AddGdiObject(std::move(object)));
    if (bits)
        *bits = pixels;
    return bitmap;
}

// Returns what was selected before, for the caller to put back. Selecting bitmap A into a fresh
// memory context returns the context's own handle, then selecting B returns A, and selecting the
// context's handle returns B and leaves no bitmap selected.
HGDIOBJ SelectObject(HDC dc, HGDIOBJ object)
{
    Win32GdiObject* context = FindGdiObject(dc);
    Win32GdiObject* selected = FindGdiObject(object);
    if (!context || !selected)
        return nullptr;
    // A fresh memory context holds a 1 x 1 placeholder bitmap in Windows; here
    // the context's own handle stands for it, and selecting it back frees the
    // bitmap from the context.
    if (context->kind == Win32GdiObject::kMemoryDC && object == reinterpret_cast<HGDIOBJ>(dc))
    {
        HGDIOBJ previous = context->selected;
        context->selected = nullptr;
        return previous ? previous : object;
    }
    if (selected->kind != Win32GdiObject::kBitmap)
        return object; // fonts and brushes change nothing this layer draws
    if (context->kind != Win32GdiObject::kMemoryDC)
        return nullptr;
    HGDIOBJ previous = context->selected;
    context->selected = object;
    return previous ? previous : reinterpret_cast<HGDIOBJ>(dc);
}

BOOL DeleteObject(HGDIOBJ object)
{
    Win32GdiObject* record = FindGdiObject(object);
    // The stock brush is shared by all callers of GetSysColorBrush, and a window's record goes on
    // holding its context's handle, so neither may be freed here. Memory contexts go through
    // DeleteDC.
    if (!record || record->stock || record->kind == Win32GdiObject::kWindowDC ||
        record->kind == Win32GdiObject::kMemoryDC)
        return FALSE;
    // A bitmap still selected into a context cannot go.
    for (const auto& entry : GetWin32State().gdi)
    {
        if (entry.second->kind == Win32GdiObject::kMemoryDC && entry.second->selected == object)
            return FALSE;
    }
    GetWin32State().gdi.erase(reinterpret_cast<uintptr_t>(object));
    return TRUE;
}

// Copies only from a memory context's selected bitmap onto a window, without scaling; any other
// pairing or raster operation returns FALSE.
BOOL BitBlt(HDC target, int x, int y, int width, int height, HDC source, int sourceX, int sourceY, DWORD rop)
{
    Win32GdiObject* windowDC = FindOfKind(target, Win32GdiObject::kWindowDC);
    Win32GdiObject* memoryDC = FindOfKind(source, Win32GdiObject::kMemoryDC);
    Win32GdiObject* bitmap = memoryDC ? FindOfKind(memoryDC->selected, Win32GdiObject::kBitmap) : nullptr;
    Win32Window* window = windowDC ? FindWin32Window(windowDC->window) : nullptr;
    if (rop != SRCCOPY || !window || !Win32Reachable(*window) || !bitmap)
        return FALSE;
    // The part of the bitmap that exists.
    const int left = std::max(sourceX, 0);
    const int top = std::max(sourceY, 0);
    const int right = std::min(sourceX + width, bitmap->width);
    const int bottom = std::min(sourceY + height, bitmap->height);
    // An area wholly outside the bitmap, or an empty one, counts as success with nothing drawn.
    if (right <= left || bottom <= top)
        return TRUE;
    const int bytesPerPixel = bitmap->bitsPerPixel / 8;
    // The copied rows are packed without the bitmap's padding, so this is also the pitch SDL gets.
    const int rowBytes = (right - left) * bytesPerPixel;
    // Top-down rows for SDL, which has no bottom-up surfaces.
    std::vector<uint8_t> rows(static_cast<size_t>(rowBytes) * static_cast<size_t>(bottom - top));
    for (int row = top; row < bottom; ++row)
    {
        // Bottom-up bitmaps store the lowest row first: with a height of 480, row 0 of the picture
        // is stored row 479.
        const int stored = bitmap->topDown ? row : bitmap->height - 1 - row;
        const uint8_t* from = bitmap->pixels.data() + static_cast<size_t>(stored) * bitmap->stride +
                              static_cast<size_t>(left) * bytesPerPixel;
        std::copy(from, from + rowBytes, rows.data() + static_cast<size_t>(row - top) * rowBytes);
    }
    const Uint32 format = bytesPerPixel == 3 ? SDL_PIXELFORMAT_BGR24 : SDL_PIXELFORMAT_RGB888; // blue first in memory
    // SDL uses the pixels in place and does not copy them, so rows must outlive picture.
    SDL_Surface* picture =
        SDL_CreateRGBSurfaceWithFormatFrom(rows.data(), right - left, bottom - top, bitmap->bitsPerPixel, rowBytes, format);
    SDL_Surface* surface = SDL_GetWindowSurface(window->sdl);
    bool copied = false;
    if (picture && surface)
    {
        SDL_SetSurfaceBlendMode(picture, SDL_BLENDMODE_NONE);
        // The target shifts by as much as was cut off at the left and top. With sourceX -10, width
        // 100 and a bitmap 64 wide, columns 0 to 63 land at x + 10.
        SDL_Rect place{x + (left - sourceX), y + (top - sourceY), right - left, bottom - top};
        copied = SDL_BlitSurface(picture, nullptr, surface, &place) == 0;
        // From now on an exposed window is shown again from its surface through
        // Win32RefreshSurface.
        window->hasSurface = true;
        SDL_UpdateWindowSurface(window->sdl);
    }
    // Only the wrapper is freed, and null is allowed; the window's surface belongs to SDL.
    SDL_FreeSurface(picture);
    return copied ? TRUE : FALSE;
}

HFONT CreateFontIndirectA(const LOGFONTA* font)
{
    if (!font)
        return nullptr;
    auto object = std::make_unique<Win32GdiObject>();
    object->kind = Win32GdiObject::kFont;
    // A copy, so the caller's structure need not outlive the call.
    object->font = *font;
    return static_cast<HFONT>(AddGdiObject(std::move(object)));
}

HBRUSH CreateSolidBrush(COLORREF colour)
{
    auto object = std::make_unique<Win32GdiObject>();
    object->kind = Win32GdiObject::kBrush;
    object->colour = colour;
    return reinterpret_cast<HBRUSH>(AddGdiObject(std::move(object)));
}

HBRUSH GetSysColorBrush(int index)
{
    if (index != COLOR_WINDOW)
        return nullptr;
    // One stock brush per layer lifetime, found again by its colour.
    for (const auto& entry : GetWin32State().gdi)
    {
        // The test is the stock flag and the kind, not the colour: a white brush from
        // CreateSolidBrush is not taken for it, but a second system colour would need a further
        // test here.
        if (entry.second->stock && entry.second->kind == Win32GdiObject::kBrush)
            return reinterpret_cast<HBRUSH>(entry.first);
    }
    auto object = std::make_unique<Win32GdiObject>();
    object->kind = Win32GdiObject::kBrush;
    object->colour = RGB(255, 255, 255);
    object->stock = true;
    return reinterpret_cast<HBRUSH>(AddGdiObject(std::move(object)));
}
