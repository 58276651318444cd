/*
 * Turns a noise sample into two angles and puts their rotation between the camera's view and
 * projection matrices.
 */
#include "game/CameraShake.h"

#include "components/NCamera.h"
#include "core/MathUtil.h"

namespace
{
constexpr float kShakeDegrees = 4.0f;
} // namespace

// A sample of length 0.5 gives 4 * 0.25 = 1 degree, one of length 1 gives 4 degrees.
Vec2 ShakeAnglesForSample(const Vec2& sample)
{
    const float length = Vec2Length(sample);
    // The angle grows with the square of the noise, so small noise stays still.
    const float k = std::pow(length, 2.0f);
    Vec2 n;
    Vec2Normalize(sample, n);
    return Vec2(kShakeDegrees * k * n.x * kDegToRad, kShakeDegrees * k * n.y * kDegToRad);
}

NMatrix ShakeRotation(const Vec2& angles, float amount)
{
    return NMatrix::RotationY(angles.x * amount) * NMatrix::RotationX(angles.y * amount);
}

NMatrix ShakenViewProjection(NCamera& camera, const Vec2& angles, float amount)
{
    camera.UpdateMatrices();
    return (camera.GetView() * ShakeRotation(angles, amount)) * camera.GetProjection();
}
