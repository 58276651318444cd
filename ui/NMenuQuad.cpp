/*
 * Builds and removes the menus' quad meshes and renderable instances, and answers the shader
 * parameter queries that place each drawing of a shared quad. Item quads and underlay panels keep
 * one counted mesh per kind: the first user builds it and later users share it. Because that mesh
 * has unit corners, the rectangle is worked out from the current box whenever "wvpMat" is asked
 * for, so a moved box needs no new buffers. An instance refers to its mesh, so it has to go before
 * its user's hold on the mesh is released.
 */
#include "ui/NMenuQuad.h"

#include "app/NAppNames.h"
#include "core/NMatrix.h"
#include "render/NEffect.h"
#include "render/NMaterial.h"
#include "render/NRenderable.h"
#include "render/NRenderer.h"
#include "ui/NMenu.h"
#include "ui/NMenuItem.h"
#include "ui/NMenuMgr.h"

#include <cmath>
#include <span>

const float NMenuQuadShape::kUnitPositions[4][3] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}};
const float NMenuQuadShape::kFullScreenPositions[4][3] = {{-1, 1, 0}, {1, 1, 0}, {-1, -1, 0}, {1, -1, 0}};
const float NMenuQuadShape::kTexCoords[4][2] = {{0, 0}, {1, 0}, {0, 1}, {1, 1}};
// Corners run top left, top right, bottom left, bottom right in all the vertex tables, so one
// index list serves both position sets. The triangles 0-2-1 and 1-2-3 share the diagonal 1-2 and
// turn the same way, so face culling treats them alike.
const uint16_t NMenuQuadShape::kIndices[6] = {0, 2, 1, 1, 2, 3};

namespace
{
NHashedString Id(const char* text)
{
    return NHashedString::FromText(text);
}

// One shared quad and the number of its users.
struct SharedQuad
{
    NMesh* mesh = nullptr;
    int32_t users = 0;

    NMesh* Acquire(NMaterialInterface* (*createMaterial)())
    {
        // The count is raised after the test: the first caller sees 0 and builds, the second sees
        // 1 and shares. The creator passed by later callers is ignored while the mesh lives.
        if (users++ == 0)
        {
            mesh = NMenuQuadShape::MakeMesh(NMenuQuadShape::kUnitPositions);
            mesh->mMaterial = createMaterial ? createMaterial() : nullptr;
        }
        return mesh;
    }

    void Release()
    {
        // A call with no users left returns before the count is lowered, so it never drops below
        // 0. With 2 users it falls to 1 and the mesh stays.
        if (users <= 0 || --users > 0)
            return;
        NMenuQuadShape::DestroyMesh(mesh);
        mesh = nullptr;
    }
};

SharedQuad sItemQuad;
SharedQuad sUnderlayQuad;

// The mapping of the unit quad onto a rectangle of menu space.
NMatrix RectangleMatrix(float left, float top, float width, float height)
{
    // The scaling comes first so that left and top are not scaled: for a box at (100, 50) of 200
    // by 40, corner (1, 1) becomes (300, 90).
    return NMatrix::Scaling(Vec3(width, height, 0.0f)) * NMatrix::Translation(Vec3(left, top, 0.0f));
}
} // namespace

NMesh* NMenuQuadShape::MakeMesh(const float (&positions)[4][3])
{
    auto* mesh = new NMesh();
    NRenderer* renderer = NRenderer::GetExisting();
    if (!renderer || !renderer->IsInitialised())
        return mesh;
    mesh->CreateBuffers(std::span(&positions[0][0], 12), std::span(&kTexCoords[0][0], 8), kIndices);
    return mesh;
}

void NMenuQuadShape::DestroyMesh(NMesh* mesh)
{
    if (!mesh)
        return;
    if (NRenderer* renderer = NRenderer::GetExisting())
    {
        // The renderer has to let go of the mesh while it still exists; deleting first would leave
        // its groups with a dangling pointer.
        renderer->RemoveFromAllRenderGroups(mesh);
        renderer->ReleaseMeshBuffers(*mesh);
    }
    delete mesh->mMaterial;
    mesh->mMaterial = nullptr;
    delete mesh;
}

NRenderableInst* NMenuQuadShape::MakeInstance(NMesh* mesh, NShaderParamSource* source, NHashedString groupId)
{
    auto* instance = new NRenderableInst(mesh);
    instance->AddParamSource(source);
    instance->SetVisible(false);
    if (NRenderer* renderer = NRenderer::GetExisting())
        renderer->AddToRenderGroup(instance, groupId);
    return instance;
}

void NMenuQuadShape::DestroyInstance(NRenderableInst* instance)
{
    if (!instance)
        return;
    if (NRenderer* renderer = NRenderer::GetExisting())
        renderer->RemoveFromAllRenderGroups(instance);
    delete instance;
}

NMesh* NMenuItemQuad::Acquire()
{
    return sItemQuad.Acquire(NMenuMgr::GetEnvironment().createItemQuadMaterial);
}

void NMenuItemQuad::Release()
{
    sItemQuad.Release();
}

NMesh* NMenuItemQuad::Get()
{
    return sItemQuad.mesh;
}

