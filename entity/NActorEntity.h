#pragma once
// An entity that ticks: it joins kFixedAndLateGroups (the fixed step and the
// late update) at priority 0 for its whole life. Every concrete actor class
// implements Tick and LateTick. It is also a shader parameter source: its
// render objects attach it to answer parameters from the actor's state.

#include "core/NTickMgr.h"
#include "entity/NEntity.h"
#include "entity/NShaderParamSource.h"

class NActorEntity : public NRTTIClass<NEntity, "NActorEntity">, public NTickable, public NShaderParamSource
{
public:
    NActorEntity() : NTickable(kFixedAndLateGroups) {}

    NRTTIBase* GetOwner() override { return this; }
};
