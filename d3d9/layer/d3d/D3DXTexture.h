#pragma once
// The D3DX texture creators the Direct3D build's file reader uses: a 2-D
// texture or a cube texture of the device, levels 0 making the whole chain
// down to 1 x 1. Main thread only.

#include "d3d9/layer/d3d/D3D9.h"

HRESULT D3DXCreateTexture(IDirect3DDevice9* device, UINT width, UINT height, UINT mipLevels, DWORD usage,
                          D3DFORMAT format, D3DPOOL pool, IDirect3DTexture9** texture);
HRESULT D3DXCreateCubeTexture(IDirect3DDevice9* device, UINT size, UINT mipLevels, DWORD usage, D3DFORMAT format,
                              D3DPOOL pool, IDirect3DCubeTexture9** texture);
