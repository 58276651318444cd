#include "ui/NPlainEntity.h"

#include "components/NCameraComponent.h"
#include "entity/ComponentAccess.h"
#include "entity/EngineComponentFactories.h"
#include "entity/NRenderableComponent.h"
#include "physics/NSpatialComponent.h"

namespace
{
NPlainEntity::CameraSourceFn sCameraSource = nullptr;
} // namespace

NPlainEntity::NPlainEntity()
{
    CreateComponent<NRenderableComponent>(this);
    NCameraComponent* camera = CreateComponent<NCameraComponent>(this);
    CreateComponent<NSpatialComponent>(this);
    camera->SetCamera(sCameraSource != nullptr ? sCameraSource() : nullptr);
}

void NPlainEntity::Tick(float /*dt*/, uint8_t /*mask*/)
{
}

void NPlainEntity::LateTick(float /*dt*/, uint8_t /*mask*/)
{
}

void NPlainEntity::SetCameraSource(CameraSourceFn source)
{
    sCameraSource = source;
}

NEntity* CreatePlainEntity()
{
    return new NPlainEntity();
}
