/*
 * Runs the tree as a game entity: it sets up the meshes, materials and root branch when spawned,
 * then at each fixed step grows the tree, pays health for new branch pairs and enters the victory
 * state once enough have grown. Health sets the speed of tree time, which drives branch growth,
 * the countdown to the next pair and the shadow alike. The branch count ties the rest together,
 * since it gives the growth period, the instance names, the leaf slots and the boss bar. Shader
 * parameters that a branch does not answer arrive here, along with those of the tree's other
 * meshes.
 */
#include "game/WorldTree.h"

#include "app/NAppDrawing.h"
#include "app/NAppFrame.h"
#include "app/NAppScreen.h"
#include "components/NCamera.h"
#include "components/NCameraComponent.h"
#include "components/NHealthComponent.h"
#include "components/NShadowComponent.h"
#include "core/MathUtil.h"
#include "core/NIndexedNames.h"
#include "core/NLog.h"
#include "core/RichText.h"
#include "entity/ComponentAccess.h"
#include "entity/NRenderableComponent.h"
#include "game/BrackwinApp.h"
#include "game/GameCallbackComponents.h"
#include "game/GameChains.h"
#include "game/GameFlow.h"
#include "game/GameMaterials.h"
#include "game/ShadowItem.h"
#include "physics/NCollisionHit.h"
#include "physics/NCollisionInterface.h"
#include "physics/NPhysicsComponent.h"
#include "physics/NSpatialComponent.h"
#include "render/NEffect.h"
#include "render/NFont.h"
#include "render/NM3DFile.h"
#include "render/NParticleEmitter.h"
#include "render/NRenderer.h"
#include "render/ProceduralMesh.h"
#include "ui/NLocMgr.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr float kGrowthDecay = 0.9675f;   // each pair comes this much sooner than the one before
constexpr float kBatteryScale = 0.795495f;
constexpr float kStickyWalkingScalar = 12.0f;
constexpr float kShadowTargetSize = 20.0f;
constexpr float kShadowGrowthRate = 0.01f; // per second of tree time
constexpr float kShadowStartSize = 0.1f;

NHashedString Key(const char* text)
{
    return NHashedString::FromText(text);
}

// The name of the render object of the index-th branch instance (0: the trunk).
NHashedString BranchId(int32_t index)
{
    return IndexedName<"__BRANCH__%d">(index);
}

NEntity* CreateWorldTree()
{
    return new WorldTree();
}

// Registered for both the wall-hug and the down-jump query, so either question about the tree gets
// a no.
bool AnswersFalse(NEntity* /*self*/, const NCollisionHit& /*hit*/)
{
    return false;
}

// Blasts do nothing to the tree.
bool IgnoresBlast(NEntity* /*self*/, NEntity* /*bomb*/)
{
    return false;
}

// A capsule toy touched by the moving tree takes the tree's velocity along the
// contact normal.
void OnTreePushToy(NEntity* self, const NCollisionHit& hit)
{
    // The primitive that was hit may be something other than an entity, so the cast can give null;
    // the class test then lets only capsule toys through.
    static const NHashedString toyClass = Key("CapsuleToy");
    NEntity* toy = Cast<NEntity>(hit.mPrimitive.Get());
    if (toy == nullptr || !toy->IsA(toyClass))
        return;
    NSpatialComponent* treeSpatial = GetComponent<NSpatialComponent>(self);
    NSpatialComponent* toySpatial = GetComponent<NSpatialComponent>(toy);
    if (treeSpatial == nullptr || toySpatial == nullptr)
        return;
    // The toy's velocity is replaced, not added to. A tree moving at (3, 0, 2) against a normal of
    // (0, 0, 1) leaves the toy with (0, 0, 2).
    toySpatial->GetCurrent().mVelocity = Vec3Project(treeSpatial->GetPrevious().mVelocity, hit.mNormal);
    toySpatial->SnapToCurrent();
}

