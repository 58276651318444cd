/*
 * Runs the capsule toys from spawn to removal. OnSpawned hooks the contact callbacks, draws a
 * weighted kind and a colour, and builds two meshes that ask SetShaderParam for their matrices,
 * colour and picture. Tick ages the toy, and for a bomb that age sets the flashing, the off-screen
 * warning and the explosion. Toys share the list of live toys, the random source, the warning
 * texts and the boxes of warnings already drawn, which ClearWarnings must empty once a frame
 * before the toys draw.
 */
#include "game/CapsuleToy.h"

#include "app/NAppDrawing.h"
#include "app/NAppFrame.h"
#include "app/NAppScreen.h"
#include "components/NCamera.h"
#include "components/NCameraComponent.h"
#include "components/NHealthComponent.h"
#include "components/NShadowComponent.h"
#include "components/ScreenMarker.h"
#include "core/MathUtil.h"
#include "core/NHashMap.h"
#include "core/NIndexedNames.h"
#include "core/NLog.h"
#include "core/Random.h"
#include "core/RichText.h"
#include "entity/ComponentAccess.h"
#include "entity/EntitySpawn.h"
#include "entity/NRenderableComponent.h"
#include "game/BrackwinApp.h"
#include "game/BrackwinPlayer.h"
#include "game/Explosion.h"
#include "game/GameAudio.h"
#include "game/GameCallbackComponents.h"
#include "game/GameChains.h"
#include "game/GameMaterials.h"
#include "game/PocketRules.h"
#include "game/ShadowItem.h"
#include "game/SharedMeshBuffers.h"
#include "physics/NCollisionHit.h"
#include "physics/NCollisionInterface.h"
#include "physics/NPhysicsComponent.h"
#include "physics/NSpatialComponent.h"
#include "platform/Platform.h"
#include "render/NEffect.h"
#include "render/NFont.h"
#include "render/NRenderer.h"
#include "ui/NLocMgr.h"

#include <cmath>

