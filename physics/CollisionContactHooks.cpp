#include "physics/CollisionContactHooks.h"

NCollisionContactHooks gCollisionContactHooks;
