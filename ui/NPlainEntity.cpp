#include "ui/NPlainEntity.h"

#include "app/NBaseGame.h"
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
    NBaseGame* app = NBaseGame::GetInstance();
    camera->SetCamera(app ? app->GetCamera() : nullptr);
}

NPlainEntity::~NPlainEntity()
{
    if (NRenderableComponent* renderables = GetComponent<NRenderableComponent>(this))
        renderables->ReleaseRenderables();
}

void NPlainEntity::Tick(float /*dt*/, uint8_t /*mask*/)
{
}

void NPlainEntity::LateTick(float dt, uint8_t mask)
{
    if ((mask & kFixedStepGroup) == 0)
        return;
    if (NSpatialComponent* spatial = GetComponent<NSpatialComponent>(this))
        spatial->UpdateMotion(dt);
}

bool NPlainEntity::SetShaderParam(NEffectParam* parameter, NHashedString techniqueId, NShaderParamSource* origin)
{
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
    NMatrix viewProjection;
    NBaseGame* app = NBaseGame::GetInstance();
    NCamera* camera = app ? app->GetRenderCamera(techniqueId) : nullptr;
    if (camera && app->GetServices().cameras)
        app->GetServices().cameras->ViewProjection(camera, viewProjection);
    parameter->SetMatrix(world * viewProjection);
    return true;
}

NEntity* CreatePlainEntity()
{
    return new NPlainEntity();
}