// The quad lies in z = 0 with its picture's top toward +x and its left toward
// +y; this stands it up in the camera's (forward, left, up) frame, facing the
// camera, picture upright.
NMatrix QuadFacingForward()
{
    // The picture's top, +x, goes to (0, 0, 1), which is up, and the quad's normal, +z, goes to
    // (-1, 0, 0), back toward the camera.
    return NMatrix::FromAxes(Vec3(0.0f, 0.0f, 1.0f), Vec3(0.0f, 1.0f, 0.0f), Vec3(-1.0f, 0.0f, 0.0f));
}

// The boss bar's texts, read on the first draw of the run, and the items that
// queue them, kept so that a frame only moves and stretches them.
struct BossBarTexts
{
    bool mRead = false;
    NTextItem mTitle;
    NTextItem mOutline;
    NTextItem mFiller;
};

// One set for the whole process, built on first use; it outlives a single tree, which is why
// ForgetBossBarTexts exists.
BossBarTexts& GetBossBarTexts()
{
    static BossBarTexts texts;
    return texts;
}

NTextItem BossBarItem(const NString& text)
{
    NTextItem item;
    item.mText = text;
    item.mTopColor = kFontWhite;
    item.mBottomColor = kFontWhite;
    item.mShadowX = 3.0f;
    item.mShadowY = 3.0f;
    item.mShadowColor = 0xA0000000; // black at alpha 160
    return item;
}

template <class T>
T* StoreRenderable(NRenderableComponent& renderables, NHashedString name, T* object, NMaterialInterface* material,
                   NHashedString group, NShaderParamSource* source)
{
    // The destructor deletes the material through the object, so each call needs a material made
    // for that object alone; a shared one would be deleted twice.
    object->mMaterial = material;
    NRenderer::GetInstance()->AddToRenderGroup(object, group);
    renderables.AddRenderable(name, object);
    if (source != nullptr)
        object->AddParamSource(source);
    return object;
}
} // namespace

float TreeGrowthPeriod(int32_t branchCount)
{
    // The count includes the trunk, so 1 branch is 0 pairs and gives the full first period, 3
    // branches give 0.9675 of it and 5 give about 0.936. A count of 0 is treated as no pairs.
    const int32_t pairs = branchCount > 0 ? (branchCount - 1) / 2 : 0;
    return WorldTree::kFirstGrowthPeriod * std::pow(kGrowthDecay, static_cast<float>(pairs));
}

// Even healths show a steady picture, while odd ones from 1 to 7 blink between two, so a single
// point of health is visible. The result points at a static, so callers may keep it but do not own
// it.
const NKeptName* BatteryTexture(float health, bool blink)
{
    // Asked for at every draw of the battery.
    static const NKeptName texture0("Battery Texture 0");
    static const NKeptName texture1("Battery Texture 1");
    static const NKeptName texture1Red("Battery Texture 1 Red");
    static const NKeptName texture2("Battery Texture 2");
    static const NKeptName texture3("Battery Texture 3");
    static const NKeptName texture4("Battery Texture 4");
    if (health <= 0.0f)
        return &texture0;
    if (health == 1.0f)
        return blink ? &texture1Red : &texture0;
    if (health == 2.0f)
        return &texture1Red;
    if (health == 3.0f)
        return blink ? &texture2 : &texture1;
    if (health == 4.0f)
        return &texture2;
    if (health == 5.0f)
        return blink ? &texture3 : &texture2;
    if (health == 6.0f)
        return &texture3;
    if (health == 7.0f)
        return blink ? &texture4 : &texture3;
    if (health >= 8.0f)
        return &texture4;
    // Reached by a health between whole numbers below 8, such as 2.5, since the tests above
    // compare exactly.
    return nullptr;
}

float BossBarFraction(bool complete, int32_t branchCount, float countdown, float growthPeriod)
{
    if (complete)
        return 1.0f;
    // With 5 branches and a countdown of 3 out of a period of 4, there are 2 whole pairs and a
    // quarter of the next, so the result is 2.25 / kTreePairsToWin. A period of 0 counts as no
    // progress, which avoids dividing by it.
    const int32_t pairs = branchCount > 0 ? (branchCount - 1) / 2 : 0;
    const float current = growthPeriod > 0.0f ? 1.0f - countdown / growthPeriod : 0.0f;
    return static_cast<float>(pairs) / kTreePairsToWin + current / kTreePairsToWin;
}

