/*
 * Grows, sways and places the nodes of a branching tree, and builds the capsule mesh they are
 * drawn with. Update runs from a node down through its children, while the matrix methods climb
 * from a node through its parents, so a node's place depends on the current values of its
 * ancestors; a parent is therefore updated before its children. A new pair hangs on the tip that
 * PickGrowthTip returns, and BalancePair has to see it before its first Update. Matrices are not
 * cached: each request works them out afresh.
 */
#include "game/TreeBranch.h"

#include "app/NAppFrame.h"
#include "core/MathUtil.h"
#include "game/NMeshPart.h"
#include "platform/Platform.h"
#include "render/NEffect.h"
#include "render/NM3DObject.h"

#include <cmath>

namespace
{
constexpr float kHalfPi = 1.5707963f;
constexpr float kSwayAmplitude = kPi / 8.0f; // at a tip; none at the root
constexpr float kGrowthRate = 0.05f;         // per second of tree time
constexpr float kLeafSize = 6.0f;            // at full growth

// Uniform in [0, 1).
float RandomUnit()
{
    return static_cast<float>(PlatformRand()) / 32768.0f;
}

// +pi/2 or -pi/2 with even odds.
float RandomSide()
{
    // The cast cuts toward zero, so the draws split in the middle: 16383 gives 0.99997, cut to 0
    // and so -pi/2, while 16384 gives 1.00003, cut to 1 and so +pi/2.
    return static_cast<int>((static_cast<float>(PlatformRand()) + 0.5f) / 32768.0f * 2.0f) != 0 ? kHalfPi
                                                                                                : -kHalfPi;
}

// Within 33.75 degrees either side of a random side.
float RandomBaseYaw()
{
    const float side = RandomSide();
    return RandomUnit() * 1.178097f - 0.589049f + side;
}

// Halfway from the pitch's cosine to that of 45 degrees.
float LengthFactorForPitch(float pitch)
{
    // The cosine is even, so a pitch and its negative give the same factor: 30 and -30 degrees
    // both give (0.866 + 0.707) / 2 = 0.787, and -60 gives 0.604.
    const float c = std::cos(pitch);
    return c + (0.707107f - c) * 0.5f;
}

// How high the node's axis points in the world, scaled by its length target.
float Reach(const TreeBranch& node)
{
    // m[8] to m[10] hold the node's z axis in the world; m[11] stays 0 through scales, rotations
    // and translations. The axis keeps the scale of the node and its ancestors, so a node whose
    // growth length is 0 has a reach of 0.
    const NMatrix matrix = node.GetNodeMatrix();
    return node.GetLengthTarget() * (matrix.m[10] + matrix.m[11]);
}

// The shorter child reaches higher.
bool OutOfBalance(const TreeBranch& c0, const TreeBranch& c1, float reach0, float reach1)
{
    return (c1.GetLengthFactor() < c0.GetLengthFactor() && reach1 > reach0) ||
           (c1.GetLengthFactor() > c0.GetLengthFactor() && reach1 < reach0);
}

// Descending length product.
int CompareTipsByLength(TreeBranch* const* first, TreeBranch* const* second, void* /*user*/)
{
    return (*second)->GetLengthProduct() <= (*first)->GetLengthProduct() ? -1 : 1;
}
}

TreeBranch::TreeBranch()
{
    mSwaySpeed = std::exp2(RandomUnit());
    mSwayPhase = RandomUnit() * kTwoPi;
    mBaseYaw = RandomBaseYaw();
    mYaw = mBaseYaw;
}

