#include "physics/PhysicsAppServices.h"

namespace
{
NPhysicsAppServices* gServices = nullptr;
} // namespace

NPhysicsAppServices* GetPhysicsAppServices()
{
    return gServices;
}

void SetPhysicsAppServices(NPhysicsAppServices* services)
{
    gServices = services;
}

float PhysicsFixedTime()
{
    return gServices != nullptr ? gServices->FixedTime() : 0.0f;
}

float PhysicsInterpolationFraction()
{
    return gServices != nullptr ? gServices->InterpolationFraction() : 1.0f;
}