WorldTree::WorldTree() = default;

WorldTree::~WorldTree()
{
    // Deleting the root deletes every branch with it. The leaves live in mLeaves and are only
    // pointed to by branches, so they are not touched here.
    delete mRoot;
    mRoot = nullptr;
    NRenderer* renderer = NRenderer::GetExisting();
    if (NRenderableComponent* renderables = GetComponent<NRenderableComponent>(this))
    {
        // The branch instances share the branch mesh, deleted below; the other
        // objects are meshes of the tree's own making with their own material.
        for (NMesh* mesh : {mCapsuleMesh, mBeamMesh, mBatteryMesh, static_cast<NMesh*>(mLeafEmitter)})
        {
            if (mesh == nullptr)
                continue;
            delete mesh->mMaterial;
            mesh->mMaterial = nullptr;
            if (renderer != nullptr && mesh != mLeafEmitter)
                renderer->ReleaseMeshBuffers(*mesh);
        }
        renderables->ReleaseRenderables();
    }
    // The branch mesh and its material go last and once, because every branch instance refers to
    // this one mesh.
    delete mBranchMaterial;
    if (mBranchMesh != nullptr)
    {
        if (renderer != nullptr)
            renderer->ReleaseMeshBuffers(*mBranchMesh);
        delete mBranchMesh;
    }
}

void WorldTree::OnSpawned()
{
    NSpatialComponent* spatial = GetComponent<NSpatialComponent>(this);
    NRenderableComponent* renderables = GetComponent<NRenderableComponent>(this);
    NShadowComponent* shadow = GetComponent<NShadowComponent>(this);
    VolatileComponent* blastable = GetComponent<VolatileComponent>(this);
    // The definition is outside input: without these blocks there is no tree to grow.
    if (!spatial || !renderables || !shadow || !blastable)
    {
        ReportFileProblem(
            "WorldTree: no tree grown, its definition lacks a Spatial, Renderable, Shadow or Volatile block");
        return;
    }

    // Physics and camera are optional, unlike the four blocks above: without them the tree still
    // grows.
    if (NPhysicsComponent* physics = GetComponent<NPhysicsComponent>(this))
    {
        // The tree neither hugs walls nor jumps down off anything.
        physics->mCanWallHugQueries.Add(&AnswersFalse);
        physics->mCanDownJumpQueries.Add(&AnswersFalse);
        physics->StickyWalkingScalar = kStickyWalkingScalar;
        physics->bStickyWalking = false;
    }
    spatial->GetHitHandlers().Add(&OnTreePushToy);
    if (NCameraComponent* camera = GetComponent<NCameraComponent>(this))
        camera->SetCamera(NAppFrame::Get() != nullptr ? NAppFrame::Get()->GetCamera() : nullptr);

    mCapsuleMesh = new NMesh();
    CreateIcosphereMesh(*mCapsuleMesh);
    StoreRenderable(*renderables, gNullNameId, mCapsuleMesh, new CapsuleMaterial(), FixedName<"Capsules Group">(),
                    this);
    mBeamMesh = new NMesh();
    CreateTubeMesh(*mBeamMesh, 0.0f);
    StoreRenderable(*renderables, FixedName<"Beam Mesh">(), mBeamMesh, new BeamMaterial(), FixedName<"Beam Group">(),
                    this);
    mBatteryMesh = new NMesh();
    CreateQuadMesh(*mBatteryMesh);
    mBatteryMaterial = new BatteryMaterial();
    StoreRenderable(*renderables, FixedName<"Battery Mesh">(), mBatteryMesh, mBatteryMaterial,
                    FixedName<"Toys Group">(), this);

    // A starting height only; once a root exists, Tick sets z from the trunk's growth at each
    // fixed step.
    spatial->GetCurrent().mPosition.z = 5.5f;
    spatial->SnapToCurrent();

    AddShadowItem(this, kShadowStartSize);

    blastable->GetCallbacks().Add(&IgnoresBlast);

    // The branch mesh: one shared object drawn by an instance per branch.
    NM3DFile branchFile;
    branchFile.mObjects.SetCount(1);
    BuildBranchMesh(kBranchMeshLength, branchFile.mObjects[0]);
    branchFile.mObjectCount = 1;
    NArray<NMesh*> meshes;
    branchFile.BuildMeshes(meshes);
    branchFile.FreeObjects();
    // One object makes one mesh.
    mBranchMesh = meshes.GetCount() > 0 ? meshes[0] : new NMesh();
    mBranchMaterial = new BranchMaterial();
    mBranchMesh->mMaterial = mBranchMaterial;

    // Every name a branch instance may take, interned with the world rather
    // than in the frame the branch grows.
    mBranchIds.SetFixed(true);
    mBranchIds.SetCount(0);
    // The bound is inclusive: index 0 is the trunk and each pair takes two more, so a full tree
    // needs 2 * kTreePairsToWin + 1 names.
    for (int32_t i = 0; i <= 2 * kTreePairsToWin; ++i)
        mBranchIds.Add(BranchId(i));
    mBranchCount = 0;
    mComplete = false;
    delete mRoot;
    mRoot = new TreeBranch();
    // The tree is attached as a source of the branch, so a parameter the branch does not know
    // passes from the instance to the branch and then to the tree.
    mRoot->AddParamSource(this);
    AddBranchInstance(mRoot);
    // Zero time still recomputes the matrices' inputs, which takes the trunk from its default
    // growth length of 1 down to its real starting size before it is drawn.
    UpdateTree(0.0f);

    // Branches keep pointers into this array, so its size must be settled before the first pair
    // and not change while the tree lives.
    mLeaves.SetCount(kTreeLeafCount);
    mLeafEmitter = new NParticleEmitter();
    mLeafEmitter->mParticles.SetCount(kTreeLeafCount);
    for (NParticle& particle : mLeafEmitter->mParticles)
    {
        // Slots that no branch has taken yet stay at zero size, because CopyLeaves later copies a
        // TreeLeaf's default width and height of 0.
        particle.mHalfWidth = 0.0f;
        particle.mHalfHeight = 0.0f;
    }
    StoreRenderable(*renderables, FixedName<"Leaf Particles">(), mLeafEmitter, new LeafMaterial(),
                    FixedName<"Tree Group">(), this);
}

