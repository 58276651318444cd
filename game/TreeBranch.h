#pragma once
// The world tree's branches. A node is one branch: a trunk or a limb that
// starts at the end of its parent, grows from nothing toward full size, sways
// about its yaw and carries a leaf at its end. The world tree owns the root
// (deleting it deletes the tree), adds two children to the tip with the
// greatest length product for every pair it grows, balances the pair, and
// steps the whole tree once per fixed step. Every branch is drawn with one
// shared mesh (BuildBranchMesh) placed by its world matrix, which the branch
// answers as the parameter source of its render instance; other parameters
// go to the sources attached to it (the world tree).
//
// Matrices act on row vectors: A x B applies A first. Random values come from
// the engine's shared generator (PlatformRand), so nodes are made on the main
// thread, which is the only one that touches the tree.

#include "core/NArray.h"
#include "core/NMatrix.h"
#include "core/NVector.h"
#include "entity/NShaderParamSource.h"

#include <cstdint>

struct NM3DObject;

// The length of the branch mesh along z between its two hemisphere centres;
// a child starts this far up its parent's frame.
inline constexpr float kBranchMeshLength = 5.5f;

// What a branch shows of its leaf, rewritten by every update.
struct TreeLeaf
{
    Vec3 mPosition;                          // the centre of the branch's top hemisphere
    float mAngle = 0.0f;                     // radians: the branch's yaw
    float mWidth = 0.0f;                     // 0 while the branch has not grown
    float mHeight = 0.0f;
    uint8_t mColor[4] = {255, 255, 255, 255}; // R, G, B, A: darker the more the branch points down
};

class TreeBranch : public NShaderParamSource
{
public:
    // The root: depth 0, upright, full length.
    TreeBranch();
    // A child of parent, appended to its children; the second child of a
    // pair leans 90 degrees from the first.
    explicit TreeBranch(TreeBranch* parent);
    // Deletes the children.
    ~TreeBranch() override;

    TreeBranch(const TreeBranch&) = delete;
    TreeBranch& operator=(const TreeBranch&) = delete;

    // One step of growth and sway for this node and, recursively, its
    // children. dt is tree time in seconds (0 recomputes without growing);
    // fixedTime, the game's fixed-step clock, sets the sway phase.
    void Update(float dt, float fixedTime);

    // The node's frame in the world.
    NMatrix GetNodeMatrix() const;
    // Where the branch mesh of this node is drawn.
    NMatrix GetWorldMatrix() const;

    // The tip that receives the next pair (called on the root): the one with
    // the greatest length product; among equals, the one the sort leaves first.
    TreeBranch* PickGrowthTip();
    // Called on a node right after its two children were made: when the
    // shorter child reaches higher, both lean the other way, unless that makes
    // the pair more uneven still.
    void BalancePair();

    // ---- Parameter source of the branch's render instance ----
    NRTTIBase* GetOwner() override { return nullptr; }
    // "wvpMat" (world x the game's view-projection), "worldMat" and "vpMat",
    // recomputed on every request; other names go to the attached sources.
    bool SetShaderParam(NEffectParam* parameter, NHashedString techniqueId, NShaderParamSource* origin) override;

    // Every node without children, depth first in child order.
    void CollectTips(NArray<TreeBranch*>& tips);
    // The largest (depth - 1 + base length) over this node and its descendants.
    float GetMaxDepth() const;
    // Product of length factor x base length over this node and its ancestors.
    float GetLengthProduct() const;

    TreeBranch* GetParent() const { return mParent; }
    const NArray<TreeBranch*>& GetChildren() const { return mChildren; }
    int32_t GetDepth() const { return mDepth; }
    float GetBaseLength() const { return mBaseLength; }
    float GetBaseYaw() const { return mBaseYaw; }
    float GetBasePitch() const { return mBasePitch; }
    float GetGrowthLength() const { return mGrowthLength; }
    float GetYaw() const { return mYaw; }
    float GetPitch() const { return mPitch; }
    float GetLengthFactor() const { return mLengthFactor; }
    float GetLengthTarget() const { return mLengthTarget; }
    float GetLength() const { return mLength; }
    float GetGrowth() const { return mGrowth; }
    // Assigned once, right after the node is made; the root has none.
    void SetLeaf(TreeLeaf* leaf) { mLeaf = leaf; }
    TreeLeaf* GetLeaf() const { return mLeaf; }

private:
    // Leans the other way: pitch negated, length factor recomputed.
    void FlipPitch();
    void UpdateLeaf();

    TreeBranch* mParent = nullptr;     // none for the root
    NArray<TreeBranch*> mChildren;     // owned, in order of creation
    int32_t mDepth = 0;                // 0 for the root
    float mBaseLength = 1.0f;
    float mBaseYaw = 0.0f;             // radians, about z
    float mBasePitch = 0.0f;           // radians, about x
    float mGrowthLength = 1.0f;        // growth x base length
    float mYaw = 0.0f;                 // base yaw plus sway
    float mPitch = 0.0f;               // the base pitch
    float mLengthFactor = 1.0f;
    float mLengthTarget = 1.0f;        // log(depth + 1) / log(5) + 1
    float mLength = 1.0f;              // the length target, copied by every update
    float mGrowth = 0.0f;              // 0..1, eased toward 1
    float mSwaySpeed = 1.0f;           // 1..2
    float mSwayPhase = 0.0f;           // radians, 0..2 pi
    TreeLeaf* mLeaf = nullptr;         // not owned
};

// The shared branch mesh in memory: a capsule along z of 10 rings of 17
// vertices (170) and 864 indices, a top hemisphere of radius 0.707107 centred
// at +length / 2 over a bottom one of radius 1 at -length / 2, with the
// streams POSITION, NORMAL and TEXCOORD 0. The record owns its blocks.
void BuildBranchMesh(float length, NM3DObject& out);

// How fast tree time runs at health h of maxHealth: sqrt((h - 1) / (max - 1)),
// the ratio kept within 0..1, so the tree slows as its health falls and stops
// at 1. A maximum of 1 or less, or a health that is no number, stops it too.
float TreeTimeScale(float health, float maxHealth);

// The grey of a leaf on a branch whose axis points along the unit vector
// axis: 96 straight down, 255 straight up.
uint8_t LeafShade(const Vec3& axis);
