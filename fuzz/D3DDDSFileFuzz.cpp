// Marrowby reads DDS files with its own reader: any bytes give a texture
// whose kind, size and level count are the header's, or are refused with
// nothing made on the device.

#include "fuzz/FuzzInput.h"

#include "d3d9/backend/render/ND3D9TextureFile.h"
#include "d3d9/layer/d3d/D3D9Layer.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace
{
D3D9Recorder gRecorder;
IDirect3D9* gInterface = nullptr; // kept for the run, as the device is

IDirect3DDevice9* Device()
{
    static IDirect3DDevice9* device = [] {
        D3D9InstallRecorder(&gRecorder);
        gInterface = Direct3DCreate9(D3D_SDK_VERSION);
        D3DPRESENT_PARAMETERS parameters{};
        parameters.BackBufferWidth = 16;
        parameters.BackBufferHeight = 16;
        parameters.BackBufferFormat = D3DFMT_X8R8G8B8;
        parameters.Windowed = TRUE;
        IDirect3DDevice9* made = nullptr;
        if (!gInterface || gInterface->CreateDevice(0, D3DDEVTYPE_HAL, nullptr, D3DCREATE_HARDWARE_VERTEXPROCESSING, &parameters,
                                      &made) != D3D_OK)
            std::abort();
        return made;
    }();
    return device;
}
} // namespace

int FuzzOneInput(const uint8_t* data, size_t size)
{
    IDirect3DDevice9* device = Device();
    gRecorder.Clear();
    ND3D9FileTexture read;
    HRESULT result = D3D_OK;
    if (!ReadDDSTexture(device, data, size, "fuzz.dds", read, result))
    {
        if (read.mTexture || D3D9CountLiveResources(device, D3DPOOL_MANAGED) != 0)
            std::abort();
        return 0;
    }
    if (!read.mTexture || size < 128 || read.mWidth < 1 || read.mHeight < 1 ||
        read.mTexture->GetLevelCount() != DWORD(read.mMipCount) ||
        (read.mTexture->GetType() == D3DRTYPE_CUBETEXTURE) != read.mCube)
        std::abort();
    read.mTexture->Release();
    return 0;
}
