#include "game/ShadowItem.h"

#include "components/NShadowComponent.h"
#include "entity/ComponentAccess.h"
#include "entity/NRenderableComponent.h"
#include "game/GameMaterials.h"
#include "render/NRenderable.h"
#include "render/NRenderer.h"
#include "render/ProceduralMesh.h"

namespace
{
// A quad that takes its material and buffers with it.
class ShadowQuad : public NMesh
{
public:
    ~ShadowQuad() override
    {
        delete mMaterial;
        mMaterial = nullptr;
        if (NRenderer* renderer = NRenderer::GetExisting())
            renderer->ReleaseMeshBuffers(*this);
    }
};
} // namespace

NMesh* AddShadowItem(NEntity* entity, float size)
{
    static const NHashedString itemName = NHashedString::FromText("Shadow Mesh");
    NRenderableComponent* renderables = GetComponent<NRenderableComponent>(entity);
    NShadowComponent* shadow = GetComponent<NShadowComponent>(entity);
    if (renderables == nullptr || shadow == nullptr)
        return nullptr;
    auto* quad = new ShadowQuad();
    CreateQuadMesh(*quad);
    quad->mMaterial = new ShadowMaterial();
    NRenderer::GetInstance()->AddToRenderGroup(quad, NHashedString::FromText("Shadows Group"));
    renderables->AddRenderable(itemName, quad);
    quad->AddParamSource(shadow->GetParamSource());
    shadow->mPrimitiveName = NHashedString::FromText("Trace");
    shadow->mRenderItemName = itemName;
    shadow->mSize = size;
    return quad;
}
