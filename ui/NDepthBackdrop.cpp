/*
 * Ties one mesh supplied by the application to an entity's lifetime: the constructor adds it to a
 * render group and to a renderable component, and the destructor releases it through that
 * component.
 */
#include "ui/NDepthBackdrop.h"

#include "app/NAppDrawing.h"
#include "app/NAppNames.h"
#include "entity/ComponentAccess.h"
#include "entity/NRenderableComponent.h"
#include "render/NRenderable.h"
#include "render/NRenderer.h"

NDepthBackdrop::NDepthBackdrop()
{
    NRenderableComponent* renderables = CreateComponent<NRenderableComponent>(this);
    NAppDrawing* drawing = NAppDrawing::Get();
    NMesh* quad = drawing ? drawing->CreateDepthBackdropQuad() : nullptr;
    // Without an application or a mesh the entity still exists, with an empty renderable
    // component.
    if (!quad)
        return;
    NRenderer::GetInstance()->AddToRenderGroup(quad, NAppNames::Get()->GetDefaultBackdropGroupId());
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