namespace
{
constexpr float kDropHeight = 5.0f;
constexpr float kShadowSize = 1.75f;
constexpr float kStickyWalkingScalar = 12.0f;
constexpr float kWarningMargin = 0.9f;
constexpr uint32_t kWarningShadow = 0xA0000000u; // black, alpha 160
constexpr float kWarningShadowOffset = 3.0f;

constexpr float kColours[kCapsuleColourCount][3] = {
    {0.125f, 0.625f, 0.875f}, {0.3125f, 0.3125f, 0.875f}, {0.875f, 0.3125f, 0.625f},
    {0.625f, 0.875f, 0.3125f}, {0.3125f, 0.875f, 0.3125f},
};

// Source of the kind and colour draws; SetRandomSource can replace it, and null brings
// PlatformRand back.
CapsuleToy::RandomSource gRandomSource = &PlatformRand;

// Every live toy, by its entity's address.
NHashMap<const NEntity*, bool> gLiveToys;

// The warning's three flash texts, kept between frames so drawing copies none.
NTextItem gWarningItems[3];
bool gWarningTextsRead = false;
// The boxes of the warnings drawn this frame, HUD units (left, top, right,
// bottom). Emptied every frame, so it keeps its storage, made at the start
// for more warnings than a table holds bombs: a frame of warnings asks the
// heap for nothing.
NArray<Vec4> gPlacedWarnings = [] {
    NArray<Vec4> boxes;
    boxes.Reserve(16);
    boxes.SetFixed(true);
    return boxes;
}();
constexpr float kWarningGap = 8.0f; // between warnings, and above the HUD's rows

NHashedString Key(const char* text)
{
    return NHashedString::FromText(text);
}

// Name of the picture mesh in the renderable component. The capsule mesh is stored under
// gNullNameId, and the destructor releases both by these names.
NHashedString PictureMeshId()
{
    static const NHashedString id = Key("Toy Mesh");
    return id;
}

bool NeverWallHugs(NEntity* /*self*/, const NCollisionHit& /*hit*/)
{
    return false;
}

// Contacts between toys are left to ToyImpact, which has its own sound. The previous velocity is
// the one the toy came in with, before the wall changed it.
void PlayToyBump(NEntity* self, const NCollisionHit& hit)
{
    if (Cast<CapsuleToy>(hit.mPrimitive.Get()) != nullptr)
        return;
    NSpatialComponent* spatial = GetComponent<NSpatialComponent>(self);
    if (spatial == nullptr)
        return;
    const float volume = BrackwinPlayer::BumpVolume(Vec3Dot(spatial->GetPrevious().mVelocity, hit.mNormal));
    if (volume > 0.0f)
        PlaySoundAt(FixedName<"Bump">(), volume, spatial->GetCurrent().mPosition);
}

// Fraction part of x in [0, 1).
float Frac(float x)
{
    return x - std::floor(x);
}

// A sine moved from -1..1 to 0..1, with rate in beats per second. It starts at 0.5, and at rate 2
// it peaks at t = 0.125. The clamp catches a table value slightly outside the range.
float Pulse(float t, float rate)
{
    return Clamp01((TableSin(t * kTwoPi * rate) + 1.0f) * 0.5f);
}

// Deletes the material of the entity's mesh stored under name; its buffers
// are shared by every toy.
void ReleaseMesh(NRenderableComponent* renderables, NHashedString name)
{
    NRenderObject* object = renderables->FindRenderable(name);
    if (object == nullptr)
        return;
    auto* mesh = static_cast<NMesh*>(static_cast<NRenderableInterface*>(object));
    delete mesh->mMaterial;
    mesh->mMaterial = nullptr;
    // Detaches the shared buffers before the component releases the mesh, so the other toys keep
    // theirs.
    ForgetSharedBuffers(*mesh);
}

NEntity* CreateCapsuleToy()
{
    return new CapsuleToy();
}

NEntity* CreatePocketRadar()
{
    return new PocketRadar();
}

NEntity* CreateExplosion()
{
    return new Explosion();
}
} // namespace

// Compares the address only and never reads through it, so a pointer to a deleted toy may be
// passed in and gives null. The cast is valid because only toys enter the map.
CapsuleToy* CapsuleToy::FindLive(NEntity* entity)
{
    return gLiveToys.Contains(entity) ? static_cast<CapsuleToy*>(entity) : nullptr;
}

void CapsuleToy::SetKind(int32_t kind)
{
    // The count is moved from the old kind to the new one, so this must come before mKind changes.
    // BuildKindWeights relies on these counts.
    if (BrackwinApp* app = BrackwinApp::GetInstance())
        app->GetCapsules().ChangeKind(this, mKind, kind);
    mKind = kind;
}

void CapsuleToy::SetRandomSource(RandomSource source)
{
    gRandomSource = source != nullptr ? source : &PlatformRand;
}

// ---- Rules ----

void CapsuleToy::BuildKindWeights(const ToyKindDrawInput& input, NArray<NWeightedEntry>& out)
{
    // Emptied first, so a reused array does not keep its old entries. The weights are relative and
    // need not add up to 1.
    out.RemoveAll();
    auto add = [&out](int32_t kind, float weight) {
        NWeightedEntry entry;
        entry.mValue = static_cast<uint32_t>(kind);
        entry.mWeight = weight;
        out.Add(entry);
    };
    add(kToyCherry, 1.0f);
    // Each strawberry on the table makes another less likely: with two there, 0.2 / 3 is about
    // 0.067, doubled to 0.133 when health is 2 or less.
    float strawberry = 0.2f / static_cast<float>(input.mCounts[kToyStrawberry] + 1);
    if (input.mHealthKnown && input.mHealth <= 2.0f)
        strawberry *= 2.0f;
    add(kToyStrawberry, strawberry);
    // Each strike doubles the chance: two strikes with no such toy on the table give 0.04 * 4 =
    // 0.16. The exponent stops at 30 to keep the weight bounded.
    float oneUp = 0.04f / static_cast<float>(input.mCounts[kToyOneUp] + 1);
    if (input.mPlayerPresent && input.mStrikes > 0)
        oneUp *= std::ldexp(1.0f, input.mStrikes < 30 ? input.mStrikes : 30);
    add(kToyOneUp, oneUp);
    // Bombs join the draw only once the instruction index has passed 1. With an empty table, no
    // strikes and good health the weights add up to 2.49, so a bomb comes about half the time;
    // with one bomb already out, it falls to 0.35 of 1.59, about 22 percent.
    if (input.mPlayerPresent && input.mInstructionIndex > 1)
        add(kToyBomb, input.mCounts[kToyBomb] == 0 ? 1.25f : 0.35f);
}

