/*
 * Keeps one shared hook pointer, null until set; the caller keeps ownership.
 */
#include "physics/CollisionContactHooks.h"

namespace
{
NCollisionContactHooks* gHooks = nullptr;
} // namespace

NCollisionContactHooks* GetCollisionContactHooks()
{
    return gHooks;
}

void SetCollisionContactHooks(NCollisionContactHooks* hooks)
{
    gHooks = hooks;
}
