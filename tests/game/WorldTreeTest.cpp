// The world tree on the fixed-step clock: the growth schedule and the victory
// it brings, the health it pays and the stop at 1, the battery's textures,
// the boss bar, the parameters its render objects read, and a tree whose
// health would carry NaN into its matrices.

#include "game/WorldTree.h"

#include "components/NAllegianceComponent.h"
#include "components/NCamera.h"
#include "components/NHealthComponent.h"
#include "components/NShadowComponent.h"
#include "entity/ComponentAccess.h"
#include "entity/NRenderableComponent.h"
#include "game/GameCallbackComponents.h"
#include "entity/EntitySpawn.h"
#include "game/GameFlow.h"
#include "game/IdleComponent.h"
#include "physics/NSpatialComponent.h"
#include "platform/Platform.h"
#include "render/NEffect.h"
#include "render/NMaterial.h"
#include "render/NParticleEmitter.h"
#include "render/NRenderGroup.h"
#include "render/NRenderer.h"
#include "render/NShaderMgr.h"
#include "render/NTexture.h"
#include "data/NStreamMgr.h"
#include "tests/game/BrackwinAppFixture.h"
#include "tests/render/FakeRenderBackend.h"
#include "tests/render/NullWindow.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace
{
constexpr float kStep = 1.0f / 64.0f; // exact in binary, so step counts are exact
// Passed as the second argument of each Tick here.
constexpr uint8_t kFixedStep = 2;

// A parameter that keeps what it is given.
class RecordedParam : public NEffectParam
{
public:
    // The declared type is a single float whichever setter is called, so one recorder class serves
    // floats, vectors, matrices and textures alike.
    explicit RecordedParam(const char* name) : NEffectParam(nullptr, Id(name), kParamTypeFloat, 1, nullptr) {}
    void SetFloat(float value) override { mFloat = value; }
    void SetVector(float x, float y, float z, float w) override { mVector = Vec4(x, y, z, w); }
    void SetMatrix(const NMatrix& matrix) override
    {
        mMatrix = matrix;
        mMatrixSet = true;
    }
    void SetTexture(NHashedString textureId) override { mTexture = textureId; }

    // Starts at a value the tests never expect, so a parameter that was not written cannot pass
    // for a written one.
    float mFloat = -1.0f;
    Vec4 mVector{-1.0f, -1.0f, -1.0f, -1.0f};
    NMatrix mMatrix;
    bool mMatrixSet = false;
    NHashedString mTexture = gNullNameId;
};

// The point p as a row vector through the matrix.
Vec3 Apply(const NMatrix& m, const Vec3& p)
{
    // Translation sits in m[12] to m[14] and there is no divide by w, so this suits affine
    // matrices, not projections.
    return Vec3(p.x * m.m[0] + p.y * m.m[4] + p.z * m.m[8] + m.m[12], p.x * m.m[1] + p.y * m.m[5] + p.z * m.m[9] + m.m[13],
                p.x * m.m[2] + p.y * m.m[6] + p.z * m.m[10] + m.m[14]);
}

bool IsFinite(const NMatrix& matrix)
{
    for (float value : matrix.m)
    {
        if (!std::isfinite(value))
            return false;
    }
    return true;
}

// Sets up what a world tree needs around it: the game package, a renderer on a fake backend, the
// render groups and an environmental world entity. Spawn then puts a tree together by hand, so a
// test can choose its health without reading a definition.
class WorldTreeTest : public BrackwinAppTest
{
protected:
    WorldTreeTest()
    {
        mApp->SetWindowSize(1920, 1080);
        NStreamMgr::GetInstance()->AddPackageSource((std::string(VELK_PACKAGE_DIR) + "/Brackwin.npk").c_str());
        mRenderer = NRenderer::GetInstance();
        mRenderer->SetBackend(&mBackend);
        EXPECT_TRUE(mRenderer->Init(&mWindow, 1920, 1080));
        // The groups are made here because the spawned objects are looked for in them by name.
        for (const char* group : {"Capsules Group", "Beam Group", "Toys Group", "Shadows Group", "Tree Group"})
            mRenderer->FindOrAddRenderGroup(Id(group));
        mWorld = new NEntity();
        CreateComponent<NAllegianceComponent>(mWorld)->MyAllegiance = NAllegianceComponent::kEnvironmental;
        mApp->SetWorld(mWorld);
        // Fixes the tree's random shape, so that each test sees the same one on every run.
        PlatformSrand(11);
    }

    ~WorldTreeTest() override
    {
        // The tree goes first, while the world, the renderer and its groups still exist. It may be
        // null here, when a test has handed its tree to the game.
        delete mTree;
        // The app lets go of the world before it is deleted, so it is not left holding a dangling
        // pointer.
        mApp->SetWorld(nullptr);
        delete mWorld;
        NShaderMgr::DestroyInstance();
        NTextureMgr::DestroyInstance();
        // The fake backend and the window are members, destroyed after this body, so they outlive
        // the renderer that uses them.
        NRenderer::DestroyInstance();
    }

    // A tree with the components its definition gives it, spawned.
    WorldTree* Spawn(float maxHealth, float health)
    {
        // Replaces mTree without deleting the old one, so a test that spawns twice must delete the
        // first tree itself.
        mTree = new WorldTree();
        CreateComponent<NSpatialComponent>(mTree);
        CreateComponent<NRenderableComponent>(mTree);
        CreateComponent<NShadowComponent>(mTree);
        CreateComponent<VolatileComponent>(mTree);
        mHealth = CreateComponent<NHealthComponent>(mTree);
        mHealth->MaxHealth = maxHealth;
        mHealth->Health = health;
        CreateComponent<NAllegianceComponent>(mTree)->MyAllegiance = NAllegianceComponent::kEnemy;
        // Runs last, once the components and the health values are in place.
        mTree->OnSpawned();
        return mTree;
    }

    NRenderObject* Find(const char* name) const
    {
        // A null name stands for the seed's own object, which is registered under the null id.
        return GetComponent<NRenderableComponent>(mTree)->FindRenderable(name ? Id(name) : gNullNameId);
    }

    static NRenderableInterface* AsRenderable(NRenderObject* object)
    {
        // The group's list holds interface pointers, so the object is converted before it is
        // compared.
        return static_cast<NRenderableInterface*>(object);
    }

    bool InGroup(const char* group, NRenderObject* object) const
    {
        const NRenderGroup* found = mRenderer->FindRenderGroup(Id(group));
        // A group that does not exist counts as not containing the object.
        return found && found->GetRenderables().Contains(AsRenderable(object));
    }

    FakeRenderBackend mBackend;
    NullWindow mWindow;
    NRenderer* mRenderer = nullptr;
    NEntity* mWorld = nullptr;
    // Owned by the fixture until a test gives the tree away and sets this to null.
    WorldTree* mTree = nullptr;
    // Points into the tree, so it is good only as long as that tree lives.
    NHealthComponent* mHealth = nullptr;
};

TEST_F(WorldTreeTest, SpawnBuildsTheSeedBeamBatteryShadowTrunkAndLeaves)
{
    Spawn(8.0f, 8.0f);
    // The row without a name is the seed capsule; the last row is the trunk, branch 0.
    const struct
    {
        const char* mName;
        const char* mMaterial;
        const char* mGroup;
    } kObjects[] = {
        {nullptr, "CapsuleMaterial", "Capsules Group"}, {"Beam Mesh", "BeamMaterial", "Beam Group"},
        {"Battery Mesh", "BatteryMaterial", "Toys Group"}, {"Shadow Mesh", "ShadowMaterial", "Shadows Group"},
        {"Leaf Particles", "LeafMaterial", "Tree Group"},   {"__BRANCH__0", "BranchMaterial", "Tree Group"},
    };
    for (const auto& object : kObjects)
    {
        SCOPED_TRACE(object.mName ? object.mName : "NULL");
        NRenderObject* found = Find(object.mName);
        ASSERT_NE(found, nullptr);
        ASSERT_NE(AsRenderable(found)->GetMaterial(), nullptr);
        EXPECT_EQ(AsRenderable(found)->GetMaterial()->GetTypeId(), Id(object.mMaterial));
        EXPECT_TRUE(InGroup(object.mGroup, found));
    }
    EXPECT_EQ(Find("__BRANCH__1"), nullptr) << "only the trunk before the first pair";
    EXPECT_EQ(mTree->GetBranchCount(), 1);
    // All 128 leaves, two for each of the 64 pairs, exist from the start with zero size and become
    // visible as their branches grow.
    EXPECT_EQ(mTree->GetLeafEmitter()->mParticles.GetCount(), 128u);
    EXPECT_EQ(mTree->GetLeafEmitter()->mParticles[0].mHalfWidth, 0.0f);
    EXPECT_EQ(mTree->GetBranchMesh()->mInstanceCount, 1u);

    NShadowComponent* shadow = GetComponent<NShadowComponent>(mTree);
    // The shadow component refers to its primitive and its render object by name, so these must
    // match the names used at spawn.
    EXPECT_EQ(shadow->mPrimitiveName, Id("Trace"));
    EXPECT_EQ(shadow->mRenderItemName, Id("Shadow Mesh"));
    EXPECT_FLOAT_EQ(shadow->mSize, 0.1f);
    EXPECT_TRUE(AsRenderable(Find("Shadow Mesh"))->HasParamSource(shadow->GetParamSource()));

    // The seed rests at 1.125 once the tree steps; the trunk has not grown.
    mTree->Tick(kStep, kFixedStep);
    EXPECT_FLOAT_EQ(GetComponent<NSpatialComponent>(mTree)->GetCurrent().mPosition.z, 1.125f);
    RecordedParam alpha("Alpha");
    EXPECT_TRUE(mTree->SetShaderParam(&alpha, gNullNameId, nullptr));
    EXPECT_NEAR(alpha.mFloat, 1.0f, 1e-3f);
    // One step takes 1/64 second off a countdown of 8, or 1/512 of a period, and a period is 1/64
    // of the bar: about 0.00003.
    EXPECT_FLOAT_EQ(mTree->GetBossBarFraction(), 0.0f + (kStep / 8.0f) / 64.0f);
    // A blast does nothing to it.
    EXPECT_FALSE(GetComponent<VolatileComponent>(mTree)->GetCallbacks().InvokeUntilResult(mTree, mWorld));
}

TEST_F(WorldTreeTest, PairsGrowOnTheirScheduleAndTheSixtyFourthBringsVictory)
{
    Spawn(8.0f, 8.0f);
    std::vector<double> pairTimes;
    double victory = -1.0;
    // 230 seconds of steps, a little more than the roughly 224.5 the tree needs to finish.
    const int steps = 230 * 64;
    for (int step = 1; step <= steps; ++step)
    {
        // Refilled before each tick, which cancels the cost of the pairs and holds the tree's time
        // at full speed.
        mHealth->Health = mHealth->MaxHealth; // full health kept all the time
        const int32_t before = mTree->GetPairCount();
        mTree->Tick(kStep, kFixedStep);
        // Records one time per step however far the count rose, so the size check below also shows
        // that no step grew two pairs.
        if (mTree->GetPairCount() > before)
            pairTimes.push_back(step * static_cast<double>(kStep));
        // The negative start value makes this keep only the first step in the victory state.
        if (victory < 0.0 && mApp->GetEndState() == kGameVictory)
            victory = step * static_cast<double>(kStep);
    }
    ASSERT_EQ(pairTimes.size(), 64u);
    EXPECT_EQ(mTree->GetBranchCount(), 129);
    // Can be compared exactly because the step is a power of two and 8 seconds is 512 whole steps.
    EXPECT_DOUBLE_EQ(pairTimes[0], 8.0);
    // Pair k + 1 comes 8 x 0.9675^(k - 1) after pair k.
    for (size_t k = 1; k < pairTimes.size(); ++k)
        EXPECT_NEAR(pairTimes[k] - pairTimes[k - 1], 8.0 * std::pow(0.9675, static_cast<double>(k - 1)), kStep) << k;
    EXPECT_NEAR(pairTimes[63] - pairTimes[62], 1.03, 0.02);
    // The first 8 seconds plus 63 shrinking gaps: 8 + 8 * (1 - 0.9675^63) / 0.0325 is about
    // 223.45.
    EXPECT_NEAR(pairTimes[63], 223.45, 0.05);
    // One more period, then victory with the three-second countdown.
    EXPECT_TRUE(mTree->IsComplete());
    EXPECT_NEAR(victory, 224.4, 0.1);
    // The wait after the last pair follows the same shrinking schedule: 8 * 0.9675^63 is just
    // under one second.
    EXPECT_NEAR(victory - pairTimes[63], 8.0 * std::pow(0.9675, 63.0), kStep);
    EXPECT_FLOAT_EQ(mTree->GetBossBarFraction(), 1.0f);
    // Branch names count from 0, so 129 branches end at number 128.
    EXPECT_EQ(Find("__BRANCH__128") != nullptr, true);
    EXPECT_EQ(Find("__BRANCH__129"), nullptr) << "nothing grows once complete";
    // Every leaf is in use and has grown.
    for (const NParticle& leaf : mTree->GetLeafEmitter()->mParticles)
        EXPECT_GT(leaf.mHalfWidth, 0.0f);

    // The game slows to a stop and asks for the game-end menu with the victory.
    static int sOpened = 0;
    // Static because the lambda captures nothing and can reach only variables with static storage.
    static bool sVictory = false;
    GetGameMenuAccess() = NGameMenuAccess{[](bool won) {
                                              ++sOpened;
                                              sVictory = won;
                                              return true;
                                          },
                                          nullptr};
    mApp->GetClock().mEngineDelta = 0.5f;
    // Eight frames of half a second make four seconds, enough to run through the three-second
    // countdown.
    for (int frame = 0; frame < 8; ++frame)
        mApp->UpdateEndOfGame();
    // The access is global, so it is reset before later tests can call into this lambda.
    GetGameMenuAccess() = NGameMenuAccess();
    EXPECT_GE(sOpened, 1);
    EXPECT_TRUE(sVictory);
}

TEST_F(WorldTreeTest, EveryPairCostsAPointAndTheTreeStopsAtOne)
{
    Spawn(8.0f, 3.0f);
    // At 3 of 8 time runs at sqrt(2 / 7), about 0.53, so the first pair takes some 15 seconds. At
    // 2 of 8 it runs at sqrt(1 / 7), about 0.38, and the second takes some 21 more. Both fit
    // within 60.
    for (int step = 0; step < 60 * 64; ++step)
        mTree->Tick(kStep, kFixedStep);
    // 3 -> 2 -> 1, then no tree time passes.
    EXPECT_EQ(mTree->GetPairCount(), 2);
    EXPECT_FLOAT_EQ(mHealth->Health, 1.0f);
    // Kept for an exact comparison: at a health of 1 the time scale is zero, so neither value may
    // move at all.
    const float growth = mTree->GetRoot()->GetGrowth();
    const float countdown = mTree->GetCountdown();
    for (int step = 0; step < 30 * 64; ++step)
        mTree->Tick(kStep, kFixedStep);
    EXPECT_EQ(mTree->GetPairCount(), 2);
    EXPECT_EQ(mTree->GetRoot()->GetGrowth(), growth);
    EXPECT_EQ(mTree->GetCountdown(), countdown);
    EXPECT_EQ(mApp->GetEndState(), kGamePlaying);
}

TEST_F(WorldTreeTest, AGameAlreadyLostIsNotTurnedIntoAVictory)
{
    Spawn(8.0f, 8.0f);
    // The loss is entered before the first tick, so the tree completes in a game that has already
    // ended.
    mApp->EnterEndState(kGameOver);
    for (int step = 0; step < 230 * 64; ++step)
    {
        mHealth->Health = mHealth->MaxHealth;
        mTree->Tick(kStep, kFixedStep);
    }
    // Completion is still reached; only the change of end state must not happen.
    EXPECT_TRUE(mTree->IsComplete());
    EXPECT_EQ(mApp->GetEndState(), kGameOver);
}

TEST_F(WorldTreeTest, AHealthThatWouldGiveNaNStopsTheTreeInstead)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // Maximum 1 or less, a health below 1, a fraction of a point: the ratio
    // under the root would be negative or divided by zero.
    const struct
    {
        // The maximum comes first, then the health, then the expected scale. For 1.5 of 8 that is
        // sqrt(0.5 / 7), about 0.267.
        float mMax, mHealth, mScale;
    } kCases[] = {
        {1.0f, 1.0f, 0.0f}, {0.5f, 0.25f, 0.0f}, {1.0f, 0.5f, 0.0f}, {8.0f, 0.5f, 0.0f},
        {8.0f, 1.5f, std::sqrt(0.5f / 7.0f)}, {8.0f, 12.0f, 1.0f}, {8.0f, nan, 0.0f}, {nan, 4.0f, 0.0f},
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(testing::Message() << c.mHealth << " of " << c.mMax);
        // Spawn overwrites the pointer, so the tree of the previous case is deleted here; in the
        // first round it is null.
        delete mTree;
        Spawn(c.mMax, c.mHealth);
        // Written again after spawning, so the ticks start from exactly these values whatever
        // OnSpawned did with them.
        mHealth->MaxHealth = c.mMax; // as a definition or a save may leave them
        mHealth->Health = c.mHealth;
        EXPECT_NEAR(mTree->GetTreeTimeScale(), c.mScale, 1e-6f);
        for (int step = 0; step < 64; ++step)
            mTree->Tick(kStep, kFixedStep);
        // A NaN that once got into growth would carry on into the matrices, the position and the
        // shadow's size, so each is checked after a second of ticks.
        EXPECT_TRUE(std::isfinite(mTree->GetRoot()->GetGrowth()));
        EXPECT_TRUE(IsFinite(mTree->GetRoot()->GetWorldMatrix()));
        EXPECT_TRUE(std::isfinite(GetComponent<NSpatialComponent>(mTree)->GetCurrent().mPosition.z));
        EXPECT_TRUE(std::isfinite(GetComponent<NShadowComponent>(mTree)->mSize));
    }
}

