/*
 * Forwards both D3DX creators to the device's own methods, after refusing a null device or out
 * pointer and clearing the result, so no stale pointer survives a refusal by the device.
 */
#include "d3d9/layer/d3d/D3DXTexture.h"

HRESULT D3DXCreateTexture(IDirect3DDevice9* device, UINT width, UINT height, UINT mipLevels, DWORD usage,
                          D3DFORMAT format, D3DPOOL pool, IDirect3DTexture9** texture)
{
    if (!device || !texture)
        return D3DERR_INVALIDCALL;
    *texture = nullptr;
    // The trailing null is Direct3D's shared-handle argument, which goes unused.
    return device->CreateTexture(width, height, mipLevels, usage, format, pool, texture, nullptr);
}

HRESULT D3DXCreateCubeTexture(IDirect3DDevice9* device, UINT size, UINT mipLevels, DWORD usage, D3DFORMAT format,
                              D3DPOOL pool, IDirect3DCubeTexture9** texture)
{
    if (!device || !texture)
        return D3DERR_INVALIDCALL;
    *texture = nullptr;
    return device->CreateCubeTexture(size, mipLevels, usage, format, pool, texture, nullptr);
}
