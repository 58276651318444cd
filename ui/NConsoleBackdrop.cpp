/*
 * Supplies the quad behind the console and the material that shades it. The mesh uploads its
 * static tables once, in its constructor, and afterwards only answers the matrix parameter. The
 * material answers the screen height and opacity each time they are asked for, so a changed
 * resolution or menu fade shows without rebuilding anything. Parameters that neither class
 * recognises go on to its base class.
 */
#include "ui/NConsoleBackdrop.h"

#include "app/NAppScreen.h"
#include "app/NAppServices.h"
#include "render/NEffect.h"
#include "render/NRenderer.h"
#include "render/NShaderMgr.h"
#include "render/NVertexBuffer.h"

const float NConsoleBackdrop::kPositions[kVertexCount][3] = {
    {-1.0f, 0.0f, 0.0f},
    {1.0f, 0.0f, 0.0f},
    {-1.0f, 1.0f, 0.0f},
    {1.0f, 1.0f, 0.0f},
};

// Listed in the same vertex order as kPositions: left then right at y 0, then left then right at y
// 1. Reordering one table alone would move the gradient's corners.
const uint8_t NConsoleBackdrop::kConsoleColors[kVertexCount][4] = {
    {0, 0, 0, 255},
    {0, 0, 0, 192},
    {32, 32, 32, 255},
    {32, 32, 32, 192},
};

// Two triangles that share the edge between vertices 1 and 2.
const uint16_t NConsoleBackdrop::kIndices[kIndexCount] = {0, 2, 1, 1, 2, 3};

NConsoleBackdrop::NConsoleBackdrop()
{
    NRenderer* renderer = NRenderer::GetInstance();
    NArray<NVertexElement> elements;
    // The two numbers are bytes per component and components per vertex: 4 and 3 for float
    // positions, 1 and 4 for the colour bytes. They must match the table types.
    elements.Add(NVertexElement{kPositions, 4, 3, kVertexUsagePosition, 0});
    elements.Add(NVertexElement{kConsoleColors, 1, 4, kVertexUsageColor, 0});
    mVertexBuffer = new NVertexBuffer();
    renderer->CreateVertexBufferFromDesc(*mVertexBuffer, elements, kVertexCount);
    mIndexBuffer = new NIndexBuffer();
    renderer->CreateIndexBuffer(kIndexCount, *mIndexBuffer, kIndices);
    mPrimitiveType = kPrimitiveTriangleList;
}

bool NConsoleBackdrop::SetShaderParam(NEffectParam* parameter, NHashedString techniqueId, NShaderParamSource* origin)
{
    static const NHashedString matrixId = NHashedString::FromText("wvpMat");
    if (parameter->mNameId == matrixId)
    {
        parameter->SetMatrix(mMatrix);
        return true;
    }
    return NMesh::SetShaderParam(parameter, techniqueId, origin);
}

namespace
{
// One id for both loading and releasing, so the destructor gives back the same reference that the
// constructor took.
NHashedString BackdropEffectId()
{
    static const NHashedString id = NHashedString::FromText("__Console_Backdrop Shader");
    return id;
}
} // namespace

NConsoleBackdropMaterial::NConsoleBackdropMaterial(uint8_t useMenuOpacity) : mUseMenuOpacity(useMenuOpacity)
{
    LoadMaterialEffect(*this, BackdropEffectId(), "__VELK_Console_Backdrop.fxo", FixedName<"Backdrop">());
}

NConsoleBackdropMaterial::~NConsoleBackdropMaterial()
{
    ReleaseMaterialEffect(BackdropEffectId());
}

bool NConsoleBackdropMaterial::SetShaderParam(NEffectParam* parameter, NHashedString techniqueId,
                                              NShaderParamSource* origin)
{
    static const NHashedString kInvHalfHeight = NHashedString::FromText("invHalfScreenHeight");
    static const NHashedString kOpacity = NHashedString::FromText("BackdropOpacity");
    NAppScreen* app = NAppScreen::Get();
    if (parameter->mNameId == kInvHalfHeight)
    {
        // With no application or no chosen height the divisor becomes 1, which avoids a division
        // by zero. A height of 1000 gives 0.002.
        const int32_t height = app ? app->GetChosenHeight() : 0;
        parameter->SetFloat(2.0f / static_cast<float>(height > 0 ? height : 1));
        return true;
    }
    if (parameter->mNameId == kOpacity)
    {
        float opacity = 1.0f;
        if (mUseMenuOpacity)
        {
            const NAppServices* services = app ? NAppServices::Get() : nullptr;
            // The menus' opacity is read through the service table. Without an application, a
            // table or a menu entry it is 0, so the menu variant draws fully transparent instead
            // of opaque.
            opacity = services && services->menus ? services->menus->BackdropOpacity() : 0.0f;
        }
        parameter->SetFloat(opacity);
        return true;
    }
    return NMaterial::SetShaderParam(parameter, techniqueId, origin);
}