void WorldTree::AddBranchInstance(TreeBranch* branch)
{
    NRenderableComponent* renderables = GetComponent<NRenderableComponent>(this);
    auto* instance = new NRenderableInst(mBranchMesh);
    NRenderer::GetInstance()->AddToRenderGroup(instance, FixedName<"Tree Group">());
    // The running count is the index of the new instance, so it names the branch before it is
    // raised. The fallback builds a name on the spot if the prepared list is too short.
    const NHashedString name =
        mBranchCount < static_cast<int32_t>(mBranchIds.GetCount()) ? mBranchIds[mBranchCount] : BranchId(mBranchCount);
    ++mBranchCount;
    if (renderables != nullptr)
        renderables->AddRenderable(name, instance);
    // Makes the branch answer this instance's world matrix; without it the shared mesh would have
    // nothing to tell one branch from another.
    instance->AddParamSource(branch);
}

void WorldTree::UpdateTree(float dt)
{
    NAppFrame* game = NAppFrame::Get();
    // Needs a root. The fixed clock is passed apart from dt, so the sway goes on at its normal
    // pace even when tree time stands still.
    mRoot->Update(dt, game != nullptr ? game->GetClock().mFixedTime : 0.0f);
    CopyLeaves();
}

void WorldTree::CopyLeaves()
{
    // The first UpdateTree in OnSpawned comes before the emitter is made.
    if (mLeafEmitter == nullptr)
        return;
    const uint32_t count = mLeaves.GetCount() < mLeafEmitter->mParticles.GetCount() ? mLeaves.GetCount()
                                                                                     : mLeafEmitter->mParticles.GetCount();
    for (uint32_t i = 0; i < count; ++i)
    {
        const TreeLeaf& leaf = mLeaves[i];
        NParticle& particle = mLeafEmitter->mParticles[i];
        particle.mPosition = leaf.mPosition;
        particle.mAngle = leaf.mAngle;
        // The leaf's width becomes the particle's half width, so a fully grown leaf with width 6
        // is 12 across.
        particle.mHalfWidth = leaf.mWidth;
        particle.mHalfHeight = leaf.mHeight;
        particle.mColor = NColor32{leaf.mColor[0], leaf.mColor[1], leaf.mColor[2], leaf.mColor[3]};
    }
}

