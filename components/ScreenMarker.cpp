/*
 * Places a marker by projecting the point when it is in front of the camera, and by angles about
 * the camera's up axis otherwise. Two limit angles, one for each side of the screen, are worked
 * out first; the off-screen cases blend towards or between them, so the marker slides along the
 * margin edge instead of jumping as the point passes behind.
 */
#include "components/ScreenMarker.h"

#include "components/NCamera.h"
#include "components/VectorTurns.h"
#include "core/MathUtil.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr float kMarkerHalfPi = 1.5707964f;
constexpr float kMarkerPi = 3.1415927f;
constexpr float kMarkerTwoPi = 6.2831855f;

// The spot on the margin rectangle's edge in the angle's direction.
NScreenMarker OnEdge(float angle, float marginX, float marginY, int32_t state)
{
    const float x = -std::sin(angle);
    const float y = std::cos(angle);
    // Dividing by the larger ratio puts the spot on the nearer edge: margins 0.9 and 0.8 with an
    // angle of pi/4 give (-0.8, 0.8), on the top edge.
    const float k = std::max(std::fabs(x) / marginX, std::fabs(y) / marginY);
    return NScreenMarker{x / k, y / k, angle, state};
}
} // namespace

NScreenMarker PlaceScreenMarker(const Vec3& point, NCamera& camera, float marginX, float marginY)
{
    camera.UpdateMatrices();
    const Vec3 u = camera.GetBasisUp();
    const Vec3 d = point - camera.mPosition;
    const Vec3& forward = camera.mForward;
    const Vec3 r = Normalized(Vec3Cross(camera.mLeft, u));
    const Vec3 s = Normalized(Vec3Cross(u, forward));

    const Vec3 m = Normalized(d - Vec3Project(u, d));
    const float theta = std::acos(Clamp(Vec3Dot(m, r), 0.0f, 1.0f));
    const bool leftSide = Vec3Dot(m, s) >= 0.0f;
    // The two turns add up to half a circle, so d1 and d2 point to opposite sides: theta of 30
    // degrees on the left gives turns of 60 and -120.
    const float a1 = leftSide ? kMarkerHalfPi - theta : kMarkerHalfPi + theta;
    const float a2 = leftSide ? kMarkerHalfPi + theta : kMarkerHalfPi - theta;
    const Vec3 d1 = TurnedAbout(d, u, a1);
    const Vec3 d2 = TurnedAbout(d, u, -a2);
    const Vec3 e1 = d1 - Vec3Project(r, d1);
    const Vec3 e2 = d2 - Vec3Project(r, d2);
    const float alpha1 = std::atan2(Vec3Dot(s, e1), Vec3Dot(u, e1));
    float alpha2 = std::atan2(Vec3Dot(s, e2), Vec3Dot(u, e2));

    const float v = camera.mOrthographic ? camera.mFieldOfView : camera.mFieldOfView * 180.0f / kMarkerPi;
    const float vRadians = v * kMarkerPi / 180.0f;
    const float hfov = 2.0f * std::atan(std::tan(vRadians / 2.0f) * camera.mAspect);
    const float tx = std::tan(hfov / 2.0f) * marginX;
    const float ty = std::tan(vRadians / 2.0f) * marginY;
    // Cosine of the angle between the view direction and a corner of the margin rectangle.
    const float cmax = std::cos(std::atan(std::sqrt(tx * tx + ty * ty)));
    const Vec3 n = Normalized(d);
    const float c = Vec3Dot(n, forward);
    // 0 up to that corner angle, 1 at right angles to the view: cmax 0.8 and c 0.4 give 0.5.
    const float t = Clamp((c - cmax) / (0.0f - cmax), 0.0f, 1.0f);

    if (Vec3Dot(d, forward) > 0.0f)
    {
        const Vec3 screen = camera.ProjectToScreen(point);
        if (std::fabs(screen.x) < marginX && std::fabs(screen.y) < marginY)
            return NScreenMarker{screen.x, screen.y, 0.0f, kMarkerOnScreen};
        const float psi = std::atan2(-screen.x, screen.y);
        const float alpha = psi >= 0.0f ? alpha1 : alpha2;
        return OnEdge(psi + t * (alpha - psi), marginX, marginY, kMarkerOffScreenInFront);
    }
    const float g = Vec3Dot(n, s);
    // Lifting alpha2 above alpha1 sends the blend through the bottom of the screen: pi/2 and -pi/2
    // become pi/2 and 3pi/2, and g of 0.5 (w 0.25) gives 3pi/4, down and to the left.
    while (alpha2 < alpha1)
        alpha2 += kMarkerTwoPi;
    const float w = Clamp((1.0f - g) / 2.0f, 0.0f, 1.0f);
    NScreenMarker marker = OnEdge(alpha1 + w * (alpha2 - alpha1), marginX, marginY, kMarkerBehindCamera);
    while (marker.angle < -kMarkerPi)
        marker.angle += kMarkerTwoPi;
    while (marker.angle > kMarkerPi)
        marker.angle -= kMarkerTwoPi;
    return marker;
}
