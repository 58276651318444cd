/*
 * Keeps one shared shake record and brings it up to the given game time in fixed steps, each
 * decaying the amount and drawing a new direction.
 */
#include "components/NCameraShake.h"

#include "core/MathUtil.h"
#include "platform/Platform.h"

#include <numbers>

// Constant-initialised with the reset values, so it holds them before any
// other static initialiser could read it.
NCameraShake gCameraShake;

void ResetCameraShake()
{
    gCameraShake = NCameraShake();
}

void AdvanceCameraShake(float fixedTime)
{
    NCameraShake& shake = gCameraShake;
    while (shake.mLastSampleTime + shake.mStep < fixedTime)
    {
        const float dt = fixedTime - shake.mLastSampleTime;
        shake.mLastSampleTime += shake.mStep;
        shake.mAmount += ExpSmoothingFactor(shake.mDecayRate, dt) * (0.0f - shake.mAmount);
        if (shake.mAmount < 0.5f)
            shake.mAmount = 0.0f;
        // A draw of 8192 is a quarter turn, so x is about 0 and y about 1 before scaling; the sine
        // shifted by a quarter turn serves as cosine.
        const float angle = static_cast<float>(PlatformRand()) / 32768.0f * 2.0f * std::numbers::pi_v<float>;
        shake.mDirectionX = TableSin(angle + std::numbers::pi_v<float> / 2.0f) * shake.mScaleX;
        shake.mDirectionY = TableSin(angle) * shake.mScaleY;
        shake.mDirectionZ *= shake.mScaleZ;
    }
}
