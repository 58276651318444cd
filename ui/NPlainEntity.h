#pragma once
// An actor with a render object, a camera and a transform and no behaviour of
// its own: its components move and draw it. Its camera component gets the
// application's camera; the entity answers its renderables' "wvpMat" (its
// world matrix times the view-projection of the camera the application draws
// the technique with) and "worldMat". Built by the engine's entity creator;
// complete on return from its constructor. Main thread only.

#include "entity/NActorEntity.h"

class NPlainEntity : public NRTTIClass<NActorEntity, "NPlainEntity">
{
public:
    NPlainEntity();
    // Releases its render objects first.
    ~NPlainEntity() override;

    void Tick(float dt, uint8_t mask) override;
    // Moves the entity once per fixed step (kFixedStepGroup).
    void LateTick(float dt, uint8_t mask) override;

    bool SetShaderParam(NEffectParam* parameter, NHashedString techniqueId, NShaderParamSource* origin) override;
};

NEntity* CreatePlainEntity();
