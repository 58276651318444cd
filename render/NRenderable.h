#pragma once
// Renderables: the things render groups draw. NRenderableInterface carries
// the visible flag and the material; an NMesh draws vertex and index buffers
// with its material; an NRenderableInst draws a shared mesh with parameters of
// its own (its own material, when it has one, else the mesh's). The renderer
// binds the four parameter scopes from the material (0, 1), the mesh (2) and
// the instance (3) before each draw.
//
// Ownership: whoever creates a renderable owns it and takes it out of the
// render groups before deleting it; groups only point at it. A mesh does not
// release its buffers when it is deleted: its owner does that first
// (NRenderer::ReleaseMeshBuffers). An instance keeps its mesh by convention
// only: the mesh outlives its instances. Main thread only.

#include "entity/NRenderObject.h"
#include "render/NRenderPathAsset.h"
#include "entity/NShaderParamSource.h"

#include <cstdint>
#include <span>

class NMaterialInterface;
class NMesh;
class NRenderableInst;
class NRenderer;
struct NIndexBuffer;
struct NVertexBuffer;

class NRenderableInterface : public NRTTIClass<NRenderPathAsset, "NRenderableInterface">,
                             public NShaderParamSource,
                             public NAssetCreator,
                             public NRenderObject
{
public:
    virtual NMaterialInterface* GetMaterial() const { return mMaterial; }
    virtual NRenderableInst* AsInstance() { return nullptr; }
    // The mesh that draws this renderable, or null.
    virtual NMesh* GetMesh() { return nullptr; }
    virtual void Draw(NRenderer& renderer, NRenderableInst* instance);

    NRTTIBase* GetOwner() override { return this; }
    NAssetCreator* CreateCopy() const override;

    NMaterialInterface* mMaterial = nullptr; // not owned
};

// A level of the type tests only.
class NRenderable : public NRTTIClass<NRenderableInterface, "NRenderable">
{
};

// Primitive types of a mesh.
inline constexpr uint32_t kPrimitiveTriangleList = 0;
inline constexpr uint32_t kPrimitiveLineList = 1;
inline constexpr uint32_t kPrimitivePointList = 2;

class NMesh : public NRTTIClass<NRenderable, "NMesh">, public NDeviceResourceListener
{
public:
    NMesh* GetMesh() override { return this; }
    void Draw(NRenderer& renderer, NRenderableInst* instance) override;
    // False when Draw would draw nothing now: the renderer binds no program for it.
    virtual bool HasDrawing() const;
    virtual void OnFirstInstance() {}
    virtual void OnLastInstance() {}
    // Releases and frees the vertex and index buffers (meshes that renew
    // their buffers after a renderer reset register for it).
    void ReleaseDeviceResources() override;

    // A plain mesh sharing this one's buffers and primitive type.
    NAssetCreator* CreateCopy() const override;

    // New buffers of fixed vertices, each with a position (three floats) and
    // texture coordinates (two), and a triangle list's indices.
    void CreateBuffers(std::span<const float> positions, std::span<const float> texCoords,
                       std::span<const uint16_t> indices);

    uint32_t mInstanceCount = 0;             // live instances over this mesh
    NVertexBuffer* mVertexBuffer = nullptr;  // null: draws nothing
    NIndexBuffer* mIndexBuffer = nullptr;
    uint32_t mPrimitiveType = kPrimitiveTriangleList;
};

class NRenderableInst : public NRTTIClass<NRenderableInterface, "NRenderableInst">
{
public:
    explicit NRenderableInst(NMesh* source);
    ~NRenderableInst() override;

    // Draws another mesh: the old one loses an instance, the new one gains one.
    void SetSource(NMesh* source);

    // Its own material, else its mesh's.
    NMaterialInterface* GetMaterial() const override;
    NRenderableInst* AsInstance() override { return this; }
    NMesh* GetMesh() override { return mSource; }
    // The mesh draws it.
    void Draw(NRenderer&, NRenderableInst*) override {}

    // A new instance over the same mesh, without a material of its own.
    NAssetCreator* CreateCopy() const override;

    NMesh* mSource = nullptr; // counted: change it through SetSource
};