// The same input and draw give the same kind. If nothing is picked, the toy becomes a cherry.
int32_t CapsuleToy::DrawKind(const ToyKindDrawInput& input, int draw)
{
    NArray<NWeightedEntry> weights;
    BuildKindWeights(input, weights);
    const NWeightedEntry* chosen = PickWeighted(weights, draw);
    return chosen != nullptr ? static_cast<int32_t>(chosen->mValue) : kToyCherry;
}

// Spreads draws of 0 to 32767 evenly over the colours. With five of them, 16384 gives 2 and 32767
// gives 4.9999, cut to 4. The limits catch draws outside that range from a replaced source.
int32_t CapsuleToy::ColourIndex(int draw)
{
    const int32_t index = static_cast<int32_t>((static_cast<float>(draw) + 0.5f) / 32768.0f * kCapsuleColourCount);
    return index < 0 ? 0 : (index < kCapsuleColourCount ? index : kCapsuleColourCount - 1);
}

// The index is not checked and must lie within the table, as ColourIndex guarantees.
Vec4 CapsuleToy::CapsuleColour(int32_t index)
{
    const float* c = kColours[index];
    return Vec4(c[0], c[1], c[2], 1.0f);
}

// Flashes per second, 0 meaning steady. At exactly kWarningAge the rate is still 0 although
// LateTick already draws the warning, so DrawWarning handles that case.
float CapsuleToy::FlashRate(float age)
{
    if (age > kFastFlashAge)
        return 5.0f;
    return age > kWarningAge ? 2.0f : 0.0f;
}

// Splits each cycle into three equal parts: t = 0.3 at rate 2 is 0.6 of a cycle, times 3 is 1.8,
// so index 1.
int32_t CapsuleToy::FlashIndex(float t, float rate)
{
    const int32_t index = static_cast<int32_t>(std::floor(Frac(t * rate) * 3.0f));
    return index < 0 ? 0 : (index > 2 ? 2 : index);
}

float CapsuleToy::WarningScale(float t, float rate)
{
    return Pulse(t, rate) * 0.25f + 1.0f;
}

// Returns true only when the position is off the screen; out is written either way, in -1 to 1
// coordinates with y up.
bool CapsuleToy::PlaceWarning(const Vec3& position, NCamera& camera, Vec2& out)
{
    const NScreenMarker marker = PlaceScreenMarker(position, camera, kWarningMargin, kWarningMargin);
    out = Vec2(marker.x, marker.y);
    return marker.state != kMarkerOnScreen;
}

// The limits are for the text's top left corner, not for its whole box, so its size and shadow are
// taken off the far edges: 200 wide on a 1920 wide HUD gives a right limit of 1920 - 32 - 200 - 3
// = 1685. The floor keeps it above the strikes line.
Vec4 CapsuleToy::WarningArea(float width, float height, float hudWidth, float floor)
{
    const float margin = BrackwinPlayer::kHudMargin;
    const float right = hudWidth - margin - width - kWarningShadowOffset;
    const float bottom = std::fmin(BrackwinPlayer::kHudHeight - margin, floor) - height - kWarningShadowOffset;
    return Vec4(margin, margin, right, bottom);
}

