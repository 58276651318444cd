/*
 * Checks how vectors and rotations are read from node attributes, including what absent attributes
 * leave behind.
 */
#include "entity/NodeReading.h"

#include "tests/entity/EntityTestFixture.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
TEST(NodeReading, OnlyPresentAttributesOverwrite)
{
    // With Y alone present, ReadXYZInto turns (1, 1, 1) into (1, 2.5, 1), while ReadXYZ starts
    // from zero and gives (0, 2.5, 0).
    const NDefNode node = Node("Offset", {{"Y", "2.5"}});
    Vec3 vector(1.0f, 1.0f, 1.0f);
    ReadXYZInto(vector, node);
    EXPECT_EQ(vector, Vec3(1.0f, 2.5f, 1.0f));
    EXPECT_EQ(ReadXYZ(node), Vec3(0.0f, 2.5f, 0.0f));
    EXPECT_EQ(ReadXYZ(Node("Offset", {{"x", " -1 "}, {"Z", "3"}})), Vec3(-1.0f, 0.0f, 3.0f));
}

TEST(NodeReading, AxisAngleTakesTheFirstAxisChildAndRadians)
{
    const NDefNode node =
        Node("Rotation", {{"Angle", "3.14159265"}}, {Node("Axis", {{"Z", "2"}}), Node("Axis", {{"X", "1"}})});
    // A half turn about Z gives w = cos(pi/2) = 0 and z = sin(pi/2) = 1. The axis of length 2 must
    // be normalised for that, and x stays 0 because the second axis is ignored.
    const Quat q = ReadAxisAngle(node);
    EXPECT_NEAR(q.w, 0.0f, 1e-6f);
    EXPECT_NEAR(q.z, 1.0f, 1e-6f);
    EXPECT_NEAR(q.x, 0.0f, 1e-6f);

    // No axis and no angle: the zero axis, a zero angle.
    const Quat none = ReadAxisAngle(Node("Rotation"));
    EXPECT_NEAR(none.w, 1.0f, 1e-6f);
    EXPECT_NEAR(std::fabs(none.x) + std::fabs(none.y) + std::fabs(none.z), 0.0f, 1e-6f);
}
} // namespace
