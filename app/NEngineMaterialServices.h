#pragma once
// The engine's materials and the backdrop mesh (NBaseGame's defaults), one
// new object per call. Main thread only.

class NMaterial;
class NMesh;

class NEngineMaterialServices
{
public:
    virtual NMaterial* CreatePreHUDPassMaterial() = 0;
    virtual NMaterial* CreateDepthBackdropMaterial() = 0;
    virtual NMesh* CreateDepthBackdropQuad() = 0;
    virtual NMaterial* CreateMenuUnderlayMaterial() = 0;

protected:
    ~NEngineMaterialServices() = default;
};
