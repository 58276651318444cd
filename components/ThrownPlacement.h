#pragma once
// Where a thrown object lands when its throw asks for a collision test: it
// starts beside the thrower (on the side the thrower's facing gives, at the
// target's height) and is swept through the collision world towards the
// spot it was spawned at; it stays there when the path is free, else it
// stops at the first contact, keeping its own z.

#include "core/NHandle.h"
#include "core/NVector.h"

class NEntity;

// Writes the thrown entity's position; nothing without a collision component
// and an active primitive on it.
void PlaceThrownObject(NEntity* thrown, Vec3 start, const Vec3& target, NHandle thrower);
