#pragma once
// A camera that keeps the screen's shape: it joins the application's
// resolution listeners when it is made and leaves them when it is deleted,
// and after every change of the chosen resolution it takes the new width /
// height as its aspect and rebuilds its projection at the next request. The
// engine's default camera is one (NBaseGame::CreateCamera). Main thread only.

#include "app/NResSensListener.h"
#include "components/NCamera.h"

class NResSensCamera : public NCamera, public NResSensListener
{
public:
    // Perspective: fieldOfView in degrees.
    NResSensCamera(float fieldOfViewDegrees, float aspect, float nearZ, float farZ);

    // A size without area (no display known yet) keeps the aspect.
    void OnResolutionChanged(int32_t width, int32_t height) override;
};