void WorldTree::AddBranchPair()
{
    if (mRoot == nullptr)
        return;
    // A childless root counts as a tip itself, so there is a tip to return as long as there is a
    // root.
    TreeBranch* tip = mRoot->PickGrowthTip();
    auto* c0 = new TreeBranch(tip);
    auto* c1 = new TreeBranch(tip);
    // Has to come before UpdateTree: that sets the new pair's growth length to 0, both reaches
    // would then be 0, and no pair would ever be turned.
    tip->BalancePair();
    c0->AddParamSource(this);
    c1->AddParamSource(this);
    // Read before the two AddBranchInstance calls raise it. The count is odd here, so pairs take
    // separate slots: the first pair has k = 1 and uses leaves 1 and 0, the second has k = 3 and
    // uses 3 and 2. The trunk gets none, and a pair whose k is past the array goes without leaves.
    const int32_t k = mBranchCount;
    if (k >= 1 && k < static_cast<int32_t>(mLeaves.GetCount()))
    {
        c0->SetLeaf(&mLeaves[k]);
        c1->SetLeaf(&mLeaves[k - 1]);
    }
    AddBranchInstance(c0);
    AddBranchInstance(c1);
    // Gives the pair its starting size and leaf positions now, rather than letting it appear at
    // the default full size until the next fixed step.
    UpdateTree(0.0f);
}

float WorldTree::GetTreeTimeScale() const
{
    const NHealthComponent* health = GetComponent<NHealthComponent>(const_cast<WorldTree*>(this));
    // A tree without a health component runs at normal speed.
    return health != nullptr ? TreeTimeScale(health->Health, health->MaxHealth) : 1.0f;
}

void WorldTree::Tick(float dt, uint8_t mask)
{
    // Growth, health and countdown move in fixed steps only, so they do not depend on the frame
    // rate.
    if (!(mask & kFixedStepGroup))
        return;
    NSpatialComponent* spatial = GetComponent<NSpatialComponent>(this);
    if (spatial != nullptr && spatial->GetCurrent().mPosition.z < kFallLimit)
    {
        // Below the limit the tree is brought back over the origin with an upward velocity. The
        // snap follows both writes so that it takes in the new position and velocity together.
        spatial->GetCurrent().mPosition = Vec3(0.0f, 0.0f, 5.0f);
        spatial->GetCurrent().mVelocity = Vec3(0.0f, 0.0f, 15.0f);
        spatial->SnapToCurrent();
    }

    // Kept within 0..1 and 0 for a maximum of 1 or less: a fraction of a point
    // or a hurt below 1 would otherwise carry NaN into the tree's matrices.
    const float treeDt = dt * GetTreeTimeScale();
    if (mRoot != nullptr && spatial != nullptr)
    {
        UpdateTree(treeDt);
        // The origin rides at the end of the trunk, 5.5 units up at full growth, and is kept from
        // sinking below kOriginScale while the trunk is still tiny.
        spatial->GetCurrent().mPosition.z = std::max(mRoot->GetGrowthLength() * kBranchMeshLength, kOriginScale);
    }

    NHealthComponent* health = GetComponent<NHealthComponent>(this);
    // At 1 health or less the countdown stands still, so a tree that has spent its health on
    // growth stops adding pairs.
    if (health != nullptr && health->Health > 1.0f)
    {
        mCountdown -= treeDt;
        // Adding the period instead of resetting keeps the overshoot: a countdown at -0.03 with a
        // period of 10 continues from 9.97. A long step can cover several periods, one per pass,
        // and the loop ends only because each period is above 0.
        while (mCountdown <= 0.0f)
        {
            // Taken from the count before the new pair is added, so the pair grown in this pass
            // shortens the period after the next one, not this one.
            mGrowthPeriod = TreeGrowthPeriod(mBranchCount);
            mCountdown += mGrowthPeriod;
            // The win needs one more countdown to run out after the last pair has been added. The
            // countdown has already been refilled, so continue simply tests the loop again, and no
            // health is taken in this pass.
            if (mBranchCount - 1 >= 2 * kTreePairsToWin)
            {
                mComplete = true;
                if (auto* app = BrackwinApp::GetInstance())
                    app->EnterEndState(kGameVictory);
                continue;
            }
            // Each pair costs 1 health, dealt with the world as its source. The loss also slows
            // tree time from the next step on, since the time scale is read once per step.
            NHealthChange change;
            change.Source = NAppFrame::Get() != nullptr ? NAppFrame::Get()->GetWorldHandle() : NHandle();
            change.Amount = 1.0f;
            health->TakeDamage(change);
            AddBranchPair();
        }
    }

    if (NShadowComponent* shadow = GetComponent<NShadowComponent>(this))
        shadow->mSize += ExpSmoothingFactor(kShadowGrowthRate, treeDt) * (kShadowTargetSize - shadow->mSize);
}

