#pragma once
// The quads drawn behind menu items and the underlay panels behind groups of
// items. Each kind is one shared unit quad (corners (0, 0) to (1, 1), two
// triangles) drawn once per item or underlay through a renderable instance
// whose parameter source (the item, the underlay) gives the rectangle, the
// texture and the colour. The item quads stand in the title-screen group,
// the underlays in the menu-underlay group.
//
// Ownership: a process-wide count keeps each shared quad: the first item
// (underlay) builds it with its material, the last one destroyed releases
// buffers, material and mesh. While the renderer does not run the shared
// quad has no buffers and draws nothing. Main thread only.

#include "core/NHashedString.h"
#include "entity/NShaderParamSource.h"

#include <cstdint>

class NMesh;
class NRenderableInst;

// Quad vertices and indices shared by the item quads, underlays and the
// full-screen pictures of the menus.
struct NMenuQuadShape
{
    static const float kUnitPositions[4][3];
    static const float kFullScreenPositions[4][3]; // -1..1, y up
    static const float kTexCoords[4][2];
    static const uint16_t kIndices[6];

    // A mesh with these positions and texture coordinates and the material
    // (owned by the caller); without a running renderer it has no buffers.
    static NMesh* MakeMesh(const float (&positions)[4][3]);
    // Takes the mesh out of every group, releases its buffers and deletes
    // its material and itself.
    static void DestroyMesh(NMesh* mesh);
    // Makes an instance of mesh, hidden, in the named group when it exists.
    static NRenderableInst* MakeInstance(NMesh* mesh, NShaderParamSource* source, NHashedString groupId);
    static void DestroyInstance(NRenderableInst* instance);
};

// The item quad every NMenuItem shares.
class NMenuItemQuad
{
public:
    static NMesh* Acquire();
    static void Release();
    static NMesh* Get();
    static int32_t GetUserCount();
};

// A background panel framing a group of items.
class NMenuUnderlay : public NShaderParamSource
{
public:
    NMenuUnderlay();
    ~NMenuUnderlay() override;
    NMenuUnderlay(const NMenuUnderlay&) = delete;
    NMenuUnderlay& operator=(const NMenuUnderlay&) = delete;

    // The corner from the anchor, size and alignment, floored.
    void UpdateLayout();
    // The panel as it is drawn: its box cut to the menu space less
    // kScreenMargin on every side, so margins around items near the
    // screen's edges never take it to the edge of the screen, which the
    // menu space reaches at 4:3 and, above and below, at every wider
    // aspect (left, top, width, height).
    void GetShownBox(float out[4]) const;
    void Show(bool shown);

    NRTTIBase* GetOwner() override;
    // "wvpMat", "elemTex", "AspectRatio" and "CornerScale"; others go on.
    bool SetShaderParam(NEffectParam* parameter, NHashedString techniqueId, NShaderParamSource* origin) override;

    // Menu units kept free between a panel and the menu space's edges.
    static constexpr float kScreenMargin = 16.0f;

    static NMesh* GetSharedQuad();
    static int32_t GetUserCount();

    float mCenterX = 0.0f; // the anchor
    float mCenterY = 0.0f;
    float mLeft = 0.0f;    // derived
    float mTop = 0.0f;
    float mWidth = 0.0f;
    float mHeight = 0.0f;
    int32_t mAlignment = 0;
    NRenderableInst* mInstance = nullptr;
};
