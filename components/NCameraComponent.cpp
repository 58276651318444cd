/*
 * Supplies the matrix an entity's sprites are drawn with and drives the shared camera shake. Load
 * takes the game's camera, LateTick advances the shake, and GetViewProjection chooses between the
 * pixel projection, the shaken view and the camera's own matrix.
 */
#include "components/NCameraComponent.h"

#include "app/EngineSettings.h"
#include "components/BlockReading.h"
#include "components/GameplayAppServices.h"
#include "components/NCamera.h"
#include "components/NCameraShake.h"
#include "entity/ComponentAccess.h"
#include "physics/PhysicsAppServices.h"

NCameraComponent::NCameraComponent() : NTickable(kFixedAndLateGroups)
{
}

void NCameraComponent::Load(const NDefNode& block, NArray<NString>& strings, bool fromSave)
{
    NSerialComponent::Load(block, strings, fromSave);
    mCamera = GameplayCamera();
    ReadBlockBool(block, FixedName<"Adaptable">(), mAdaptable);
}

NHashedString NCameraComponent::GetComponentName() const
{
    static const NHashedString id = NHashedString::FromText("Camera");
    return id;
}

void NCameraComponent::Save(NDefNode& /*node*/, NArray<NString>& /*strings*/)
{
}

void NCameraComponent::LateTick(float /*dt*/, uint8_t mask)
{
    // The component ticks in two groups, and only the fixed step counts. Passing the absolute time
    // lets several cameras call this in one step: the first catches up, the others find nothing
    // due.
    if ((mask & kFixedStepGroup) != 0)
        AdvanceCameraShake(PhysicsFixedTime());
}

NMatrix NCameraComponent::GetViewProjection() const
{
    if (mCamera == nullptr)
        return NMatrix();
    if (mAdaptable)
    {
        float width = 0.0f;
        float height = 0.0f;
        NGameplayAppServices* services = GetGameplayAppServices();
        // Before the device has a size there are no pixels to map onto.
        if (services == nullptr || !services->ScaledOutputSize(width, height) || width <= 0.0f || height <= 0.0f)
            return NMatrix();
        // At 800 by 600, x runs from -1 at pixel 0 to 1 at 800, and y from 1 at the top to -1 at
        // 600.
        NMatrix result;
        result.m[0] = 2.0f / width;
        result.m[5] = -2.0f / height;
        result.m[10] = 1.0f / (mCamera->mFar - mCamera->mNear);
        result.m[11] = 0.0f;
        result.m[12] = -1.0f;
        result.m[13] = 1.0f;
        result.m[14] = 0.5f;
        result.m[15] = 1.0f;
        if (GameplayUsesDirect3DConventions())
        {
            // Pixel (0, 0) is a pixel centre; depth starts half a unit in.
            result.m[12] -= 1.0f / width;
            result.m[13] += 1.0f / height;
            result.m[14] -= 1.0f / (2.0f * (mCamera->mFar - mCamera->mNear));
        }
        return result;
    }
    mCamera->UpdateMatrices();
    const NCameraShake& shake = gCameraShake;
    if (shake.mAmount >= 0.5f)
    {
        // The offset goes between view and projection, so it runs along the camera's axes, not the
        // world's. Direction x 1, amount 4 and setting 0.5 give -2; a setting of 0 stops the
        // shake.
        const float s = EngineSettings::kScreenShake.Get();
        const Vec3 offset(-shake.mDirectionX * shake.mAmount * s, shake.mDirectionY * shake.mAmount * s,
                          -shake.mDirectionZ * shake.mAmount * s);
        return mCamera->GetView() * NMatrix::Translation(offset) * mCamera->GetProjection();
    }
    return mCamera->GetViewProjection();
}
