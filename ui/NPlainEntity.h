#pragma once
// An actor with a render object, a camera and a transform and no behaviour of
// its own: its components move and draw it, so its ticks do nothing. Built by
// the engine's entity creator; complete on return from its constructor.
//
// Its camera component gets the application's camera, asked of the camera
// source the application installs (the application lives above this library);
// without a source the component has no camera. Main thread only.

#include "entity/NActorEntity.h"

class NCamera;

class NPlainEntity : public NRTTIClass<NActorEntity, "NPlainEntity">
{
public:
    // Answers the application's current camera, or null.
    using CameraSourceFn = NCamera* (*)();

    NPlainEntity();

    void Tick(float dt, uint8_t mask) override;
    void LateTick(float dt, uint8_t mask) override;

    static void SetCameraSource(CameraSourceFn source);
};
