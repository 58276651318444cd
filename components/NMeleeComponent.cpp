/*
 * Owns a swing's render object and hit sphere and computes the matrix that places the swinging
 * shape. SetSwingItem hands over the object, with the source of its shader parameters, and puts it
 * in a render group. A request for the matrix parameter then combines the swing's progress, the
 * entity's render state and its camera. The swing state and times are only read here.
 */
#include "components/NMeleeComponent.h"

#include "components/NCamera.h"
#include "components/NCameraComponent.h"
#include "core/MathUtil.h"
#include "entity/ComponentAccess.h"
#include "entity/NRenderObject.h"
#include "physics/NCollisionSphere.h"
#include "physics/NSpatialComponent.h"
#include "render/NRenderable.h"
#include "render/NRenderer.h"

#include <cmath>
#include <numbers>

namespace
{
constexpr int32_t kPenetrate = 4;
} // namespace

NMeleeComponent::NMeleeComponent() : HitSphere(new NCollisionSphere())
{
    HitSphere->SetRadius(0.8f);
    HitSphere->SetDefaultResponse(kPenetrate);
    // Not part of the world until a game swings.
    HitSphere->SetEnabled(false);
}

NMeleeComponent::~NMeleeComponent()
{
    // The object must leave the render groups before it is deleted, or they would keep a pointer
    // to freed memory.
    if (RenderObject != nullptr)
    {
        NRenderObject::RemoveFromAllRenderGroups(RenderObject);
        delete RenderObject;
    }
    delete HitSphere;
}

void NMeleeComponent::SetSwingItem(NRenderableInterface* item, NHashedString group)
{
    // Passing the item already held must not delete it, since it is used again below. Null just
    // drops the old one.
    if (RenderObject != nullptr && RenderObject != item)
    {
        NRenderObject::RemoveFromAllRenderGroups(RenderObject);
        delete RenderObject;
    }
    RenderObject = item;
    if (item == nullptr)
        return;
    item->AddParamSource(&mParamSource);
    NRenderer::GetInstance()->AddToRenderGroup(item, group);
}

NHashedString NMeleeComponent::GetComponentName() const
{
    static const NHashedString id = NHashedString::FromText("Melee");
    return id;
}

void NMeleeComponent::Save(NDefNode& /*node*/, NArray<NString>& /*strings*/)
{
}

NMatrix NMeleeComponent::GetSwingMatrix() const
{
    float p = SwingElapsed / SwingDuration;
    // With both times 0 the division gives NaN, which counts as the start; a positive time over a
    // zero duration gives infinity, which clamps to 1.
    p = std::isnan(p) ? 0.0f : Clamp(p, 0.0f, 1.0f);
    // Maps progress to -1 .. 1, running ahead of linear time: p = 0.5 already gives about 0.19,
    // past the middle of the sweep.
    const float s = 2.0f * std::pow(p, 0.75f) - 1.0f;
    const NSpatialComponent* spatial = Cast<NSpatialComponent>(GetOwner());
    NSpatialState body = spatial != nullptr ? spatial->GetRender() : NSpatialState();
    const NMatrix rotation = body.mRotation.ToMatrix(true);
    // With row vectors the leftmost factor acts first, so the order matters: the shape is
    // stretched and moved out along x before it turns about z, then takes the body's rotation and
    // position. Outside state 2 the zero scale shrinks it to a point. The size grows from 0.35 at
    // the ends of the sweep to 1 at s = 0, and the angle runs over 0.3 pi, or 54 degrees, to
    // either side.
    return NMatrix::Scaling(body.mScale) * NMatrix::Translation(Vec3(1.0f, 0.0f, 0.0f)) *
           NMatrix::Scaling(Vec3(2.0f, 0.8f, 0.8f)) * NMatrix::UniformScaling(MeleeState == 2 ? 1.0f : 0.0f) *
           NMatrix::UniformScaling(0.35f + 0.65f * std::sqrt(1.0f - std::fabs(s))) *
           NMatrix::Translation(Vec3(1.0f, 0.0f, 0.0f)) *
           NMatrix::RotationZ(s * 2.0f * std::numbers::pi_v<float> * 0.15f).Transpose() * rotation *
           NMatrix::Translation(body.mPosition);
}

bool NMeleeComponent::AnswerShaderParam(NHashedString parameter, NShaderParamAnswer& out) const
{
    static const NHashedString wvpId = NHashedString::FromText("wvpMat");
    if (parameter != wvpId)
        return false;
    const NCameraComponent* component = GetComponent<NCameraComponent>(GetOwner());
    NCamera* camera = component != nullptr ? component->GetCamera() : nullptr;
    NMatrix viewProjection;
    if (camera != nullptr)
    {
        camera->UpdateMatrices();
        viewProjection = camera->GetViewProjection();
    }
    out.SetMatrix(GetSwingMatrix() * viewProjection);
    return true;
}
