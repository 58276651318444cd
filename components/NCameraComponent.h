#pragma once
// A camera following the entity. Short name "Camera": the name of its saved state.

#include "entity/NSerialComponent.h"

class NCamera;

class NCameraComponent : public NRTTIClass<NSerialComponent, "NCameraComponent">
{
public:
    NHashedString GetComponentName() const override;
    void Save(NDefNode& node, NArray<NString>& strings) override;

    // The view the component drives; not owned, null when there is none.
    void SetCamera(NCamera* camera) { mCamera = camera; }
    NCamera* GetCamera() const { return mCamera; }

private:
    NCamera* mCamera = nullptr;
};
