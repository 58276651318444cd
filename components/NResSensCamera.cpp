/*
 * Derives the camera's aspect from each new resolution and marks the camera dirty; 1920 by 1080
 * gives about 1.778.
 */
#include "components/NResSensCamera.h"

NResSensCamera::NResSensCamera(float fieldOfViewDegrees, float aspect, float nearZ, float farZ)
    : NCamera(fieldOfViewDegrees, aspect, nearZ, farZ)
{
}

void NResSensCamera::OnResolutionChanged(int32_t width, int32_t height)
{
    if (width <= 0 || height <= 0)
        return;
    mAspect = static_cast<float>(width) / static_cast<float>(height);
    MarkDirty();
}