// Turns the marker's place into HUD units with y down and centres the text on it. A place of (0.9,
// 0) on a 1920 wide HUD with a text 200 wide gives x = 1824 - 100 = 1724, which the area then
// holds at 1685.
Vec2 CapsuleToy::WarningCorner(const Vec2& place, float width, float height, float hudWidth, float floor)
{
    const Vec4 area = WarningArea(width, height, hudWidth, floor);
    const float x = (place.x + 1.0f) * 0.5f * hudWidth - width * 0.5f;
    const float y = -(place.y - 1.0f) * 0.5f * BrackwinPlayer::kHudHeight - height * 0.5f;
    // The far edge first: a warning wider than the screen keeps its start.
    return Vec2(std::fmax(std::fmin(x, area.z), area.x), std::fmax(std::fmin(y, area.w), area.y));
}

// Moves the corner past each earlier box it would cover until it is clear. It steps in one
// direction only, so a passed box is not met again. The area is applied last, so staying on the
// screen wins over staying apart.
Vec2 CapsuleToy::KeepApart(const Vec2& corner, float width, float height, const Vec2& place,
                           const NArray<Vec4>& placed, const Vec4& area)
{
    // On a side edge the warnings stack up or down, on the top or bottom
    // edge sideways; always towards the middle of the edge.
    const bool side = std::fabs(place.x) >= std::fabs(place.y);
    // Place has y up but the HUD has y down, so a marker in the upper half steps with increasing
    // y, down towards the middle.
    const float direction = side ? (place.y > 0.0f ? 1.0f : -1.0f) : (place.x < 0.0f ? 1.0f : -1.0f);
    const float w = width + kWarningShadowOffset;
    const float h = height + kWarningShadowOffset;
    Vec2 at = corner;
    // Each move passes one earlier warning, so there are at most as many moves.
    for (uint32_t moves = 0; moves <= placed.GetCount(); ++moves)
    {
        const Vec4* covered = nullptr;
        for (const Vec4& box : placed)
        {
            // Boxes closer than the gap count as covered. The comparisons are strict, so a warning
            // set exactly 8 units away passes: next to a box ending at 200, 205 collides and 208
            // is clear.
            const bool across = at.x < box.z + kWarningGap && box.x < at.x + w + kWarningGap;
            const bool down = at.y < box.w + kWarningGap && box.y < at.y + h + kWarningGap;
            if (across && down)
            {
                covered = &box;
                break;
            }
        }
        if (covered == nullptr)
            break;
        if (side)
            at.y = direction > 0.0f ? covered->w + kWarningGap : covered->y - kWarningGap - h;
        else
            at.x = direction > 0.0f ? covered->z + kWarningGap : covered->x - kWarningGap - w;
    }
    // The far edge first, as WarningCorner holds it.
    return Vec2(std::fmax(std::fmin(at.x, area.z), area.x), std::fmax(std::fmin(at.y, area.w), area.y));
}

// Has to run before the first warning of a frame; otherwise boxes of earlier frames keep pushing
// new warnings along the edge.
void CapsuleToy::ClearWarnings()
{
    gPlacedWarnings.RemoveAll();
}

// Swings between dark red (0.5, 0, 0) and orange (1, 0.65, 0).
Vec4 CapsuleToy::BombPulseColour(float t, float rate)
{
    const float s = Pulse(t, rate);
    return Vec4(0.5f + 0.5f * s, 0.65f * s, 0.0f, 1.0f);
}

// The speed along the normal is negative into the contact. Up to 2 it is silent, 11 gives 0.5 and
// 20 or more gives full volume.
float CapsuleToy::ImpactVolume(float a)
{
    return Clamp01((a + 2.0f) / -18.0f);
}