// The parent must not be null. The growth length keeps its default of 1 although growth starts at
// 0, so BalancePair can measure the new node at full size; the first Update then replaces it with
// the real value.
TreeBranch::TreeBranch(TreeBranch* parent) : mParent(parent)
{
    mDepth = parent->mDepth + 1;
    mSwaySpeed = std::exp2(RandomUnit());
    mSwayPhase = RandomUnit() * kTwoPi;
    // Deeper nodes aim for a longer branch: depth 1 gives 1.431, depth 4 gives 2.
    mLengthTarget = std::log(static_cast<float>(mDepth + 1)) / std::log(5.0f) + 1.0f;
    mLength = mLengthTarget;
    mGrowth = 0.0f;
    mBaseYaw = RandomBaseYaw();
    // This must come before the Add below, or the first child would find itself in the list and
    // read its own pitch. The first child leans 18 to 72 degrees; the second takes no random
    // pitch, so a first child at 30 puts the second at -60.
    if (parent->mChildren.GetCount() == 0)
        mBasePitch = RandomUnit() * 0.9424779f - 0.4712389f + 0.7853982f;
    else
        mBasePitch = parent->mChildren[0]->mBasePitch - kHalfPi;
    mLengthFactor = LengthFactorForPitch(mBasePitch);
    parent->mChildren.Add(this);
    mYaw = mBaseYaw;
    mPitch = mBasePitch;
}

TreeBranch::~TreeBranch()
{
    // A node does not take itself out of its parent's list, so deleting anything but the root
    // directly would leave the parent with a dangling pointer that it deletes again.
    for (TreeBranch* child : mChildren)
        delete child;
}

void TreeBranch::Update(float dt, float fixedTime)
{
    // Closes a share of the remaining gap to 1, so growth is quick at first and slows as it nears
    // full size.
    mGrowth += ExpSmoothingFactor(kGrowthRate, dt) * (1.0f - mGrowth);
    mLength = mLengthTarget;
    mGrowthLength = mGrowth * mBaseLength;

    // Tips sway fully, the root not at all.
    const float maxDepth = GetMaxDepth();
    // The maximum is taken over this node's own subtree, so a tip gets 1. A depth 1 node with a
    // deepest descendant at depth 3 gets 1/3 and sways 7.5 degrees either way instead of 22.5. A
    // lone root has a maximum of 0, hence the test before dividing.
    const float t = maxDepth > 0.0f ? (static_cast<float>(mDepth) - 1.0f + mBaseLength) / maxDepth : 0.0f;
    const float swing = Clamp01((std::sin(fixedTime * mSwaySpeed + mSwayPhase) + 1.0f) * 0.5f);
    const float low = -kSwayAmplitude * t;
    const float high = kSwayAmplitude * t;
    mYaw = mBaseYaw + low + (high - low) * swing;
    mPitch = mBasePitch;

    // The leaf needs this node's new yaw and growth length, and those of the ancestors, which are
    // already up to date here.
    if (mLeaf != nullptr)
        UpdateLeaf();
    for (TreeBranch* child : mChildren)
        child->Update(dt, fixedTime);
}

void TreeBranch::UpdateLeaf()
{
    const NMatrix world = GetWorldMatrix();
    const float* m = world.m;
    // The top hemisphere's centre (0, 0, length / 2) and the mesh's z axis, as row vectors.
    const float top = kBranchMeshLength * 0.5f;
    mLeaf->mPosition = Vec3(top * m[8] + m[12], top * m[9] + m[13], top * m[10] + m[14]);
    mLeaf->mWidth = mGrowthLength * kLeafSize;
    mLeaf->mHeight = mGrowthLength * kLeafSize;
    mLeaf->mAngle = mYaw;
    Vec3 axis;
    // The axis carries the scale of the whole chain of ancestors, and LeafShade expects a unit
    // vector.
    Vec3Normalize(Vec3(m[8], m[9], m[10]), axis);
    const uint8_t shade = LeafShade(axis);
    mLeaf->mColor[0] = shade;
    mLeaf->mColor[1] = shade;
    mLeaf->mColor[2] = shade;
    mLeaf->mColor[3] = 255;
}

NMatrix TreeBranch::GetNodeMatrix() const
{
    // Scaling comes first and the parent's matrix last, so an ancestor's scale shrinks the offset
    // along it as well as the node's size, and a subtree stays attached while its parents grow.
    NMatrix node = NMatrix::UniformScaling(mLengthFactor * mGrowthLength) * NMatrix::RotationZ(mYaw) *
                   NMatrix::RotationX(mPitch);
    if (mParent != nullptr)
    {
        node = node * NMatrix::Translation(Vec3(0.0f, 0.0f, kBranchMeshLength * mParent->mLength)) *
               mParent->GetNodeMatrix();
    }
    return node;
}

