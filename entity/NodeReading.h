#pragma once
// Readers shared by the Load operations of components that take vectors and
// rotations from definition blocks (collision, spatial, animation). Values are
// read with NString::ToFloat; angles are taken as written, in radians.

#include "core/NQuat.h"
#include "core/NVector.h"
#include "data/NDefNode.h"

// ("X", "Y", "Z"); 0 for a missing attribute.
Vec3 ReadXYZ(const NDefNode& node);
// Only the attributes present overwrite the vector's components.
void ReadXYZInto(Vec3& vector, const NDefNode& node);
// The first "Axis" child read with ReadXYZ and the "Angle" attribute.
Quat ReadAxisAngle(const NDefNode& node);
