/*
 * Links one quad to two components of an entity, the renderable component that holds it and the
 * shadow component that feeds its draw parameters, with the quad's own type as the mark by which
 * IsShadowItem knows it.
 */
#include "game/ShadowItem.h"

#include "components/NShadowComponent.h"
#include "entity/ComponentAccess.h"
#include "entity/NRenderableComponent.h"
#include "game/GameMaterials.h"
#include "game/SharedMeshBuffers.h"
#include "render/NRenderable.h"
#include "render/NRenderer.h"

namespace
{
// A quad on the shared buffers that takes its material with it.
class ShadowQuad : public NRTTIClass<NMesh, "ShadowQuad">
{
public:
    ~ShadowQuad() override
    {
        delete mMaterial;
        mMaterial = nullptr;
        // Runs before the NMesh destructor, which then finds no buffer pointers of the shared quad
        // to release.
        ForgetSharedBuffers(*this);
    }
};
} // namespace

NMesh* AddShadowItem(NEntity* entity, float size)
{
    static const NHashedString itemName = NHashedString::FromText("Shadow Mesh");
    NRenderableComponent* renderables = GetComponent<NRenderableComponent>(entity);
    NShadowComponent* shadow = GetComponent<NShadowComponent>(entity);
    // Tested before the first new, so the early return has nothing to undo.
    if (renderables == nullptr || shadow == nullptr)
        return nullptr;
    auto* quad = new ShadowQuad();
    UseSharedBuffers(*quad, SharedShape::kQuad);
    quad->mMaterial = new ShadowMaterial();
    NRenderer::GetInstance()->AddToRenderGroup(quad, FixedName<"Shadows Group">());
    renderables->AddRenderable(itemName, quad);
    quad->AddParamSource(shadow->GetParamSource());
    shadow->mPrimitiveName = FixedName<"Trace">();
    shadow->mRenderItemName = itemName;
    shadow->mSize = size;
    return quad;
}

bool IsShadowItem(const NMesh* mesh)
{
    return mesh != nullptr && mesh->IsA(ShadowQuad::StaticTypeId());
}
