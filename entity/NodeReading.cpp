/*
 * Reads vectors and rotations from the attributes of definition nodes. ReadAxisAngle relies on
 * ReadXYZ, which relies on ReadXYZInto, so the rule for missing attributes lives in one place.
 */
#include "entity/NodeReading.h"

namespace
{
struct AxisNames
{
    NHashedString x = NHashedString::FromText("X");
    NHashedString y = NHashedString::FromText("Y");
    NHashedString z = NHashedString::FromText("Z");
};

const AxisNames& Names()
{
    // Built on the first call, so the names are hashed once and not again for each node.
    static const AxisNames names;
    return names;
}
} // namespace

Vec3 ReadXYZ(const NDefNode& node)
{
    Vec3 vector;
    ReadXYZInto(vector, node);
    return vector;
}

void ReadXYZInto(Vec3& vector, const NDefNode& node)
{
    const AxisNames& names = Names();
    if (node.HasAttribute(names.x))
        vector.x = node.GetAttribute(names.x).ToFloat();
    if (node.HasAttribute(names.y))
        vector.y = node.GetAttribute(names.y).ToFloat();
    if (node.HasAttribute(names.z))
        vector.z = node.GetAttribute(names.z).ToFloat();
}

Quat ReadAxisAngle(const NDefNode& node)
{
    static const NHashedString axisId = NHashedString::FromText("Axis");
    static const NHashedString angleId = NHashedString::FromText("Angle");
    const Vec3 axis = ReadXYZ(node.FindChild(0, axisId));
    // The axis goes on as read; nothing here normalizes it.
    return Quat::FromAxisAngle(axis, node.GetAttribute(angleId).ToFloat());
}
