#pragma once
// What the layer's drawing tests share: a window to draw on and the read-back
// of a render target.

#include "d3d9/layer/d3d/D3D9.h"
#include "d3d9/layer/win32/Win32Layer.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

// A size x size pop-up window of a class of its own name; null when the class
// or the window cannot be made.
inline HWND CreateTestWindow(const char* className, int size)
{
    WNDCLASSEXA record{};
    record.cbSize = kWndClassExSize;
    record.lpfnWndProc = &DefWindowProcA;
    record.hInstance = GetModuleHandleA(nullptr);
    record.lpszClassName = className;
    if (RegisterClassExA(&record) == 0)
        return nullptr;
    return CreateWindowExA(0, className, className, WS_POPUP, 0, 0, size, size, nullptr, nullptr,
                           GetModuleHandleA(nullptr), nullptr);
}

// The size x size target's pixels as blue, green, red, alpha bytes (D3DCOLOR
// words), top row first, copied through system memory as Direct3D reads a
// target back.
inline std::vector<uint8_t> ReadTargetBytes(IDirect3DDevice9* device, IDirect3DSurface9* target, UINT size)
{
    D3DSURFACE_DESC desc{};
    EXPECT_EQ(target->GetDesc(&desc), D3D_OK);
    std::vector<uint8_t> pixels(size_t(size) * size * 4);
    IDirect3DSurface9* copy = nullptr;
    EXPECT_EQ(device->CreateOffscreenPlainSurface(size, size, desc.Format, D3DPOOL_SYSTEMMEM, &copy, nullptr), D3D_OK);
    if (!copy)
        return pixels;
    EXPECT_EQ(device->GetRenderTargetData(target, copy), D3D_OK);
    D3DLOCKED_RECT locked{};
    EXPECT_EQ(copy->LockRect(&locked, nullptr, D3DLOCK_READONLY), D3D_OK);
    if (locked.pBits)
    {
        for (UINT row = 0; row < size; ++row)
            std::memcpy(pixels.data() + size_t(row) * size * 4,
                        static_cast<const uint8_t*>(locked.pBits) + size_t(row) * UINT(locked.Pitch),
                        size_t(size) * 4);
        copy->UnlockRect();
    }
    copy->Release();
    return pixels;
}
