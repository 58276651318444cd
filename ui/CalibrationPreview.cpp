/*
 * Keeps a full-screen picture mesh that is hidden until its menu comes to the top. The owning menu
 * calls AddFrame once while it is built and passes every message to Follow, which switches the
 * mesh on and off.
 */
#include "ui/CalibrationPreview.h"

#include "app/NAppDrawing.h"
#include "app/NAppNames.h"
#include "render/NPictureMaterials.h"
#include "render/NRenderGroup.h"
#include "render/NRenderable.h"
#include "render/NRenderer.h"
#include "ui/NMenu.h"
#include "ui/NMenuMgr.h"
#include "ui/NMenuQuad.h"

CalibrationPreview::CalibrationPreview()
{
    mMesh = NMenuQuadShape::MakeMesh(NMenuQuadShape::kFullScreenPositions);
    const NMenuEnvironment& environment = NMenuMgr::GetEnvironment();
    // The environment may have no factory; the mesh then has no material.
    mMesh->mMaterial = environment.createCalibrationMaterial ? environment.createCalibrationMaterial() : nullptr;
    mMesh->SetVisible(false);
    NAppNames* game = NAppNames::Get();
    NRenderer* renderer = NRenderer::GetExisting();
    // Without an application, a renderer or the group, the mesh still exists, so the other methods
    // can use it, but it is not added for drawing.
    if (game && renderer)
    {
        if (NRenderGroup* group = renderer->FindRenderGroup(game->GetDefaultTitleScreenGroupId()))
            group->Add(mMesh);
    }
}

CalibrationPreview::~CalibrationPreview()
{
    NMenuQuadShape::DestroyMesh(mMesh);
}

void CalibrationPreview::Show(bool shown)
{
    mMesh->SetVisible(shown);
}

void CalibrationPreview::AddFrame(NMenu& menu) const
{
    const NAppDrawing* game = NAppDrawing::Get();
    const float constant = game ? game->GetCalibrationConstant() : 0.4f;
    const float offset = game ? game->GetCalibrationOffsetY() : 0.35f;
    // A null material or one without the image interface gives aspect 0, and so a frame 160 wide.
    const auto* picture = dynamic_cast<const NCalibrationImageInterface*>(mMesh->mMaterial);
    const float aspect = picture ? picture->GetImageAspect() : 0.0f;
    NMenuUnderlay* frame = menu.AddUnderlay(0.0f, 0.0f);
    frame->mCenterX = 512.0f;
    frame->mCenterY = 384.0f - offset * 384.0f;
    // With constant 0.4 and aspect 1.5 the width is 1.5 x 307.2 + 160 = 620.8 and the height
    // 435.2.
    frame->mWidth = aspect * (constant * 768.0f) + 160.0f;
    frame->mHeight = constant * 768.0f + 128.0f;
    frame->UpdateLayout();
}

void CalibrationPreview::Follow(int32_t message)
{
    if (message == kMenuOpened || message == kMenuRevealed)
        Show(true);
    else if (message == kMenuClosing || message == kMenuCovered)
        Show(false);
}
