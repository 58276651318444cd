#include "entity/EntityHooks.h"

namespace
{
NEntityHooks gHooks;
}

void SetEntityHooks(const NEntityHooks& hooks)
{
    gHooks = hooks;
}

const NEntityHooks& GetEntityHooks()
{
    return gHooks;
}
