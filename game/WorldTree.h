#pragma once
// The world tree, the game's boss: an entity in the middle of the table that
// starts as a seed capsule and grows a tree of branches (TreeBranch.h), one
// pair at a time, paying one point of its health for each pair. Tree time
// runs slower as the health falls and stops at health 1, so pocketed fruit,
// which heal it, keep it growing. When 64 pairs have grown the game is won.
// A battery floating at the top of the trunk shows the health, a boss bar at
// the bottom of the screen the growth; a light beam stands over the table's
// centre and the tree casts a blob shadow.
//
// Spawned from "WorldTree.ndd" at the start of every game, whose definition
// gives it Spatial, Health, Shadow, Renderable and Volatile components (and
// the GUID by which the fruit find it). The tree owns its branches, the shared
// branch mesh with its material and, through its renderable component, the
// seed capsule, beam, battery, shadow, branch instances and leaf particles.
// Main thread only.

#include "core/NArray.h"
#include "core/NString.h"
#include "entity/NActorEntity.h"
#include "game/TreeBranch.h"

#include <cstdint>

class BatteryMaterial;
class BranchMaterial;
class NMesh;
class NParticleEmitter;
class NShadowComponent;
class NShaderParamSource;

inline constexpr int32_t kTreePairsToWin = 64;
inline constexpr int32_t kTreeLeafCount = 128;     // one per branch but the trunk
inline constexpr uint32_t kWorldTreeGuid = 0x80000003u; // the entity pocketed fruit heal

// Seconds of tree time between the pair after branchCount instances (the
// trunk included) and the next: 8 x 0.9675^pairs grown.
float TreeGrowthPeriod(int32_t branchCount);

// The texture the battery shows at the health, or null for a value between
// the listed ones; blink is the on half of a third of a second.
const NKeptName* BatteryTexture(float health, bool blink);

// The share of the boss bar that is filled: one sixty-fourth per pair grown,
// the current pair's share filling as its countdown runs, all of it once
// complete.
float BossBarFraction(bool complete, int32_t branchCount, float countdown, float growthPeriod);

class WorldTree : public NRTTIClass<NActorEntity, "WorldTree">
{
public:
    static constexpr float kFirstGrowthPeriod = 8.0f; // seconds of tree time
    static constexpr float kFallLimit = -25.0f;
    static constexpr float kOriginScale = 1.125f;     // the seed capsule's radius

    WorldTree();
    // Deletes the branches, the render objects and the branch mesh.
    ~WorldTree() override;

    // Hooks, render objects, the trunk and the leaves.
    void OnSpawned() override;
    // Group 2: growth, the next pair, victory, the shadow.
    void Tick(float dt, uint8_t mask) override;
    // Group 4: the boss bar.
    void LateTick(float dt, uint8_t mask) override;
    // The tree's matrices, the battery's texture and the seed's fade; other
    // names go to the attached sources.
    bool SetShaderParam(NEffectParam* parameter, NHashedString techniqueId, NShaderParamSource* origin) override;

    // Grows one pair on the tip with the greatest length product.
    void AddBranchPair();

    // The battery shows this health now (the game clock decides the blink).
    const NKeptName* GetBatteryTexture() const;
    float GetBossBarFraction() const;
    // The scale of tree time at the current health: 1 at full health, 0 at 1.
    float GetTreeTimeScale() const;

    TreeBranch* GetRoot() const { return mRoot; }
    float GetGrowthPeriod() const { return mGrowthPeriod; }
    float GetCountdown() const { return mCountdown; }
    int32_t GetBranchCount() const { return mBranchCount; }
    int32_t GetPairCount() const { return mBranchCount > 0 ? (mBranchCount - 1) / 2 : 0; }
    bool IsComplete() const { return mComplete; }
    NParticleEmitter* GetLeafEmitter() const { return mLeafEmitter; }
    NMesh* GetBranchMesh() const { return mBranchMesh; }

    // The boss bar's texts are read once per run; tests read them again.
    static void ForgetBossBarTexts();

private:
    // The leaves as the last update left them, into the leaf particles.
    void CopyLeaves();
    void UpdateTree(float dt);
    void AddBranchInstance(TreeBranch* branch);
    void DrawBossBar();

    TreeBranch* mRoot = nullptr;                 // owned; none until spawned
    NMesh* mBranchMesh = nullptr;                // owned; shared by every branch instance
    BranchMaterial* mBranchMaterial = nullptr;   // owned
    float mGrowthPeriod = kFirstGrowthPeriod;    // seconds of tree time between two pairs
    float mCountdown = kFirstGrowthPeriod;       // seconds of tree time to the next pair
    int32_t mBranchCount = 0;                    // branch instances made, the trunk included
    bool mComplete = false;                      // the 64th pair has grown and its period ran out
    NParticleEmitter* mLeafEmitter = nullptr;    // owned by the renderable component
    NMesh* mBeamMesh = nullptr;                  // owned by the renderable component
    NMesh* mCapsuleMesh = nullptr;
    NMesh* mBatteryMesh = nullptr;
    BatteryMaterial* mBatteryMaterial = nullptr; // the battery mesh's
    NArray<TreeLeaf> mLeaves;                    // kTreeLeafCount, fixed: branches point into it
    NArray<NHashedString> mBranchIds;            // "__BRANCH__<n>" for every branch that may grow
};

// Enters the tree's class in the game's entity table.
void RegisterWorldTreeClass();