TEST(WorldTreeBattery, TheBatteryShowsTheHealthAndBlinksOnOddPoints)
{
    // One texture level stands for two points. The on phase rounds up and the off phase rounds
    // down: 5 points give levels 3 and 2, while an even 4 gives level 2 in both and does not
    // blink. Values below 0 or above 8 show the nearest end. A fraction such as 2.5 has no texture
    // at all.
    const struct
    {
        float mHealth;
        const char* mOn;
        const char* mOff;
    } kRows[] = {
        {-1.0f, "Battery Texture 0", "Battery Texture 0"},
        {0.0f, "Battery Texture 0", "Battery Texture 0"},
        {1.0f, "Battery Texture 1 Red", "Battery Texture 0"},
        {2.0f, "Battery Texture 1 Red", "Battery Texture 1 Red"},
        {3.0f, "Battery Texture 2", "Battery Texture 1"},
        {4.0f, "Battery Texture 2", "Battery Texture 2"},
        {5.0f, "Battery Texture 3", "Battery Texture 2"},
        {6.0f, "Battery Texture 3", "Battery Texture 3"},
        {7.0f, "Battery Texture 4", "Battery Texture 3"},
        {8.0f, "Battery Texture 4", "Battery Texture 4"},
        {9.0f, "Battery Texture 4", "Battery Texture 4"},
        {2.5f, nullptr, nullptr},
    };
    for (const auto& row : kRows)
    {
        SCOPED_TRACE(row.mHealth);
        // A null result is a valid answer and means that no texture belongs to this health.
        const NKeptName* on = BatteryTexture(row.mHealth, true);
        const NKeptName* off = BatteryTexture(row.mHealth, false);
        EXPECT_STREQ(on ? on->GetText() : "none", row.mOn ? row.mOn : "none");
        EXPECT_STREQ(off ? off->GetText() : "none", row.mOff ? row.mOff : "none");
    }
}