void WorldTree::LateTick(float /*dt*/, uint8_t mask)
{
    if (!(mask & kLateGroup))
        return;
    DrawBossBar();
}

void WorldTree::ForgetBossBarTexts()
{
    // Clears mRead with the items, so the next draw reads the strings again.
    GetBossBarTexts() = BossBarTexts();
}

float WorldTree::GetBossBarFraction() const
{
    return BossBarFraction(mComplete, mBranchCount, mCountdown, mGrowthPeriod);
}

void WorldTree::DrawBossBar()
{
    const NAppDrawing* drawing = NAppDrawing::Get();
    NFont* font = drawing != nullptr ? drawing->GetGameFont() : nullptr;
    if (font == nullptr)
        return;
    BossBarTexts& texts = GetBossBarTexts();
    if (!texts.mRead)
    {
        NLocMgr* loc = NLocMgr::GetInstance();
        const NHashedString file = FixedName<"BrackwinGame">();
        // The strings are looked up and parsed once, because doing so for every frame would be
        // wasted work; later frames change only position and stretch.
        texts.mTitle = BossBarItem(ParseMarkupText(loc->GetString(file, gNullNameId, FixedName<"WorldTree">())));
        texts.mOutline = BossBarItem(ParseMarkupText(loc->GetString(file, gNullNameId, FixedName<"BossBarOutline">())));
        texts.mFiller = BossBarItem(ParseMarkupText(loc->GetString(file, gNullNameId, FixedName<"BossBarFiller">())));
        texts.mRead = true;
    }
    const NFontMetrics& metrics = font->GetMetrics();
    const float a = static_cast<float>(metrics.mHeight);
    const float lineHeight = a + static_cast<float>(metrics.mExternalLeading);
    const NAppScreen* screen = NAppScreen::Get();
    const float width = static_cast<float>(screen->GetChosenWidth());
    const float height = static_cast<float>(screen->GetChosenHeight());
    // Both values are divisors below.
    if (a <= 0.0f || height <= 0.0f)
        return;
    // Positions are on a screen 1080 units high, whatever the real size. At 1920 x 1080 with a
    // font height of 32 this gives (1920 - 64) / 32 = 58, leaving a margin of 32 on each side for
    // a glyph as wide as the font is high.
    const float scaleX = (width / (height / 1080.0f) - 64.0f) / a;
    const auto draw = [font](NTextItem& item, float y, float stretch) {
        item.mX = 32.0f;
        item.mY = y;
        item.mScaleX = stretch;
        font->DrawTextItem(item);
    };
    // Text is placed upward from 1048, which is 32 above the bottom edge: the bar takes the last
    // line and the title sits 1.25 lines above it.
    draw(texts.mTitle, 1048.0f - 2.25f * lineHeight, 1.0f);
    draw(texts.mOutline, 1048.0f - lineHeight, scaleX);
    // Drawn after the outline from the same left edge, so scaling its width by the fraction fills
    // the bar from left to right.
    draw(texts.mFiller, 1048.0f - lineHeight, scaleX * GetBossBarFraction());
}

