/*
 * Grows branch trees outside the game and checks their shape, motion and balance, along with the
 * branch mesh, the leaf shade and the time scale that health gives. A tree is built up by
 * repeating one sequence: pick the tip, construct two children on it, balance them, then update
 * from the root so that matrices and leaves follow. Branch angles are random, so the tests that
 * build trees seed the platform generator before the first branch is constructed. Time enters
 * Update twice, as a delta that drives growth and as an absolute time that drives sway.
 */
#include "game/TreeBranch.h"

#include "core/MathUtil.h"
#include "platform/Platform.h"
#include "render/VertexUsage.h"
#include "tests/game/MeshObjectView.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace
{
constexpr float kDegree = kPi / 180.0f;

// What the world tree does for every pair: two children on the chosen tip,
// balanced, then the whole tree recomputed.
void GrowPair(TreeBranch& root, float fixedTime)
{
    // Picked before the children exist, because a branch with children is no longer a tip.
    TreeBranch* tip = root.PickGrowthTip();
    // The constructor enters the new branch in its parent's child list, so the pointer need not be
    // kept here.
    new TreeBranch(tip);
    new TreeBranch(tip);
    tip->BalancePair();
    // A zero delta recomputes the tree without growing it.
    root.Update(0.0f, fixedTime);
}

bool Finite(const NMatrix& matrix)
{
    for (float e : matrix.m)
    {
        if (!std::isfinite(e))
            return false;
    }
    return true;
}

// Lists a parent before its children, so the root comes first.
void CollectAll(TreeBranch* node, std::vector<TreeBranch*>& out)
{
    out.push_back(node);
    for (TreeBranch* child : node->GetChildren())
        CollectAll(child, out);
}

TEST(TreeBranch, BranchMeshIsACapsuleOfTenRings)
{
    // Ten rings of 17 vertices make 170; the nine bands between them have 16 quads of six indices
    // each, which makes 864.
    NM3DObject object;
    BuildBranchMesh(kBranchMeshLength, object);
    EXPECT_EQ(object.mVertexCount, 170u);
    EXPECT_EQ(object.mIndexCount, 864u);
    ASSERT_EQ(object.mStreamCount, 3u);
    EXPECT_EQ(object.mStreams[0].mUsage, kVertexUsagePosition);
    EXPECT_EQ(object.mStreams[1].mUsage, kVertexUsageNormal);
    EXPECT_EQ(object.mStreams[2].mUsage, kVertexUsageTexCoord0);
    const MeshObjectView view(object);
    // Ring 0 is the top pole of the narrow hemisphere, ring 9 the bottom pole.
    EXPECT_NEAR(view.positions[0].z, 2.75f + 0.707107f, 1e-5f);
    // Vertex 169 is the last one of ring 9, at 9 * 17 + 16.
    EXPECT_NEAR(view.positions[169].z, -3.75f, 1e-5f);
    EXPECT_EQ(view.texCoords[0], Vec2(0.0f, 1.0f));
    EXPECT_EQ(view.texCoords[169], Vec2(1.0f, 0.0f));
    for (uint32_t j = 0; j < 17; ++j)
    {
        // The trunk between rings 4 and 5 tapers from radius 0.707107 to 1
        // and shades as a cylinder.
        EXPECT_EQ(view.normals[4 * 17 + j].z, 0.0f);
        EXPECT_EQ(view.normals[5 * 17 + j].z, 0.0f);
        // Ring 4 lies above 2.75 and ring 5 below -2.75, so the trunk's ends overlap the planes
        // where the straight part would stop.
        EXPECT_GT(view.positions[4 * 17 + j].z, 2.75f);
        EXPECT_LT(view.positions[5 * 17 + j].z, -2.75f);
    }
    // Counts triangles whose winding disagrees with their vertex normals; a single one would mean
    // a face turned inside out.
    int inward = 0;
    for (size_t t = 0; t < view.indices.size(); t += 3)
    {
        const Vec3& a = view.positions[view.indices[t]];
        const Vec3 face = Vec3Cross(view.positions[view.indices[t + 1]] - a, view.positions[view.indices[t + 2]] - a);
        if (Vec3Length(face) < 1e-6f)
            continue; // the poles
        // The sum is left unnormalised because only the sign of the dot product is used.
        const Vec3 normals =
            view.normals[view.indices[t]] + view.normals[view.indices[t + 1]] + view.normals[view.indices[t + 2]];
        inward += Vec3Dot(face, normals) <= 0.0f ? 1 : 0;
    }
    EXPECT_EQ(inward, 0);
    NM3DObject::Free(object);
}

TEST(TreeBranch, PairChildrenLeanApartByARightAngle)
{
    // Many seeds are tried because the angles are random and a range check on one sample would
    // prove little.
    for (uint32_t seed = 1; seed <= 200; ++seed)
    {
        SCOPED_TRACE(seed);
        PlatformSrand(seed);
        TreeBranch root;
        // The inner fabs accepts a yaw to either side, so the magnitude must lie between 56.25 and
        // 123.75 degrees.
        EXPECT_NEAR(std::fabs(std::fabs(root.GetBaseYaw()) - kPi / 2), 0.0f, 33.75f * kDegree + 1e-5f);
        TreeBranch* c0 = new TreeBranch(&root);
        TreeBranch* c1 = new TreeBranch(&root);
        ASSERT_EQ(root.GetChildren().GetCount(), 2u);
        // With the first child between 18 and 72 degrees, the second, a right angle less, lies
        // between -72 and -18.
        EXPECT_GE(c0->GetBasePitch(), 18.0f * kDegree - 1e-6f);
        EXPECT_LE(c0->GetBasePitch(), 72.0f * kDegree + 1e-6f);
        EXPECT_EQ(c1->GetBasePitch(), c0->GetBasePitch() - 1.5707963f);
        EXPECT_EQ(c1->GetPitch(), c1->GetBasePitch());
        EXPECT_EQ(c1->GetDepth(), 1);
        // At depth 1 this is log base 5 of 2, plus 1, or about 1.431.
        EXPECT_NEAR(c1->GetLengthTarget(), std::log(2.0f) / std::log(5.0f) + 1.0f, 1e-6f);
        EXPECT_EQ(c1->GetLength(), c1->GetLengthTarget());
        EXPECT_EQ(c1->GetGrowth(), 0.0f);
        // The length factor is halfway between the cosine of the pitch and 0.707107. At -72
        // degrees the cosine is 0.309, which gives about 0.508.
        const float c = std::cos(c1->GetBasePitch());
        EXPECT_FLOAT_EQ(c1->GetLengthFactor(), c + (0.707107f - c) * 0.5f);
    }
}

TEST(TreeBranch, RootNeverSwaysAndTipsSwayByAnEighthTurn)
{
    PlatformSrand(7);
    TreeBranch root;
    // Two pairs leave five nodes, three of them tips.
    GrowPair(root, 0.0f);
    GrowPair(root, 0.0f);
    std::vector<TreeBranch*> nodes;
    CollectAll(&root, nodes);
    float lowest = 0.0f;
    float highest = 0.0f;
    for (float time = 0.0f; time < 20.0f; time += 0.05f)
    {
        root.Update(0.1f, time);
        EXPECT_EQ(root.GetYaw(), root.GetBaseYaw());
        for (TreeBranch* node : nodes)
        {
            // The bound of 22.5 degrees is checked on tips only; branches with children are passed
            // over.
            if (node->GetChildren().GetCount() > 0)
                continue;
            const float sway = node->GetYaw() - node->GetBaseYaw();
            EXPECT_LE(std::fabs(sway), kPi / 8 + 1e-5f);
            lowest = std::fmin(lowest, sway);
            highest = std::fmax(highest, sway);
        }
    }
    // The upper bound alone would also hold for a tree that never moved, so both extremes must
    // nearly be reached.
    EXPECT_LT(lowest, -0.99f * kPi / 8);
    EXPECT_GT(highest, 0.99f * kPi / 8);
}

TEST(TreeBranch, GrowthEasesTowardFullSizeAndALeafFollowsTheTop)
{
    PlatformSrand(3);
    TreeBranch root;
    TreeLeaf leaf;
    root.SetLeaf(&leaf);
    // Growth 0: no size, nothing to see.
    root.Update(0.0f, 0.0f);
    EXPECT_EQ(root.GetGrowth(), 0.0f);
    EXPECT_EQ(leaf.mWidth, 0.0f);
    EXPECT_EQ(leaf.mHeight, 0.0f);

    // Half grown after 20 ln 2 seconds of tree time.
    root.Update(20.0f * std::log(2.0f), 0.0f);
    // This fits growth of 1 - exp(-t / 20): at t = 20 ln 2 the exponential is 0.5.
    EXPECT_NEAR(root.GetGrowth(), 0.5f, 1e-5f);
    EXPECT_EQ(root.GetGrowthLength(), root.GetGrowth());
    // Moving only the absolute time must leave growth where it was.
    root.Update(0.0f, 5.0f);
    EXPECT_NEAR(root.GetGrowth(), 0.5f, 1e-5f);

    // The root stands upright: its leaf sits on the top hemisphere's centre,
    // where the children start, and is white.
    EXPECT_NEAR(leaf.mPosition.x, 0.0f, 1e-5f);
    EXPECT_NEAR(leaf.mPosition.y, 0.0f, 1e-5f);
    EXPECT_NEAR(leaf.mPosition.z, kBranchMeshLength * 0.5f, 1e-4f);
    EXPECT_NEAR(leaf.mWidth, 3.0f, 1e-4f);
    EXPECT_EQ(leaf.mHeight, leaf.mWidth);
    EXPECT_EQ(leaf.mAngle, root.GetYaw());
    EXPECT_EQ(leaf.mColor[0], 255);
    EXPECT_EQ(leaf.mColor[3], 255);
    // The child's node matrix is usable straight after construction, with no Update in between;
    // m[14] holds its height.
    TreeBranch* child = new TreeBranch(&root);
    const NMatrix node = child->GetNodeMatrix();
    EXPECT_NEAR(node.m[14], leaf.mPosition.z, 1e-4f);
}

TEST(TreeBranch, LeafShadeRunsFromDarkDownToWhiteUp)
{
    struct Case
    {
        Vec3 axis;
        int shade;
    };
    // Straight down gives 96, straight up 255 and level 208, which is not the midpoint of the two.
    // The axes slightly longer than 1 stand for rounding and must not leave the range, and a zero
    // axis counts as level.
    const Case cases[] = {
        {Vec3(0, 0, -1), 96},
        {Vec3(0, 0, 1), 255},
        {Vec3(1, 0, 0), 208},
        {Vec3(0, 0, -1.0000002f), 96},
        {Vec3(0, 0, 1.0000002f), 255},
        {Vec3(), 208},
    };
    for (const Case& c : cases)
        EXPECT_EQ(LeafShade(c.axis), c.shade) << c.axis.z;
}

TEST(TreeBranch, NextPairGrowsOnTheTipWithTheGreatestLengthProduct)
{
    PlatformSrand(11);
    TreeBranch root;
    EXPECT_EQ(root.PickGrowthTip(), &root);
    for (int pair = 0; pair < 20; ++pair)
    {
        NArray<TreeBranch*> tips;
        root.CollectTips(tips);
        // Each pair turns one tip into two, so the count rises by one a round.
        ASSERT_EQ(tips.GetCount(), static_cast<uint32_t>(pair + 1));
        float best = 0.0f;
        for (TreeBranch* tip : tips)
            best = std::fmax(best, tip->GetLengthProduct());
        // GrowPair picks again for itself, so picking must change nothing; the child count below
        // confirms that both picks agreed.
        TreeBranch* chosen = root.PickGrowthTip();
        ASSERT_NE(chosen, nullptr);
        EXPECT_TRUE(chosen->GetChildren().GetCount() == 0);
        EXPECT_EQ(chosen->GetLengthProduct(), best);
        GrowPair(root, 0.0f);
        EXPECT_EQ(chosen->GetChildren().GetCount(), 2u);
        root.Update(8.0f, float(pair));
    }
}

TEST(TreeBranch, ShorterChildThatReachesHigherFlipsThePair)
{
    // Reproduces the balance rule from the outside for many random pairs.
    auto reach = [](const TreeBranch& node) {
        // Row 2 of the matrix is the branch's own z axis, so m[10] is its upward part; m[11] adds
        // nothing while the matrix is affine.
        const NMatrix m = node.GetNodeMatrix();
        return node.GetLengthTarget() * (m.m[10] + m.m[11]);
    };
    auto outOfBalance = [&](const TreeBranch& c0, const TreeBranch& c1) {
        // For example, with factors 0.7 and 0.5 and reaches 0.9 and 1.2, the shorter second child
        // reaches higher and the pair is out of balance.
        const float r0 = reach(c0);
        const float r1 = reach(c1);
        return (c1.GetLengthFactor() < c0.GetLengthFactor() && r1 > r0) ||
               (c1.GetLengthFactor() > c0.GetLengthFactor() && r1 < r0);
    };
    int flipped = 0;
    int kept = 0;
    for (uint32_t seed = 1; seed <= 40; ++seed)
    {
        PlatformSrand(seed);
        TreeBranch root;
        root.Update(8.0f, 0.0f);
        for (int pair = 0; pair < 12; ++pair)
        {
            TreeBranch* tip = root.PickGrowthTip();
            TreeBranch* c0 = new TreeBranch(tip);
            TreeBranch* c1 = new TreeBranch(tip);
            const float pitch0 = c0->GetBasePitch();
            const float pitch1 = c1->GetBasePitch();
            // Balance and gap are measured before BalancePair, which may change the pitches they
            // depend on.
            const bool wasOut = outOfBalance(*c0, *c1);
            const float gapBefore = std::fabs(reach(*c0) - reach(*c1));
            tip->BalancePair();
            if (!wasOut)
            {
                EXPECT_EQ(c0->GetBasePitch(), pitch0);
                EXPECT_EQ(c1->GetBasePitch(), pitch1);
                ++kept;
            }
            else if (c0->GetBasePitch() == -pitch0)
            {
                // Both pitches change sign together, which keeps the right angle between the
                // children.
                EXPECT_EQ(c1->GetBasePitch(), -pitch1);
                EXPECT_EQ(c1->GetPitch(), -pitch1);
                // Kept flipped only when that did not make the pair more uneven while still out of balance.
                EXPECT_FALSE(outOfBalance(*c0, *c1) && std::fabs(reach(*c0) - reach(*c1)) > gapBefore);
                ++flipped;
            }
            else
            {
                // Flipped back: flipping made it worse.
                EXPECT_EQ(c0->GetBasePitch(), pitch0);
                EXPECT_EQ(c1->GetBasePitch(), pitch1);
            }
            root.Update(8.0f, float(pair));
        }
    }
    // Without these counts the test could pass with one of the outcomes never met.
    EXPECT_GT(flipped, 0);
    EXPECT_GT(kept, 0);
}

TEST(TreeBranch, SixtyFourPairsMakeAFiniteTree)
{
    PlatformSrand(64);
    TreeBranch* root = new TreeBranch();
    // Sized once up front, because the branches keep pointers to the elements and a reallocation
    // would leave them dangling.
    std::vector<TreeLeaf> leaves(129);
    float time = 0.0f;
    for (int pair = 0; pair < 64; ++pair)
    {
        TreeBranch* tip = root->PickGrowthTip();
        TreeBranch* c0 = new TreeBranch(tip);
        TreeBranch* c1 = new TreeBranch(tip);
        tip->BalancePair();
        // Pair 0 takes leaves 1 and 0, pair 63 takes 127 and 126.
        c0->SetLeaf(&leaves[2 * pair + 1]);
        c1->SetLeaf(&leaves[2 * pair]);
        root->Update(0.0f, time);
        time += 3.5f;
        // Time moves on after the pair is added, so even the last pair has grown when it is
        // checked.
        root->Update(3.5f, time);
    }
    std::vector<TreeBranch*> nodes;
    CollectAll(root, nodes);
    // One root and 64 pairs make 129 branches, of which 65 are tips.
    EXPECT_EQ(nodes.size(), 129u);
    NArray<TreeBranch*> tips;
    root->CollectTips(tips);
    EXPECT_EQ(tips.GetCount(), 65u);
    for (TreeBranch* node : nodes)
    {
        EXPECT_TRUE(Finite(node->GetWorldMatrix()));
        EXPECT_GT(node->GetGrowth(), 0.0f);
    }
    for (const TreeLeaf& leaf : leaves)
    {
        EXPECT_TRUE(std::isfinite(leaf.mPosition.x) && std::isfinite(leaf.mPosition.z));
        EXPECT_GE(leaf.mColor[0], 96);
    }
    delete root;
}

TEST(TreeBranch, TreeTimeRunsWithHealthAndStopsAtOne)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case
    {
        float health;
        float maxHealth;
        float scale;
    };
    // The scale is the root of (health - 1) / (maxHealth - 1), held between 0 and 1: 5.5 of 10
    // gives 4.5 / 9 = 0.5 and a scale of 0.707. A maximum of 1 or less, or NaN on either side,
    // gives 0.
    const Case cases[] = {
        {10, 10, 1.0f},  {1, 10, 0.0f},   {5.5f, 10, std::sqrt(0.5f)}, {0.5f, 10, 0.0f}, {-3, 10, 0.0f},
        {12, 10, 1.0f},  {3, 1, 0.0f},    {3, 0.5f, 0.0f},              {nan, 10, 0.0f}, {5, nan, 0.0f},
        {1.5f, 1.5f, 1.0f},
    };
    for (const Case& c : cases)
        EXPECT_FLOAT_EQ(TreeTimeScale(c.health, c.maxHealth), c.scale) << c.health << " of " << c.maxHealth;
}
}