TEST_F(WorldTreeTest, AStarvedBatteryBlinksRedThreeTimesASecond)
{
    // At 1 of 8 the tree's own time stands still, yet the battery must go on blinking.
    Spawn(8.0f, 1.0f);
    RecordedParam texture("BatteryTexture");
    std::vector<bool> red;
    for (int i = 0; i < 24; ++i)
    {
        // Sets the clock directly, with no Tick, since the blink follows game time. Samples fall
        // in the middle of each 1/24 second, away from the slot edges, where rounding could decide
        // the phase.
        mApp->GetClock().mGameTime = static_cast<float>(i) / 24.0f + 1.0f / 48.0f;
        EXPECT_TRUE(mTree->SetShaderParam(&texture, gNullNameId, nullptr));
        red.push_back(texture.mTexture == Id("Battery Texture 1 Red"));
        if (!red.back())
        {
            EXPECT_EQ(texture.mTexture, Id("Battery Texture 0"));
        }
    }
    int changes = 0;
    for (size_t i = 1; i < red.size(); ++i)
        changes += red[i] != red[i - 1];
    // Starting red and changing six times, the second also ends in red.
    EXPECT_EQ(changes, 6) << "on and off three times in a second";
    EXPECT_TRUE(red[0]);
}

TEST(WorldTreeBossBar, TheBarFillsASixtyFourthPerPair)
{
    // The pairs grown are (branches - 1) / 2, and the part of the current period already run is
    // added to them. With 127 branches and 0.5 of 1.0 left that is 63 + 0.5, over 64. A complete
    // tree shows a full bar whatever its countdown says.
    const struct
    {
        bool mComplete;
        int32_t mBranches;
        float mCountdown, mPeriod, mFraction;
    } kRows[] = {
        {false, 1, 8.0f, 8.0f, 0.0f},
        {false, 1, 4.0f, 8.0f, 0.5f / 64.0f},
        {false, 3, 7.74f, 7.74f, 1.0f / 64.0f},
        {false, 127, 0.5f, 1.0f, 63.5f / 64.0f},
        {true, 129, 0.9f, 0.96f, 1.0f},
    };
    for (const auto& row : kRows)
        EXPECT_NEAR(BossBarFraction(row.mComplete, row.mBranches, row.mCountdown, row.mPeriod), row.mFraction, 1e-6f)
            << row.mBranches;
    // The argument is a branch count, not a pair count: the exponent is (branches - 1) / 2, so 3
    // branches give 8 * 0.9675 = 7.74 seconds.
    EXPECT_FLOAT_EQ(TreeGrowthPeriod(1), 8.0f);
    EXPECT_FLOAT_EQ(TreeGrowthPeriod(3), 8.0f * 0.9675f);
    EXPECT_NEAR(TreeGrowthPeriod(127), 8.0f * std::pow(0.9675f, 63.0f), 1e-5f);
}

