/*
 * Assembles an entity from three components and leaves the work to them. The constructor creates
 * them, LateTick advances the spatial one, and SetShaderParam turns its world matrix into values
 * for effects. Components are looked up at the time of use, and a missing one is tolerated.
 */
#include "ui/NPlainEntity.h"

#include "app/NAppFrame.h"
#include "app/NAppServices.h"
#include "components/NCameraComponent.h"
#include "entity/ComponentAccess.h"
#include "entity/NRenderableComponent.h"
#include "physics/NSpatialComponent.h"
#include "render/NEffect.h"

NPlainEntity::NPlainEntity()
{
    CreateComponent<NRenderableComponent>(this);
    NCameraComponent* camera = CreateComponent<NCameraComponent>(this);
    CreateComponent<NSpatialComponent>(this);
    NAppFrame* app = NAppFrame::Get();
    camera->SetCamera(app ? app->GetCamera() : nullptr);
}

NPlainEntity::~NPlainEntity()
{
    // Done in the destructor body, which runs before the base class's destructor, while the
    // component can still be looked up.
    if (NRenderableComponent* renderables = GetComponent<NRenderableComponent>(this))
        renderables->ReleaseRenderables();
}

void NPlainEntity::Tick(float /*dt*/, uint8_t /*mask*/)
{
}

void NPlainEntity::LateTick(float dt, uint8_t mask)
{
    // Passes without the fixed-step bit leave here, so their dt is not added to the motion.
    if ((mask & kFixedStepGroup) == 0)
        return;
    if (NSpatialComponent* spatial = GetComponent<NSpatialComponent>(this))
        spatial->UpdateMotion(dt);
}

bool NPlainEntity::SetShaderParam(NEffectParam* parameter, NHashedString techniqueId, NShaderParamSource* origin)
{
    // The names are hashed once, on the first call, and compared by id from then on.
    static const NHashedString kWorldViewProjection = NHashedString::FromText("wvpMat");
    static const NHashedString kWorld = NHashedString::FromText("worldMat");
    if (parameter->mNameId != kWorldViewProjection && parameter->mNameId != kWorld)
        return NActorEntity::SetShaderParam(parameter, techniqueId, origin);
    const NSpatialComponent* spatial = GetComponent<NSpatialComponent>(this);
    const NMatrix world = spatial ? spatial->GetWorldMatrix() : NMatrix();
    if (parameter->mNameId == kWorld)
    {
        parameter->SetMatrix(world);
        return true;
    }
    // Keeps its default-constructed value when the frame, the camera or the camera service is
    // missing; the parameter is still set and reported as answered.
    NMatrix viewProjection;
    const NAppFrame* frame = NAppFrame::Get();
    NCamera* camera = frame ? frame->GetRenderCamera(techniqueId) : nullptr;
    NAppServices* services = camera ? NAppServices::Get() : nullptr;
    if (services && services->cameras)
        services->cameras->ViewProjection(camera, viewProjection);
    parameter->SetMatrix(world * viewProjection);
    return true;
}

NEntity* CreatePlainEntity()
{
    return new NPlainEntity();
}