const NKeptName* WorldTree::GetBatteryTexture() const
{
    const NHealthComponent* health = GetComponent<NHealthComponent>(const_cast<WorldTree*>(this));
    if (health == nullptr)
        return nullptr;
    NAppFrame* game = NAppFrame::Get();
    const float time = game != nullptr ? game->GetClock().mGameTime : 0.0f;
    // Three blinks a second, on for half of each. The quarter turn starts the cycle at the sine's
    // peak: at time 0 blink is true, and it turns false after 1/12 of a second.
    const bool blink = TableSin(time * kTwoPi * 3.0f + kTwoPi * 0.25f) >= 0.0f;
    return BatteryTexture(health->Health, blink);
}

bool WorldTree::SetShaderParam(NEffectParam* parameter, NHashedString techniqueId, NShaderParamSource* origin)
{
    static const NHashedString wvpMat = Key("wvpMat");
    static const NHashedString worldMat = Key("worldMat");
    static const NHashedString vpMat = Key("vpMat");
    static const NHashedString capsuleColor = Key("CapsuleColor");
    static const NHashedString batteryTexture = Key("BatteryTexture");
    static const NHashedString alpha = Key("Alpha");
    const NHashedString name = parameter->mNameId;
    NAppFrame* game = NAppFrame::Get();
    const NMatrix viewProjection = game != nullptr ? game->GetViewProjectionMatrix() : NMatrix();
    // The tree is the source for several meshes at once, and origin tells which one is asking. The
    // null test keeps a missing origin from matching a battery mesh that does not exist yet.
    const bool battery = origin != nullptr && origin == static_cast<NShaderParamSource*>(mBatteryMesh);
    const NSpatialComponent* spatial = GetComponent<NSpatialComponent>(this);

    if (name == wvpMat || name == worldMat)
    {
        NMatrix world;
        if (battery)
        {
            // The battery's placement exists only in the combined matrix below; a request for its
            // world matrix alone gets a default one.
            if (name == worldMat)
            {
                parameter->SetMatrix(NMatrix());
                return true;
            }
            const NCamera* camera = game != nullptr ? game->GetCamera() : nullptr;
            const NMatrix facing = camera != nullptr ? NMatrix::FromAxes(camera->mForward, camera->mLeft, camera->mUp)
                                                     : NMatrix();
            const Vec3 position = spatial != nullptr ? spatial->GetRender().mPosition : Vec3();
            // Row vectors apply from left to right: shrink the quad, stand it up, turn it to the
            // camera's axes, then move it to the tree's render position. Moving it earlier would
            // swing it around the world origin.
            world = NMatrix::UniformScaling(kBatteryScale) * QuadFacingForward() * facing *
                    NMatrix::Translation(position);
        }
        else
        {
            // The tree's other meshes are scaled first and then follow its spatial matrix.
            world = NMatrix::UniformScaling(kOriginScale);
            if (spatial != nullptr)
                world = world * spatial->GetWorldMatrix();
        }
        parameter->SetMatrix(name == wvpMat ? world * viewProjection : world);
        return true;
    }
    if (name == vpMat)
    {
        parameter->SetMatrix(viewProjection);
        return true;
    }
    if (name == capsuleColor)
    {
        parameter->SetVector(0.0f, 0.0f, 0.0f, 0.0f);
        return true;
    }
    if (name == batteryTexture)
    {
        // With no picture for the current health the parameter is left as it is, yet the request
        // still counts as answered and goes no further.
        if (const NKeptName* texture = GetBatteryTexture())
            parameter->SetTexture(texture->Id());
        return true;
    }
    if (name == alpha)
    {
        // Falls as the trunk grows: a growth of 0.25 gives 0.75, and a full-grown trunk gives 0.
        // Without a root the value is 1.
        const float growth = mRoot != nullptr ? mRoot->GetGrowthLength() / mRoot->GetBaseLength() : 0.0f;
        parameter->SetFloat(Clamp01(1.0f - growth));
        return true;
    }
    return NActorEntity::SetShaderParam(parameter, techniqueId, origin);
}

void RegisterWorldTreeClass()
{
    // Ties the class's type id to its factory, so this has to run before the registry is asked to
    // make a tree.
    gGameEntityRegistry.Set(WorldTree::StaticTypeId(), &CreateWorldTree);
}