TEST_F(WorldTreeTest, TheBatteryFacesTheCameraAndTheRestRidesTheTree)
{
    NCamera camera(60.0f, 16.0f / 9.0f, 1.0f, 2000.0f);
    camera.mPosition = Vec3(-40.0f, 0.0f, 20.0f);
    // Needed after the position is set by hand; the axes and the view projection are read further
    // down.
    camera.UpdateMatrices();
    struct CameraSlot : NBaseGame
    {
        // Naming the member through a derived class gets at a field that the test cannot reach
        // directly. The result is a pointer to a member of the base, so it can be applied to the
        // app although that is not a CameraSlot.
        static void Set(NBaseGame& game, NCamera* camera) { game.*(&CameraSlot::mCamera) = camera; }
    };
    CameraSlot::Set(*mApp, &camera);
    Spawn(8.0f, 8.0f);
    NSpatialComponent* spatial = GetComponent<NSpatialComponent>(mTree);
    spatial->GetCurrent().mPosition = Vec3(0.0f, 0.0f, 3.0f);
    spatial->SnapToCurrent();
    // Passed as the last argument, this tells the tree which of its objects is asking; the battery
    // gets other matrices than the rest.
    auto* battery = static_cast<NShaderParamSource*>(AsRenderable(Find("Battery Mesh")));

    RecordedParam world("worldMat");
    ASSERT_TRUE(mTree->SetShaderParam(&world, gNullNameId, battery));
    // The battery's world matrix stays at the default, because its whole placement goes into
    // wvpMat.
    EXPECT_EQ(world.mMatrix, NMatrix());
    RecordedParam wvp("wvpMat");
    ASSERT_TRUE(mTree->SetShaderParam(&wvp, gNullNameId, battery));
    // The quad stands across the view at the tree's place, 0.795495 from corner to centre on each axis.
    const NMatrix vp = mApp->GetViewProjectionMatrix();
    // Points are row vectors, so the factors apply from left to right: scale, turn the quad's x to
    // up and its y to left, turn into the camera's axes, then move to the tree. The corner (1, 1)
    // ends up 0.795495 * sqrt(2) = 1.125 from the centre, equal to the seed's scale.
    const NMatrix expectedWorld = NMatrix::UniformScaling(0.795495f) *
                                  NMatrix::FromAxes(Vec3(0, 0, 1), Vec3(0, 1, 0), Vec3(-1, 0, 0)) *
                                  NMatrix::FromAxes(camera.mForward, camera.mLeft, camera.mUp) *
                                  NMatrix::Translation(Vec3(0.0f, 0.0f, 3.0f));
    const Vec3 corner = Apply(expectedWorld, Vec3(1.0f, 1.0f, 0.0f));
    // An offset at right angles to the view direction shows that the quad faces the camera
    // squarely.
    EXPECT_NEAR(Vec3Dot(corner - Vec3(0.0f, 0.0f, 3.0f), camera.mForward), 0.0f, 1e-4f);
    const NMatrix expected = expectedWorld * vp;
    for (int i = 0; i < 16; ++i)
        EXPECT_NEAR(wvp.mMatrix.m[i], expected.m[i], 1e-4f) << i;

    // Any other object: scaled by 1.125 at the tree's place.
    RecordedParam seed("worldMat");
    ASSERT_TRUE(mTree->SetShaderParam(&seed, gNullNameId, nullptr));
    // Subtracting the transformed origin removes the translation and leaves only the scale.
    EXPECT_NEAR(Apply(seed.mMatrix, Vec3(1.0f, 0.0f, 0.0f)).x - Apply(seed.mMatrix, Vec3()).x, 1.125f, 1e-5f);
    EXPECT_NEAR(Apply(seed.mMatrix, Vec3()).z, 3.0f, 1e-5f);
    RecordedParam color("CapsuleColor");
    ASSERT_TRUE(mTree->SetShaderParam(&color, gNullNameId, nullptr));
    EXPECT_EQ(color.mVector, Vec4(0.0f, 0.0f, 0.0f, 0.0f));

    // A branch answers its own matrices and hands the rest to the tree.
    RecordedParam branchWorld("worldMat");
    // Asked through the branch and not the tree, since each branch has a world matrix of its own.
    ASSERT_TRUE(mTree->GetRoot()->BindShaderParam(&branchWorld, gNullNameId, nullptr));
    EXPECT_EQ(branchWorld.mMatrix, mTree->GetRoot()->GetWorldMatrix());
    RecordedParam branchTexture("BatteryTexture");
    EXPECT_TRUE(mTree->GetRoot()->BindShaderParam(&branchTexture, gNullNameId, nullptr));
    // The branch does not know this parameter itself, so the answer comes from the tree: at 8 of 8
    // the battery shows level 4.
    EXPECT_EQ(branchTexture.mTexture, Id("Battery Texture 4"));
    // The camera is a local variable, so the app must drop it before the test body ends and the
    // fixture tears down.
    CameraSlot::Set(*mApp, nullptr);
}
} // namespace

