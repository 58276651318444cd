#pragma once
// Gives an entity the view-projection its sprites are drawn with: the game's
// camera, or with "Adaptable" a screen-pixel orthographic projection (pixel
// (0, 0) at the top-left corner), offset by the camera shake scaled by the
// accessibility setting "ScreenShake". Its late tick of the fixed steps
// advances the shared camera shake. Short name "Camera" (alias "Cam"); saves
// nothing.

#include "core/NMatrix.h"
#include "core/NTickMgr.h"
#include "entity/NSerialComponent.h"

class NCamera;

class NCameraComponent : public NRTTIClass<NSerialComponent, "NCameraComponent">, public NTickable
{
public:
    NCameraComponent();

    void Load(const NDefNode& block, NArray<NString>& strings, bool fromSave) override;
    NHashedString GetComponentName() const override;
    void Save(NDefNode& node, NArray<NString>& strings) override;

    void Tick(float /*dt*/, uint8_t /*mask*/) override {}
    void LateTick(float dt, uint8_t mask) override;

    // The identity without a camera.
    NMatrix GetViewProjection() const;

    // The view the component drives; not owned, null when there is none.
    void SetCamera(NCamera* camera) { mCamera = camera; }
    NCamera* GetCamera() const { return mCamera; }
    bool IsAdaptable() const { return mAdaptable; }
    void SetAdaptable(bool adaptable) { mAdaptable = adaptable; }

private:
    NCamera* mCamera = nullptr;
    bool mAdaptable = false;
};