NMatrix TreeBranch::GetWorldMatrix() const
{
    // Stretched along z so the mesh's bottom point stays at z = -1 of the node
    // and its top reaches where the children start.
    const float halfLength = kBranchMeshLength * 0.5f;
    // A mesh point z above the node's origin ends at (z + 1) * stretch - 1, which leaves -1 where
    // it was. At length 1 the stretch is 1; at depth 1, with length 1.431, it is about 1.316.
    const float stretch = (kBranchMeshLength * mLength + 2.0f) / (kBranchMeshLength + 2.0f);
    return NMatrix::Translation(Vec3(0.0f, 0.0f, halfLength)) * NMatrix::Scaling(Vec3(1.0f, 1.0f, stretch)) *
           NMatrix::Translation(Vec3(0.0f, 0.0f, stretch - 1.0f)) * GetNodeMatrix();
}

bool TreeBranch::SetShaderParam(NEffectParam* parameter, NHashedString techniqueId, NShaderParamSource* origin)
{
    static const NHashedString wvpMat = NHashedString::FromText("wvpMat");
    static const NHashedString worldMat = NHashedString::FromText("worldMat");
    static const NHashedString vpMat = NHashedString::FromText("vpMat");
    const NHashedString name = parameter->mNameId;
    if (name != wvpMat && name != worldMat && name != vpMat)
        return NShaderParamSource::SetShaderParam(parameter, techniqueId, origin);
    NAppFrame* game = NAppFrame::Get();
    const NMatrix viewProjection = game != nullptr ? game->GetViewProjectionMatrix() : NMatrix();
    if (name == vpMat)
        parameter->SetMatrix(viewProjection);
    else if (name == worldMat)
        parameter->SetMatrix(GetWorldMatrix());
    else
        parameter->SetMatrix(GetWorldMatrix() * viewProjection);
    return true;
}

TreeBranch* TreeBranch::PickGrowthTip()
{
    NArray<TreeBranch*> tips;
    CollectTips(tips);
    if (tips.GetCount() > 1)
    {
        QuickSort(tips.GetItems(), tips.GetCount(), &CompareTipsByLength, nullptr);
        tips.RemoveRange(1, tips.GetCount() - 1);
    }
    return tips.GetCount() > 0 ? tips[0] : nullptr;
}

void TreeBranch::BalancePair()
{
    // Takes the last two children, so the pair has to be complete. It compares the world heights
    // the two axes reach, which needs growth lengths above 0 along the whole chain.
    const uint32_t count = mChildren.GetCount();
    if (count < 2)
        return;
    TreeBranch& c0 = *mChildren[count - 2];
    TreeBranch& c1 = *mChildren[count - 1];
    float reach0 = Reach(c0);
    float reach1 = Reach(c1);
    if (!OutOfBalance(c0, c1, reach0, reach1))
        return;
    const float gapBefore = std::fabs(reach0 - reach1);
    c0.FlipPitch();
    c1.FlipPitch();
    reach0 = Reach(c0);
    reach1 = Reach(c1);
    // Flipping twice restores the first pose, so the flip is undone only if the pair is still out
    // of balance and its gap has widened.
    if (OutOfBalance(c0, c1, reach0, reach1) && std::fabs(reach0 - reach1) > gapBefore)
    {
        c0.FlipPitch();
        c1.FlipPitch();
    }
}

void TreeBranch::FlipPitch()
{
    // Negating both pitches of a pair keeps them 90 degrees apart: 30 and -60 become -30 and 60.
    mBasePitch = -mBasePitch;
    mPitch = mBasePitch;
    mLengthFactor = LengthFactorForPitch(mBasePitch);
}

void TreeBranch::CollectTips(NArray<TreeBranch*>& tips)
{
    if (mChildren.GetCount() == 0)
    {
        tips.Add(this);
        return;
    }
    for (TreeBranch* child : mChildren)
        child->CollectTips(tips);
}

