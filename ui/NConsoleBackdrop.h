#pragma once
// The translucent gradient quad drawn behind the developer console: a mesh of
// four vertices, x from -1 to 1 across the screen and y from 0 to 1, dark grey
// at y 1 and black at y 0, more transparent to the right. Its owner scales it
// to the console's height every frame through the matrix it sends as
// "wvpMat" (a scaling by (1, -height in pixels, 0)); the effect places y in
// pixels from the top of the screen. NMenuBackdrop is the same quad in the
// menus' colours.
//
// NConsoleBackdropMaterial draws either with the "Backdrop" technique of
// "__VELK_Console_Backdrop.fxo" and answers "invHalfScreenHeight" (2 over the
// chosen resolution's height) and "BackdropOpacity": 1 for the console's, the
// menus' backdrop opacity for the menus'.
//
// Ownership: made once with its buffers, which live as long as it does; the
// owner gives it its material, keeps it in a render group, releases its
// buffers (NRenderer::ReleaseMeshBuffers) and deletes it. Main thread only.

#include "core/NMatrix.h"
#include "render/NMaterial.h"
#include "render/NRenderable.h"

#include <cstdint>

class NConsoleBackdrop : public NRTTIClass<NMesh, "NConsoleBackdrop">
{
public:
    static constexpr uint32_t kVertexCount = 4;
    static constexpr uint32_t kIndexCount = 6;
    // Positions x, y, z of the four vertices.
    static const float kPositions[kVertexCount][3];
    // Red, green, blue, alpha of the four vertices behind the console.
    static const uint8_t kConsoleColors[kVertexCount][4];
    static const uint16_t kIndices[kIndexCount];

    // Makes the vertex buffer (position, colour) and the index buffer.
    NConsoleBackdrop();

    // "wvpMat" is the matrix; every other parameter goes to the base.
    bool SetShaderParam(NEffectParam* parameter, NHashedString techniqueId, NShaderParamSource* origin) override;

    NMatrix mMatrix; // identity until the owner sets it
};

class NConsoleBackdropMaterial : public NRTTIClass<NMaterial, "NConsoleBackdropMaterial">
{
public:
    // Loads the effect (or takes another reference to it) and its technique.
    explicit NConsoleBackdropMaterial(uint8_t useMenuOpacity);
    // Releases the reference.
    ~NConsoleBackdropMaterial() override;

    bool SetShaderParam(NEffectParam* parameter, NHashedString techniqueId, NShaderParamSource* origin) override;

    uint8_t mUseMenuOpacity;
};