// Keeps only the part of the velocity along the normal, which must have length 1. (3, 4, 0)
// against (1, 0, 0) gives (3, 0, 0), and the reversed normal gives the same.
Vec3 CapsuleToy::HandOverVelocity(const Vec3& velocity, const Vec3& normal)
{
    return normal * Vec3Dot(velocity, normal);
}

// The list is indexed by kind, so its order must follow the kind constants. A kind out of range
// falls back to the cherry.
NHashedString CapsuleToy::PictureTexture(int32_t kind, int32_t flashIndex)
{
    static const NHashedString ids[] = {Key("Toy Texture Cherry"), Key("Toy Texture Strawberry"),
                                        Key("Toy Texture Bomb"), Key("Toy Texture 1Up")};
    static const NHashedString bombFlash[] = {Key("Toy Texture Bomb"), Key("Toy Texture Bomb Orange"),
                                              Key("Toy Texture Bomb Red")};
    if (kind == kToyBomb && flashIndex > 0 && flashIndex < 3)
        return bombFlash[flashIndex];
    return ids[kind >= 0 && kind < kToyKindCount ? kind : 0];
}

// ---- Contacts ----

void CapsuleToy::LandingBump(NEntity* self, const NCollisionHit& /*hit*/, bool effectsReady)
{
    NSpatialComponent* spatial = GetComponent<NSpatialComponent>(self);
    if (!effectsReady || spatial == nullptr || GetComponent<NPhysicsComponent>(self) == nullptr)
        return;
    PlaySoundAt(FixedName<"Bump">(), 1.0f, spatial->GetCurrent().mPosition);
}

// The struck toy's velocity is replaced by the normal part of this toy's, not added to it; this
// toy's own velocity is left alone here. Anything but another toy is ignored.
void CapsuleToy::ToyImpact(NEntity* self, const NCollisionHit& hit)
{
    NEntity* other = Cast<NEntity>(hit.mPrimitive.Get());
    if (Cast<CapsuleToy>(other) == nullptr || other == self)
        return;
    NSpatialComponent* spatial = GetComponent<NSpatialComponent>(self);
    NSpatialComponent* otherSpatial = GetComponent<NSpatialComponent>(other);
    if (spatial == nullptr || otherSpatial == nullptr)
        return;
    const Vec3 velocity = spatial->GetPrevious().mVelocity;
    const float volume = ImpactVolume(Vec3Dot(velocity, hit.mNormal));
    if (volume > 0.0f)
        PlaySoundAt(FixedName<"Impact">(), volume, hit.mPosition);
    otherSpatial->GetCurrent().mVelocity = HandOverVelocity(velocity, hit.mNormal);
    otherSpatial->SnapToCurrent();
}

// ---- Life ----

CapsuleToy::CapsuleToy()
{
    // Entered at construction, so FindLive knows the toy even before OnSpawned.
    gLiveToys.Set(this, true);
}

// Leaves the live list and the app's capsules first, so neither can hand out a toy being torn
// down. The materials go next, while the meshes can still be found by name.
CapsuleToy::~CapsuleToy()
{
    gLiveToys.Erase(this);
    if (BrackwinApp* app = BrackwinApp::GetInstance())
        app->GetCapsules().Remove(this);
    if (NRenderableComponent* renderables = GetComponent<NRenderableComponent>(this))
    {
        for (NHashedString name : {gNullNameId, PictureMeshId()})
            ReleaseMesh(renderables, name);
        renderables->ReleaseRenderables();
    }
}

