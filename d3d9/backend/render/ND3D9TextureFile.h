#pragma once
// The Direct3D build's own DDS reader: the 4-byte magic (not looked at), the
// 124-byte header, then the levels of each face, largest first. The mip
// count is the header's when its flag says so, else 1; a four-character code
// is the Direct3D format itself (DXT1 8 bytes per 4 x 4 block, DXT2 to DXT5
// 16); RGB data of 32 bits is A8R8G8B8, of 24 bits X8R8G8B8 with each pixel
// widened to 4 bytes. A cube map holds six faces, +X, -X, +Y, -Y, +Z, -Z, each
// with its whole level chain. Textures are made through D3DX in the managed
// pool and filled through locks, row by row at the lock's pitch.
//
// Bytes that do not describe such a texture, or that are too few for its
// levels, are refused with a logged line before anything is made.

#include "d3d9/layer/d3d/D3D9.h"

#include <cstddef>
#include <cstdint>

struct ND3D9FileTexture
{
    IDirect3DBaseTexture9* mTexture = nullptr; // a reference for the caller
    int32_t mWidth = 0;
    int32_t mHeight = 0;
    int32_t mMipCount = 0;
    bool mCube = false;
    D3DFORMAT mFormat = D3DFMT_UNKNOWN;
};

// false (logged, naming name) when the bytes are refused or the device
// makes no texture; result takes the last device call's result.
bool ReadDDSTexture(IDirect3DDevice9* device, const uint8_t* bytes, size_t size, const char* name,
                    ND3D9FileTexture& out, HRESULT& result);
