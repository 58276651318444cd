#pragma once
// A windowed device of our Direct3D 9 layer, for tests: an X8R8G8B8 back
// buffer of the given size. Without a window it runs on a recorder alone;
// with one it draws over OpenGL, presents at once and has a D24S8 depth
// surface of its own.

#include "d3d9/layer/d3d/D3D9.h"

// The presentation parameters of such a device, without a window, depth
// surface or interval.
inline D3DPRESENT_PARAMETERS TestPresentParameters(UINT width, UINT height)
{
    D3DPRESENT_PARAMETERS parameters{};
    parameters.BackBufferWidth = width;
    parameters.BackBufferHeight = height;
    parameters.BackBufferFormat = D3DFMT_X8R8G8B8;
    parameters.BackBufferCount = 1;
    parameters.SwapEffect = D3DSWAPEFFECT_COPY;
    parameters.Windowed = TRUE;
    return parameters;
}

inline HRESULT CreateTestDevice(IDirect3D9* direct3d, UINT width, UINT height, IDirect3DDevice9** out,
                                HWND window = nullptr)
{
    D3DPRESENT_PARAMETERS parameters = TestPresentParameters(width, height);
    if (window)
    {
        parameters.hDeviceWindow = window;
        parameters.AutoDepthStencilFormat = D3DFMT_D24S8;
        parameters.PresentationInterval = D3DPRESENT_INTERVAL_IMMEDIATE;
    }
    return direct3d->CreateDevice(0, D3DDEVTYPE_HAL, window, D3DCREATE_HARDWARE_VERTEXPROCESSING, &parameters, out);
}
