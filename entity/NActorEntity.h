#pragma once
// An entity that ticks: it joins tick groups 2 and 4 (the fixed step and the
// late update) at priority 0 for its whole life. Every concrete actor class
// implements Tick and LateTick. The renderer's shader-parameter part joins the
// class together with the renderer.

#include "core/NTickMgr.h"
#include "entity/NEntity.h"

class NActorEntity : public NRTTIClass<NEntity, "NActorEntity">, public NTickable
{
public:
    static constexpr uint8_t kTickGroups = 2 | 4;

    NActorEntity() : NTickable(kTickGroups) {}
};
