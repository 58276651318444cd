/*
 * Keeps one process-wide hooks pointer, null until set, without owning it.
 */
#include "entity/EntityHooks.h"

namespace
{
NEntityHooks* gHooks = nullptr;
} // namespace

void SetEntityHooks(NEntityHooks* hooks)
{
    gHooks = hooks;
}

NEntityHooks* GetEntityHooks()
{
    return gHooks;
}