namespace
{
// The tree as the game spawns it, from its definition in the game package.
TEST_F(WorldTreeTest, TheDefinitionGivesATreeThatFruitFindAndTheWorldCanHurt)
{
    mApp->preinit();
    // A second game in the same app would reveal anything the first one left behind, such as
    // lowered health or a stale guid.
    for (int game = 0; game < 2; ++game)
    {
        SCOPED_TRACE(game);
        NEntity* spawned = SpawnGameEntity(FixedName<"WorldTree.ndd">(), Id("WorldTree"));
        // Gives null when the definition builds some other class, which the next check reports.
        mTree = dynamic_cast<WorldTree*>(spawned);
        ASSERT_NE(mTree, nullptr);
        EXPECT_EQ(FindObjectByGuid(kWorldTreeGuid), spawned);
        mHealth = GetComponent<NHealthComponent>(mTree);
        ASSERT_NE(mHealth, nullptr);
        // Every game starts with a full battery, whatever the last one left.
        EXPECT_EQ(mHealth->Health, 8.0f);
        EXPECT_EQ(mHealth->MaxHealth, 8.0f);
        EXPECT_NE(GetComponent<IdleComponent>(mTree), nullptr);
        EXPECT_NE(Find("Shadow Mesh"), nullptr);
        // Nine seconds take in the first pair at 8 and end long before the second, so exactly one
        // point is paid.
        for (int step = 0; step < 9 * 64; ++step)
            mTree->Tick(kStep, kFixedStep);
        EXPECT_EQ(mTree->GetPairCount(), 1);
        EXPECT_EQ(mHealth->Health, 7.0f) << "the pair was paid for";
        // The game owns it through its object list until the world goes.
        mApp->AddObject(mTree);
        // The app now owns the tree; keeping the pointer would make the fixture delete it a second
        // time.
        mTree = nullptr;
        mApp->SetWorld(nullptr); // the fixture's, kept
        // Runs with no world set, so it clears the object list, and the tree with it, while the
        // fixture's world survives.
        mApp->UnloadWorld(false);
        mApp->SetWorld(mWorld);
        // The guid must be free again, or the next round's lookup could find the deleted tree.
        EXPECT_EQ(FindObjectByGuid(kWorldTreeGuid), nullptr);
    }
}
} // namespace
