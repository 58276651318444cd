#include "physics/PhysicsAppServices.h"

NPhysicsAppServices& GetPhysicsAppServices()
{
    static NPhysicsAppServices services;
    return services;
}

float PhysicsFixedTime()
{
    const NPhysicsAppServices& services = GetPhysicsAppServices();
    return services.fixedTime != nullptr ? services.fixedTime() : 0.0f;
}

float PhysicsInterpolationFraction()
{
    const NPhysicsAppServices& services = GetPhysicsAppServices();
    return services.interpolationFraction != nullptr ? services.interpolationFraction() : 1.0f;
}
