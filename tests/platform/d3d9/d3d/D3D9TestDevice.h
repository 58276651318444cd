#pragma once
// A windowed device of our Direct3D 9 layer without a window, for tests that
// run on a recorder: an X8R8G8B8 back buffer of the given size.

#include "platform/d3d9/d3d/D3D9.h"

inline HRESULT CreateTestDevice(IDirect3D9* direct3d, UINT width, UINT height, IDirect3DDevice9** out)
{
    D3DPRESENT_PARAMETERS parameters{};
    parameters.BackBufferWidth = width;
    parameters.BackBufferHeight = height;
    parameters.BackBufferFormat = D3DFMT_X8R8G8B8;
    parameters.BackBufferCount = 1;
    parameters.SwapEffect = D3DSWAPEFFECT_COPY;
    parameters.Windowed = TRUE;
    return direct3d->CreateDevice(0, D3DDEVTYPE_HAL, nullptr, D3DCREATE_HARDWARE_VERTEXPROCESSING, &parameters, out);
}
