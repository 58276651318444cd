#include "ui/NDepthBackdrop.h"

#include "app/NBaseGame.h"
#include "entity/ComponentAccess.h"
#include "entity/EngineComponentFactories.h"
#include "entity/NRenderableComponent.h"
#include "render/NRenderGroup.h"
#include "render/NRenderable.h"
#include "render/NRenderer.h"

NDepthBackdrop::NDepthBackdrop()
{
    NRenderableComponent* renderables = CreateComponent<NRenderableComponent>(this);
    NBaseGame* app = NBaseGame::GetInstance();
    NMesh* quad = app ? app->CreateDepthBackdropQuad() : nullptr;
    if (!quad)
        return;
    if (NRenderGroup* group = NRenderer::GetInstance()->FindRenderGroup(app->GetDefaultBackdropGroupId()))
        group->Add(quad);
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