int32_t NMenuItemQuad::GetUserCount()
{
    return sItemQuad.users;
}

// ---- Items' quad parameters ----

NRTTIBase* NMenuItem::GetOwner()
{
    return mQuad;
}

bool NMenuItem::SetShaderParam(NEffectParam* parameter, NHashedString techniqueId, NShaderParamSource* origin)
{
    static const NHashedString wvpMat = Id("wvpMat");
    static const NHashedString elemTex = Id("elemTex");
    static const NHashedString selectionColor = Id("SelectionColor");
    static const NHashedString quadTexture = Id("MENU_QUAD_TEXTURE");
    const NHashedString name = parameter->mNameId;
    // The factor 1.5 is the box plus a quarter on both sides: left 100 and width 200 give a quad
    // from 50 to 350.
    if (name == wvpMat)
    {
        // The quad reaches a quarter of the box beyond each side.
        parameter->SetMatrix(RectangleMatrix(mLeft - 0.25f * mWidth, mTop - 0.25f * mHeight, 1.5f * mWidth,
                                             1.5f * mHeight));
        return true;
    }
    if (name == elemTex)
    {
        parameter->SetTexture(quadTexture);
        return true;
    }
    if (name == selectionColor)
    {
        // An item without an owning menu has nobody to ask for its colour and gets an opaque mid
        // grey.
        const NColor32 color = mOwner ? mOwner->GetItemColor(this) : NColor32(128, 128, 128, 255);
        const NColor c = NColor::FromRGBA8(color);
        parameter->SetVector(c.r, c.g, c.b, c.a);
        return true;
    }
    return NShaderParamSource::SetShaderParam(parameter, techniqueId, origin);
}

// ---- Underlays ----

NMenuUnderlay::NMenuUnderlay()
{
    NMesh* quad = sUnderlayQuad.Acquire(NMenuMgr::GetEnvironment().createUnderlayMaterial);
    NAppNames* game = NAppNames::Get();
    mInstance = NMenuQuadShape::MakeInstance(quad, this, game ? game->GetMenuUnderlayGroupId() : gNullNameId);
}

NMenuUnderlay::~NMenuUnderlay()
{
    NMenuQuadShape::DestroyInstance(mInstance);
    mInstance = nullptr;
    sUnderlayQuad.Release();
}

void NMenuUnderlay::UpdateLayout()
{
    PlaceBox(mCenterX, mCenterY, mWidth, mHeight, mAlignment, mLeft, mTop);
}

void NMenuUnderlay::GetShownBox(float out[4]) const
{
    const float left = std::fmax(mLeft, kScreenMargin);
    const float top = std::fmax(mTop, kScreenMargin);
    out[0] = left;
    out[1] = top;
    // The width is measured from the cut left edge, not from mLeft: a panel at 4 with width 200 is
    // shown from 16 with width 188, if its right edge needs no cut. A panel wholly outside the
    // margins would come out negative, so it is held at 0.
    out[2] = std::fmax(std::fmin(mLeft + mWidth, NMenu::kMenuSpaceWidth - kScreenMargin) - left, 0.0f);
    out[3] = std::fmax(std::fmin(mTop + mHeight, NMenu::kMenuSpaceHeight - kScreenMargin) - top, 0.0f);
}

void NMenuUnderlay::Show(bool shown)
{
    if (mInstance)
        mInstance->SetVisible(shown);
}

NRTTIBase* NMenuUnderlay::GetOwner()
{
    return mInstance;
}

bool NMenuUnderlay::SetShaderParam(NEffectParam* parameter, NHashedString techniqueId, NShaderParamSource* origin)
{
    static const NHashedString wvpMat = Id("wvpMat");
    static const NHashedString elemTex = Id("elemTex");
    static const NHashedString aspectRatio = Id("AspectRatio");
    static const NHashedString cornerScale = Id("CornerScale");
    static const NHashedString underlayTexture = Id("MENU_UNDERLAY_TEXTURE");
    const NHashedString name = parameter->mNameId;
    float box[4];
    // The ratios below use the cut box, as the matrix does, so they match the panel as drawn and
    // not its laid-out size.
    GetShownBox(box);
    if (name == wvpMat)
    {
        parameter->SetMatrix(RectangleMatrix(box[0], box[1], box[2], box[3]));
        return true;
    }
    if (name == elemTex)
    {
        parameter->SetTexture(underlayTexture);
        return true;
    }
    // A panel of no height sends 0 rather than infinity.
    if (name == aspectRatio)
    {
        parameter->SetFloat(box[3] > 0.0f ? box[2] / box[3] : 0.0f);
        return true;
    }
    // Falls as the shown height grows: 64 units give 0.5, 128 give 0.25.
    if (name == cornerScale)
    {
        parameter->SetFloat(box[3] > 0.0f ? 32.0f / box[3] : 0.0f);
        return true;
    }
    return NShaderParamSource::SetShaderParam(parameter, techniqueId, origin);
}

NMesh* NMenuUnderlay::GetSharedQuad()
{
    return sUnderlayQuad.mesh;
}

int32_t NMenuUnderlay::GetUserCount()
{
    return sUnderlayQuad.users;
}
