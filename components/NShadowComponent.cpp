#include "components/NShadowComponent.h"

#include "components/GameplayAppServices.h"
#include "entity/ComponentAccess.h"
#include "entity/EngineComponentFactories.h"
#include "physics/CollisionQueries.h"
#include "physics/NCollisionComponent.h"
#include "physics/NCollisionHit.h"
#include "physics/NCollisionMgr.h"
#include "physics/NSpatialComponent.h"

#include <limits>

namespace
{
constexpr float kTraceDepth = 100.0f;
constexpr float kNominalHeight = 1.125f;
constexpr uint32_t kStopAtFirstContact = 1;

// One shared list while no other shadow sweep uses it.
NArray<NCollisionHit> gShadowHits;
} // namespace

NHashedString NShadowComponent::GetComponentName() const
{
    static const NHashedString id = NHashedString::FromText("Shadow");
    return id;
}

void NShadowComponent::Save(NDefNode& /*node*/, NArray<NString>& /*strings*/)
{
}

void NShadowComponent::SetFrozen(bool frozen)
{
    if (mFrozen == 0 && frozen)
        mCachedMatrix = ComputeShadowMatrix();
    mFrozen = frozen ? 1 : 0;
}

NMatrix NShadowComponent::ComputeShadowMatrix()
{
    NEntity* entity = GetOwner();
    const NSpatialComponent* spatial = GetComponent<NSpatialComponent>(entity);
    const NCollisionComponent* collision = GetComponent<NCollisionComponent>(entity);
    NCollisionInterface* primitive = nullptr;
    if (collision != nullptr)
        primitive = mPrimitiveName == gEmptyNameId || mPrimitiveName == gNullNameId ? collision->GetActivePrimitive()
                                                                                    : collision->GetPrimitive(mPrimitiveName);
    if (primitive == nullptr || spatial == nullptr)
        return NMatrix();

    const NSpatialState& render = spatial->GetRender();
    const Vec3 start = render.mPosition;
    NArray<NCollisionHit> local;
    NArray<NCollisionHit>& hits = gShadowHits.GetCount() == 0 ? gShadowHits : local;
    NCollisionMgr* manager = NCollisionMgr::GetInstance();
    const bool free = SweepPrimitive(primitive, start, start - Vec3(0.0f, 0.0f, kTraceDepth),
                                     manager->GetPrimitiveList(), hits, kStopAtFirstContact, 0xFFFFFFFFu);
    Vec3 ground;
    NMatrix rotation;
    if (!free && hits.GetCount() > 0)
    {
        ground = hits[0].mPosition;
        const Vec3 normal = hits[0].mNormal;
        Vec3 u;
        Vec3Normalize(Vec3Cross(normal, Vec3(1.0f, 0.0f, 0.0f)), u);
        Vec3 w;
        Vec3Normalize(Vec3Cross(u, normal), w);
        rotation = NMatrix::FromAxes(w, u, normal);
        const float d = Vec3Length(ground - start);
        mScale = mSize + ((d - kNominalHeight) / kNominalHeight) * (1.1f * mSize - mSize);
        mOpacity = mSize > 0.0f ? (mSize / mScale) * (mSize / mScale) : std::numeric_limits<float>::infinity();
    }
    else
    {
        ground = start - Vec3(0.0f, 0.0f, 10000.0f);
        mScale = 0.0f;
    }
    hits.RemoveAll();
    ground.z -= manager->GetSkinMargin();
    return NMatrix::Scaling(render.mScale * mScale) * rotation * NMatrix::Translation(ground);
}

bool NShadowComponent::AnswerShaderParam(NHashedString parameter, NShaderParamAnswer& out)
{
    static const NHashedString wvpId = NHashedString::FromText("wvpMat");
    static const NHashedString opacityId = NHashedString::FromText("Opacity");
    if (parameter == wvpId)
    {
        const NMatrix world = mFrozen != 0 ? mCachedMatrix : ComputeShadowMatrix();
        out.SetMatrix(world * GameplayViewProjection());
        return true;
    }
    if (parameter == opacityId)
    {
        out.SetFloat(mOpacity);
        return true;
    }
    return false;
}

NComponent* FindOrCreateShadowComponent(NEntity* entity)
{
    return FindOrCreateComponent<NShadowComponent>(entity);
}
