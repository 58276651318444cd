#pragma once
// The entity lifecycle as the application framework reaches it. Main thread only.

#include "core/NHashedString.h"

class NEntity;

class NEntityLifecycleServices
{
public:
    virtual bool IsDead(NEntity* entity) = 0; // its delete component is marked dead
    virtual void ReleaseLinks(NEntity* entity) = 0;
    virtual void Delete(NEntity* entity) = 0;
    virtual void MarkDead(NEntity* entity) = 0; // deferred deletion
    virtual void SetVisible(NEntity* entity, bool visible) = 0;
    virtual bool IsA(NEntity* entity, NHashedString classId) = 0;

protected:
    ~NEntityLifecycleServices() = default;
};
