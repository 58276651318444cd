/*
 * Forwards two readings to the installed services object, with 0 seconds and fraction 1 while
 * there is none.
 */
#include "physics/PhysicsAppServices.h"

float PhysicsFixedTime()
{
    NPhysicsAppServices* services = GetPhysicsAppServices();
    return services != nullptr ? services->FixedTime() : 0.0f;
}

float PhysicsInterpolationFraction()
{
    NPhysicsAppServices* services = GetPhysicsAppServices();
    return services != nullptr ? services->InterpolationFraction() : 1.0f;
}
