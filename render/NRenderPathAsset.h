#pragma once
// The roots of the renderer's object model. Every render pass, render group,
// render target, renderable and material is an NRenderPathAsset (a typed
// object with a handle). Renderables and materials also carry a shader
// parameter source (entity/NShaderParamSource.h) and an NAssetCreator, which
// makes a copy of the asset; meshes that own device buffers are also
// device-resource listeners, renewed after a renderer reset. Deleting an
// object through any of these parts deletes the whole object. Main thread
// only.

#include "core/NRTTIBase.h"

class NRenderPathAsset : public NRTTIClass<NRTTIBase, "NRenderPathAsset">
{
};

class NAssetCreator
{
public:
    virtual ~NAssetCreator() = default;
    // The creator part of a new object of the same kind made from this one.
    virtual NAssetCreator* CreateCopy() const = 0;
};

class NDeviceResourceListener
{
public:
    virtual void ReleaseDeviceResources() {}
    virtual void CreateDeviceResources() {}

protected:
    ~NDeviceResourceListener() = default;
};