// Meant to run once per toy, since a second call would add each callback again. Components that
// are absent are skipped.
void CapsuleToy::HookCallbacks()
{
    if (NPhysicsComponent* physics = GetComponent<NPhysicsComponent>(this))
    {
        physics->mHitWallCallbacks.Add(&PlayToyBump);
        physics->mLandCallbacks.Add(&LandingBump);
        // A toy never hugs a wall nor drops down through the floor.
        physics->mCanWallHugQueries.Add(&NeverWallHugs);
        physics->mCanDownJumpQueries.Add(&NeverWallHugs);
        physics->StickyWalkingScalar = kStickyWalkingScalar;
        physics->bStickyWalking = false;
    }
    if (NSpatialComponent* spatial = GetComponent<NSpatialComponent>(this))
        spatial->GetHitHandlers().Add(&ToyImpact);
    if (PocketableComponent* pocketable = GetComponent<PocketableComponent>(this))
        pocketable->GetCallbacks().Add(&ToyPocketed);
    if (VolatileComponent* blastable = GetComponent<VolatileComponent>(this))
        blastable->GetCallbacks().Add(&ToyBlasted);
}

// The player and the health component may be missing; the two flags tell BuildKindWeights which of
// the facts it may use.
void CapsuleToy::ChooseKindAndColour()
{
    ToyKindDrawInput input;
    if (BrackwinApp* app = BrackwinApp::GetInstance())
    {
        for (int32_t kind = 0; kind < kToyKindCount; ++kind)
            input.mCounts[kind] = app->GetCapsules().CountKind(kind);
        if (auto* player = DynamicCast<BrackwinPlayer>(app->GetPlayerHandle().Get()))
        {
            input.mPlayerPresent = true;
            input.mStrikes = player->mStrikes;
            input.mInstructionIndex = player->mInstructionIndex;
        }
    }
    if (NHealthComponent* health = Cast<NHealthComponent>(FindObjectByGuid(kHealedEntityGuid)))
    {
        input.mHealthKnown = true;
        input.mHealth = health->Health;
    }
    // Two draws from the random source, kind first. Swapping them would give other toys for the
    // same sequence of numbers.
    SetKind(DrawKind(input, gRandomSource()));
    mCapsuleColour = CapsuleColour(ColourIndex(gRandomSource()));
    mAge = 0.0f;
}

void CapsuleToy::OnSpawned()
{
    NRenderableComponent* renderables = GetComponent<NRenderableComponent>(this);
    NSpatialComponent* spatial = GetComponent<NSpatialComponent>(this);
    NShadowComponent* shadow = GetComponent<NShadowComponent>(this);
    // The definition is outside input: without these blocks there is no toy to play with.
    if (!renderables || !spatial || !shadow || !GetComponent<PocketableComponent>(this) ||
        !GetComponent<VolatileComponent>(this))
    {
        ReportFileProblem("CapsuleToy: no toy set up, its definition lacks a Renderable, Spatial, Shadow, "
                          "Pocketable or Volatile block");
        return;
    }
    HookCallbacks();
    if (NCameraComponent* camera = GetComponent<NCameraComponent>(this))
        camera->SetCamera(NAppFrame::Get() != nullptr ? NAppFrame::Get()->GetCamera() : nullptr);
    ChooseKindAndColour();

    // Only the height is set here; x and y stay where the spawn put them.
    spatial->GetCurrent().mPosition.z = kDropHeight;
    spatial->SnapToCurrent();
    BuildRenderItems();
}

// Both meshes borrow shared geometry, but each gets a material of its own, which the destructor
// deletes. Adding the toy as parameter source sends their shader parameters to SetShaderParam.
void CapsuleToy::BuildRenderItems()
{
    NRenderableComponent* renderables = GetComponent<NRenderableComponent>(this);
    NRenderer* renderer = NRenderer::GetInstance();

    auto* capsule = new NMesh();
    UseSharedBuffers(*capsule, SharedShape::kIcosphere);
    capsule->mMaterial = new CapsuleMaterial();
    renderer->AddToRenderGroup(capsule, FixedName<"Capsules Group">());
    renderables->AddRenderable(gNullNameId, capsule);
    capsule->AddParamSource(this);

    // Kept in a member so SetShaderParam can tell the picture's requests from the capsule's.
    mPicture = new NMesh();
    UseSharedBuffers(*mPicture, SharedShape::kQuad);
    mPicture->mMaterial = new ToyMaterial();
    renderer->AddToRenderGroup(mPicture, FixedName<"Toys Group">());
    renderables->AddRenderable(PictureMeshId(), mPicture);
    mPicture->AddParamSource(this);

    AddShadowItem(this, kShadowSize);
}