float TreeBranch::GetMaxDepth() const
{
    float deepest = static_cast<float>(mDepth) - 1.0f + mBaseLength;
    for (const TreeBranch* child : mChildren)
    {
        const float depth = child->GetMaxDepth();
        if (depth > deepest)
            deepest = depth;
    }
    return deepest;
}

float TreeBranch::GetLengthProduct() const
{
    // Growth is left out, so tips compete on their final proportions and a half-grown one can win.
    // A node with factor 0.787 under the root and a child of factor 0.707 give 0.556 for the
    // child.
    float product = 1.0f;
    for (const TreeBranch* node = this; node != nullptr; node = node->mParent)
        product *= node->mLengthFactor * node->mBaseLength;
    return product;
}

void BuildBranchMesh(float length, NM3DObject& out)
{
    constexpr uint32_t kRings = 10;
    constexpr uint32_t kRingVertices = 17;
    constexpr float kTopRadius = 0.707107f;
    const float halfLength = length * 0.5f;
    NMeshPart part;
    for (uint32_t i = 0; i < kRings; ++i)
    {
        // Rings are 20 degrees apart, so ring 4 lies at 80 and ring 5 at 100; the quads between
        // them, from radius 0.707 to radius 1, form the trunk. The first and last rings collapse
        // onto the poles.
        const float theta = static_cast<float>(i) / static_cast<float>(kRings - 1) * kPi;
        const bool top = i < kRings / 2;
        const float radius = top ? kTopRadius : 1.0f;
        const float centreZ = top ? halfLength : -halfLength;
        // The two rings that bound the tapering trunk shade as a cylinder.
        const bool trunkEdge = i == kRings / 2 - 1 || i == kRings / 2;
        // The 17th vertex repeats the first one's position with u = 1 instead of 0, so the texture
        // closes around the trunk without running backwards.
        for (uint32_t j = 0; j < kRingVertices; ++j)
        {
            const float phi = static_cast<float>(j) / static_cast<float>(kRingVertices - 1) * kTwoPi;
            const Vec3 direction(std::cos(phi) * std::sin(theta), std::sin(phi) * std::sin(theta), std::cos(theta));
            NMeshVertex vertex;
            vertex.mPosition =
                Vec3(direction.x * radius, direction.y * radius, centreZ + radius * direction.z);
            vertex.mNormal = trunkEdge ? Vec3(direction.x, direction.y, 0.0f) : direction;
            vertex.mTexCoord = Vec2(static_cast<float>(j) / static_cast<float>(kRingVertices - 1),
                                    1.0f - static_cast<float>(i) / static_cast<float>(kRings - 1));
            part.AddVertex(vertex);
        }
    }
    for (uint32_t i = 0; i + 1 < kRings; ++i)
    {
        for (uint32_t j = 0; j + 1 < kRingVertices; ++j)
        {
            // With a = 0 and b = 17, the quad becomes triangles 0, 17, 18 and 0, 18, 1. Nine bands
            // of 16 quads make 288 triangles.
            const uint32_t a = kRingVertices * i + j;
            const uint32_t b = a + kRingVertices;
            part.AddTriangle(a, b, b + 1);
            part.AddTriangle(a, b + 1, a + 1);
        }
    }
    part.BuildObject(out, false);
}

float TreeTimeScale(float health, float maxHealth)
{
    // Written as a negated test so that a maximum that is NaN also returns 0, and the division
    // below never sees a divisor of 0.
    if (!(maxHealth > 1.0f))
        return 0.0f;
    // Health 4.5 of 8 gives sqrt(3.5 / 7) = 0.707, so the square root keeps time running faster
    // than the plain ratio would.
    return std::sqrt(Clamp01((health - 1.0f) / (maxHealth - 1.0f)));
}

uint8_t LeafShade(const Vec3& axis)
{
    // A level axis, z = 0, gives 0.707 * 159 + 96 = 208.4, cut to 208.
    const float brightness = std::sqrt(Clamp01((axis.z + 1.0f) * 0.5f));
    return static_cast<uint8_t>(static_cast<int>(brightness * 159.0f + 96.0f));
}
