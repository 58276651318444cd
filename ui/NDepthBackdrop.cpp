#include "ui/NDepthBackdrop.h"

#include "app/NBaseGame.h"
#include "entity/ComponentAccess.h"
#include "entity/NRenderableComponent.h"
#include "render/NRenderable.h"
#include "render/NRenderer.h"

NDepthBackdrop::NDepthBackdrop()
{
    NRenderableComponent* renderables = CreateComponent<NRenderableComponent>(this);
    NBaseGame* app = NBaseGame::GetInstance();
    NMesh* quad = app ? app->CreateDepthBackdropQuad() : nullptr;
    if (!quad)
        return;
    NRenderer::GetInstance()->AddToRenderGroup(quad, app->GetDefaultBackdropGroupId());
    renderables->AddRenderable(gNullNameId, quad);
}

NDepthBackdrop::~NDepthBackdrop()
{
    if (NRenderableComponent* renderables = GetComponent<NRenderableComponent>(this))
        renderables->ReleaseRenderables();
}

NEntity* CreateDepthBackdrop()
{
    return new NDepthBackdrop();
}