void CapsuleToy::Tick(float dt, uint8_t mask)
{
    if (!(mask & kFixedStepGroup))
        return;
    NSpatialComponent* spatial = GetComponent<NSpatialComponent>(this);
    // A toy that fell off the table comes back above its centre, thrown upwards; its age and kind
    // carry on, so a bomb's fuse is not reset.
    if (spatial != nullptr && spatial->GetCurrent().mPosition.z < kFallLimit)
    {
        spatial->GetCurrent().mPosition = Vec3(0.0f, 0.0f, kDropHeight);
        spatial->GetCurrent().mVelocity = Vec3(0.0f, 0.0f, 15.0f);
        spatial->SnapToCurrent();
    }
    mAge += dt;
}

// The fuse is checked in the fixed steps, so the blast falls on the same step whatever the frame
// rate, while the warning is drawn in the late group.
void CapsuleToy::LateTick(float /*dt*/, uint8_t mask)
{
    if (mKind != kToyBomb)
        return;
    if ((mask & kFixedStepGroup) && mAge > kFuseAge)
        ExplodeToy(this);
    if ((mask & kLateGroup) && mAge >= kWarningAge)
        DrawWarning();
}

void CapsuleToy::ReadWarningTexts()
{
    gWarningTextsRead = true;
    for (int i = 0; i < 3; ++i)
        gWarningItems[i].mText = ParseMarkupText(
            NLocMgr::GetInstance()->GetString(FixedName<"BrackwinGame">(), gNullNameId, IndexedName<"Bomb%d">(i + 1)));
}

// Draws nothing while the bomb is in view. The three text items are shared by all toys, so scale,
// colours, shadow and position are set anew each time, and the scale goes in before the text is
// measured.
void CapsuleToy::DrawWarning()
{
    NAppFrame* game = NAppFrame::Get();
    NCamera* camera = game != nullptr ? game->GetCamera() : nullptr;
    NFont* font = game != nullptr ? NAppDrawing::Get()->GetGameFont() : nullptr;
    NSpatialComponent* spatial = GetComponent<NSpatialComponent>(this);
    const NAppScreen* screen = NAppScreen::Get();
    if (camera == nullptr || font == nullptr || spatial == nullptr || screen->GetChosenHeight() <= 0)
        return;
    Vec2 at;
    if (!PlaceWarning(spatial->GetCurrent().mPosition, *camera, at))
        return;

    if (!gWarningTextsRead)
        ReadWarningTexts();
    const float rate = FlashRate(mAge);
    const float t = game->GetClock().mGameTime;
    const int32_t index = rate > 0.0f ? FlashIndex(t, rate) : 0;
    NTextItem& item = gWarningItems[index];
    const float scale = rate > 0.0f ? WarningScale(t, rate) : 1.0f;
    item.mScaleX = scale;
    item.mScaleY = scale;
    item.mTopColor = kFontWhite;
    item.mBottomColor = kFontWhite;
    item.mShadowX = kWarningShadowOffset;
    item.mShadowY = kWarningShadowOffset;
    item.mShadowColor = kWarningShadow;
    float width = 0.0f;
    float height = 0.0f;
    font->MeasureTextItem(item, width, height);
    // The HUD is 1080 high and takes the screen's shape: 2560 by 1440 gives a width of 1920. The
    // height check above keeps this from dividing by zero.
    const float hudWidth = BrackwinPlayer::kHudHeight * static_cast<float>(screen->GetChosenWidth()) /
                           static_cast<float>(screen->GetChosenHeight());
    const float floor = BrackwinPlayer::StrikesTop(font->GetLineHeight()) - kWarningGap;
    const Vec2 corner = KeepApart(WarningCorner(at, width, height, hudWidth, floor), width, height, at,
                                  gPlacedWarnings, WarningArea(width, height, hudWidth, floor));
    // Stored with its shadow once its place is final, so later warnings in the frame keep clear of
    // it.
    gPlacedWarnings.Add(Vec4(corner.x, corner.y, corner.x + width + kWarningShadowOffset,
                             corner.y + height + kWarningShadowOffset));
    item.mX = corner.x;
    item.mY = corner.y;
    font->DrawTextItem(item);
}

// Answers for both meshes, telling them apart by origin. It returns true once it has set the
// parameter, and passes names it does not know to the base class.
bool CapsuleToy::SetShaderParam(NEffectParam* parameter, NHashedString techniqueId, NShaderParamSource* origin)
{
    static const NHashedString wvpId = Key("wvpMat");
    static const NHashedString worldId = Key("worldMat");
    static const NHashedString colourId = Key("CapsuleColor");
    static const NHashedString textureId = Key("ToyTexture");
    static const NHashedString alphaId = Key("Alpha");
    const NHashedString name = parameter->mNameId;
    NSpatialComponent* spatial = GetComponent<NSpatialComponent>(this);
    const bool picture = origin != nullptr && origin == static_cast<NShaderParamSource*>(mPicture);
    NAppFrame* game = NAppFrame::Get();
    if ((name == wvpId || name == worldId) && spatial != nullptr && game != nullptr)
    {
        if (picture)
        {
            if (name == worldId)
            {
                parameter->SetMatrix(NMatrix());
                return true;
            }
            // Facing the camera: the quad lies in z = 0 with its picture's top
            // along +x and its left along +y.
            NMatrix facing;
            if (NCamera* camera = game->GetCamera())
                facing = NMatrix::FromAxes(camera->mUp, camera->mLeft, camera->mForward);
            // Applied from left to right: scaled, turned to the camera, moved to the toy, then
            // taken through the game's view.
            parameter->SetMatrix(NMatrix::UniformScaling(kPictureScale) * facing *
                                 NMatrix::Translation(spatial->GetRender().mPosition) *
                                 game->GetViewProjectionMatrix());
            return true;
        }
        // Scaled before the world matrix, so the capsule grows about its own centre.
        const NMatrix world = NMatrix::UniformScaling(kRenderScale) * spatial->GetWorldMatrix();
        parameter->SetMatrix(name == wvpId ? world * game->GetViewProjectionMatrix() : world);
        return true;
    }
    // The capsule shader shares "Alpha" with the world tree's fading seed: a toy is always whole.
    if (name == alphaId)
    {
        parameter->SetFloat(1.0f);
        return true;
    }
    // Kinds other than the bomb get rate 0, so they keep their drawn colour and a steady picture.
    const float rate = mKind == kToyBomb ? FlashRate(mAge) : 0.0f;
    const float t = game != nullptr ? game->GetClock().mGameTime : 0.0f;
    if (name == colourId)
    {
        const Vec4 colour = rate > 0.0f ? BombPulseColour(t, rate) : mCapsuleColour;
        parameter->SetVector(colour.x, colour.y, colour.z, colour.w);
        return true;
    }
    if (name == textureId)
    {
        parameter->SetTexture(PictureTexture(mKind, rate > 0.0f ? FlashIndex(t, rate) : 0));
        return true;
    }
    return NShaderParamSource::SetShaderParam(parameter, techniqueId, origin);
}


// Also enters the pocket radar and the explosion, so one call covers all three classes.
void RegisterCapsuleToyClasses()
{
    gGameEntityRegistry.Set(CapsuleToy::StaticTypeId(), &CreateCapsuleToy);
    gGameEntityRegistry.Set(PocketRadar::StaticTypeId(), &CreatePocketRadar);
    gGameEntityRegistry.Set(Explosion::StaticTypeId(), &CreateExplosion);
}
