/*
 * Sets up the rolling ball and takes it through a game: its mesh, shadow and collision callbacks,
 * its falls and its text on screen. OnSpawned hangs the free functions on the components; from
 * then on a pocket or a bomb reaches the ball through Relaunch or Blasted, which hand a relocation
 * to the controller or an impulse to the physics. Tick works in the fixed step and counts strikes
 * and instruction time, and LateTick draws the HUD from those same fields. The arithmetic sits in
 * static functions that work from their arguments alone.
 */
#include "game/BrackwinPlayer.h"

#include "app/NAppDrawing.h"
#include "app/NAppFrame.h"
#include "app/NAppNames.h"
#include "app/NAppScreen.h"
#include "audio/NAudioMgr.h"
#include "components/NCameraComponent.h"
#include "components/NShadowComponent.h"
#include "core/MathUtil.h"
#include "core/NColor.h"
#include "core/NIndexedNames.h"
#include "core/NLog.h"
#include "core/RichText.h"
#include "entity/ComponentAccess.h"
#include "entity/NRenderableComponent.h"
#include "game/BrackwinApp.h"
#include "game/BrackwinPlayerControllerComponent.h"
#include "game/CapsuleToy.h"
#include "game/GameAudio.h"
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
#include "render/NRenderer.h"
#include "render/ProceduralMesh.h"
#include "ui/NLocMgr.h"

namespace
{
constexpr float kRelaunchRise = 2.25f + 0.5f;
constexpr float kStickyWalkingScalar = 12.0f;
constexpr float kShadowSize = 1.75f;
constexpr float kHudMeasureLimit = 2000.0f;
constexpr float kHudShadowOffset = 3.0f;
constexpr uint32_t kHudShadowColour = PackRGBA(0, 0, 0, 160);

NHashedString Key(const char* text)
{
    return NHashedString::FromText(text);
}

// Tests the class of whatever was hit; a primitive that is no entity gives false, so the callers
// treat it as ordinary ground or wall.
bool IsCapsuleToyPrimitive(const NCollisionHit& hit)
{
    static const NHashedString toy = Key("CapsuleToy");
    NEntity* entity = Cast<NEntity>(hit.mPrimitive.Get());
    return entity != nullptr && entity->IsA(toy);
}

Vec3 PositionOf(NEntity* entity)
{
    NSpatialComponent* spatial = GetComponent<NSpatialComponent>(entity);
    return spatial != nullptr ? spatial->GetCurrent().mPosition : Vec3();
}

void PlayJumpSound(NEntity* self, int32_t /*jump*/)
{
    PlaySoundAt(FixedName<"Boing">(), 1.0f, PositionOf(self));
}

// Toys make no bump here. The loudness comes from the previous state's velocity along the hit
// normal, so a glancing hit is quieter than a head-on one at the same speed.
void PlayBump(NEntity* self, const NCollisionHit& hit)
{
    if (IsCapsuleToyPrimitive(hit))
        return;
    NSpatialComponent* spatial = GetComponent<NSpatialComponent>(self);
    if (spatial == nullptr)
        return;
    const float volume = BrackwinPlayer::BumpVolume(Vec3Dot(spatial->GetPrevious().mVelocity, hit.mNormal));
    if (volume > 0.0f)
        PlaySoundAt(FixedName<"Bump">(), volume, hit.mPosition);
}

bool NeverWallHugs(NEntity* /*self*/, const NCollisionHit& /*hit*/)
{
    return false;
}

// The ball never stands on a toy; it rolls over it.
bool LandsUnlessOnToy(NEntity* /*self*/, const NCollisionHit& hit)
{
    return !IsCapsuleToyPrimitive(hit);
}

// All four components are checked before the sound, so either the whole relaunch is set going or
// nothing is. The sound is placed where the ball went in, because the move is only queued, and
// queued after it.
bool Relaunch(NEntity* self, NEntity* radar)
{
    NSpatialComponent* spatial = GetComponent<NSpatialComponent>(self);
    NPhysicsComponent* physics = GetComponent<NPhysicsComponent>(self);
    auto* controller = GetComponent<BrackwinPlayerControllerComponent>(self);
    NSpatialComponent* radarSpatial = radar != nullptr ? GetComponent<NSpatialComponent>(radar) : nullptr;
    if (spatial == nullptr || physics == nullptr || controller == nullptr || radarSpatial == nullptr)
        return false;
    PlaySoundAt(FixedName<"Pocket">(), 1.0f, spatial->GetCurrent().mPosition);
    const Vec3 radarPosition = radarSpatial->GetCurrent().mPosition;
    controller->QueueRelocation(BrackwinPlayer::RelaunchPosition(radarPosition),
                                BrackwinPlayer::RelaunchVelocity(radarPosition, physics->MOVEMENT_SPEED,
                                                                 physics->CANON_JUMP_UP));
    return false;
}

// Adds to the momentum the ball already has, so a blast bends its course rather than replacing it.
// Without physics on the ball or a position for the bomb, nothing happens.
bool Blasted(NEntity* self, NEntity* bomb)
{
    NSpatialComponent* spatial = GetComponent<NSpatialComponent>(self);
    NPhysicsComponent* physics = GetComponent<NPhysicsComponent>(self);
    NSpatialComponent* bombSpatial = bomb != nullptr ? GetComponent<NSpatialComponent>(bomb) : nullptr;
    if (spatial == nullptr || physics == nullptr || bombSpatial == nullptr)
        return false;
    // Into the momentum, which carries the ball's motion from step to step.
    physics->AddInertia(
        BrackwinPlayer::BlastImpulse(spatial->GetCurrent().mPosition, bombSpatial->GetCurrent().mPosition));
    return false;
}

NEntity* CreateBrackwinPlayer()
{
    return new BrackwinPlayer();
}
} // namespace

// A radar at (40, -20, 0) puts the ball at (-40, 20, 2.75); the rise is added to the radar's own
// height.
Vec3 BrackwinPlayer::RelaunchPosition(const Vec3& radarPosition)
{
    // Half a turn about the table's vertical axis: the opposite pocket.
    return Vec3(-radarPosition.x, -radarPosition.y, radarPosition.z + kRelaunchRise);
}

// Aims with the signs of the pocket's own coordinates. As RelaunchPosition puts the ball on the
// opposite side, that leads back across the table: for a radar at (40, -20, 0) the direction is
// about (0.707, -0.707) while the ball starts at (-40, 20). The upward speed is jumpUp alone;
// direction.z is dropped, yet a radar height other than zero still shortens the horizontal part.
Vec3 BrackwinPlayer::RelaunchVelocity(const Vec3& radarPosition, float movementSpeed, float jumpUp)
{
    // A coordinate within 1 of the axis counts as zero, so a pocket in the middle of a side sends
    // the ball straight across instead of slantwise: (0.5, 30, 0) gives the direction (0, 1, 0).
    const float sx = AbsF(radarPosition.x) > 1.0f ? SignF(radarPosition.x) : 0.0f;
    const float sy = AbsF(radarPosition.y) > 1.0f ? SignF(radarPosition.y) : 0.0f;
    Vec3 direction;
    Vec3Normalize(Vec3(sx, sy, radarPosition.z), direction);
    return Vec3(direction.x * movementSpeed, direction.y * movementSpeed, jumpUp);
}

// Pushes the ball straight away from the bomb, with a strength that grows with their distance: 1
// up to 3 units, 2 at 9 units and 3 from 15 units on. Height is part of the difference, so a ball
// above the bomb is lifted as well.
Vec3 BrackwinPlayer::BlastImpulse(const Vec3& ball, const Vec3& bomb)
{
    const Vec3 d = ball - bomb;
    const float factor = 2.0f * Clamp01((Vec3Length(d) - 3.0f) / 12.0f) + 1.0f;
    Vec3 direction;
    Vec3Normalize(d, direction);
    return direction * factor;
}

// The argument is the speed along the hit normal, negative when moving into the surface. From -5
// upwards the result is 0, so soft touches stay silent; -12.5 gives 0.5, and -20 or less gives
// full volume.
float BrackwinPlayer::BumpVolume(float a)
{
    return Clamp01((a + 5.0f) / -15.0f);
}

// An instruction is unseen for its first second, fades in over the next, is solid from 2 to 7 and
// fades out until 8. Timers of 1.25 and 7.75 both give 0.25; past 8 the clamp holds the result at
// 0.
float BrackwinPlayer::InstructionAlpha(float timer)
{
    if (timer <= 1.0f)
        return 0.0f;
    if (timer < 2.0f)
        return Clamp01(timer - 1.0f);
    if (timer > 7.0f)
        return Clamp01(8.0f - timer);
    return 1.0f;
}

// Derives the position from the fade, so the text slides in as it appears and back out as it goes.
// h stays between 0 and 0.5, the lower half of a smootherstep curve, which makes the text slow
// down gently towards its resting place: alpha 0 gives 112, 0.5 about 48.6 and 1 gives 32.
float BrackwinPlayer::InstructionTop(float alpha)
{
    const float h = (1.0f - alpha) / 2.0f;
    const float h3 = h * h * h;
    return 32.0f + 80.0f * 2.0f * (6.0f * h3 * h * h - 15.0f * h3 * h + 10.0f * h3);
}

NString BrackwinPlayer::StrikesLine(int32_t strikes, const NString& label, const NString& emptyMark,
                                    const NString& filledMark)
{
    NString line = label;
    line += " ";
    // Clamped so that the two loops together add exactly kStrikeMarks marks; Tick itself sets no
    // upper limit on the count.
    const int32_t filled = strikes < kStrikeMarks ? (strikes > 0 ? strikes : 0) : kStrikeMarks;
    for (int32_t i = 0; i < filled; ++i)
        line += filledMark;
    for (int32_t i = filled; i < kStrikeMarks; ++i)
        line += emptyMark;
    return line;
}

// The five required components are checked before anything is registered or created, so a faulty
// definition leaves no half-built ball. Physics and camera are optional and merely skipped when
// absent.
void BrackwinPlayer::OnSpawned()
{
    NSpatialComponent* spatial = GetComponent<NSpatialComponent>(this);
    NShadowComponent* shadow = GetComponent<NShadowComponent>(this);
    PocketableComponent* pocketable = GetComponent<PocketableComponent>(this);
    VolatileComponent* blastable = GetComponent<VolatileComponent>(this);
    NRenderableComponent* renderables = GetComponent<NRenderableComponent>(this);
    // The definition is outside input: without these blocks there is no ball to roll.
    if (!spatial || !shadow || !pocketable || !blastable || !renderables)
    {
        ReportFileProblem("BrackwinPlayer: no ball set up, its definition lacks a Spatial, Shadow, Pocketable, "
                          "Volatile or Renderable block");
        return;
    }
    if (NPhysicsComponent* physics = GetComponent<NPhysicsComponent>(this))
    {
        physics->mJumpCallbacks.Add(&PlayJumpSound);
        physics->mHitWallCallbacks.Add(&PlayBump);
        physics->mLandCallbacks.Add(&CapsuleToy::LandingBump);
        physics->mCanWallHugQueries.Add(&NeverWallHugs);
        physics->mCanLandQueries.Add(&LandsUnlessOnToy);
        physics->StickyWalkingScalar = kStickyWalkingScalar;
        physics->bStickyWalking = false;
    }

    // The ball hands its momentum to the toys it hits.
    spatial->GetHitHandlers().Add(&CapsuleToy::ToyImpact);

    if (NCameraComponent* camera = GetComponent<NCameraComponent>(this))
        camera->SetCamera(NAppFrame::Get() != nullptr ? NAppFrame::Get()->GetCamera() : nullptr);

    auto* ball = new NMesh();
    CreateIcosphereMesh(*ball);
    // Made for this ball alone; the destructor deletes it apart from the mesh.
    ball->mMaterial = new TwelveBallMaterial();
    NRenderer::GetInstance()->AddToRenderGroup(ball, FixedName<"__VELK_Default_Group">());
    // The null name is the key by which GetBallMesh finds the mesh again.
    renderables->AddRenderable(gNullNameId, ball);
    // Makes this entity's SetShaderParam a source for the mesh's matrices.
    ball->AddParamSource(this);

    spatial->GetCurrent().mPosition = StartPosition();
    spatial->GetCurrent().mVelocity = StartVelocity();
    // Has to follow the two writes, since it works from the current state.
    spatial->SnapToCurrent();

    // The shadow traces the ground with the small "Trace" sphere.
    AddShadowItem(this, kShadowSize);

    pocketable->GetCallbacks().Add(&Relaunch);
    blastable->GetCallbacks().Add(&Blasted);

    mStrikes = 0;
    mInstructionIndex = 0;
    mInstructionTimer = 0.0f;
}

// Returns at once outside the fixed step, so that dt is not added to the instruction time by other
// tick groups too.
void BrackwinPlayer::Tick(float dt, uint8_t mask)
{
    if (!(mask & kFixedStepGroup))
        return;
    AdvanceInstructions(dt);
    NSpatialComponent* spatial = GetComponent<NSpatialComponent>(this);
    if (spatial == nullptr || spatial->GetCurrent().mPosition.z >= kFallLimit)
        return;
    spatial->GetCurrent().mPosition = StartPosition();
    spatial->GetCurrent().mVelocity = StartVelocity();
    spatial->SnapToCurrent();
    // The ball is put back on every fall, the last one included. Counting comes before the test,
    // so the third fall makes 3 and ends the game.
    ++mStrikes;
    if (mStrikes > 2)
    {
        // An end already reached stays as it is.
        if (BrackwinApp* game = BrackwinApp::GetInstance())
            game->EnterEndState(kGameOver);
    }
    if (const NAppNames* names = NAppNames::Get())
        NAudioMgr::GetInstance()->PlaySoundEx(FixedName<"Quiler">(), names->GetSFXBusId(), false, 0.0f, 0.8f, 0.0f,
                                              0.0f);
    // The position is read after the reset, so this sounds at the start position and not where the
    // ball fell.
    PlaySoundAt(FixedName<"Whoosh">(), 1.0f, spatial->GetCurrent().mPosition);
}

void BrackwinPlayer::LateTick(float /*dt*/, uint8_t mask)
{
    if (!(mask & kLateGroup))
        return;
    const NAppDrawing* drawing = NAppDrawing::Get();
    const NAppScreen* screen = NAppScreen::Get();
    NFont* font = drawing != nullptr ? drawing->GetGameFont() : nullptr;
    const int32_t height = screen != nullptr ? screen->GetChosenHeight() : 0;
    // A height of 0 also covers a missing screen, so the fallback avoids both a division by zero
    // and a null pointer. The HUD's height is fixed and its width follows the aspect: 1024 by 768
    // gives kHudHeight times 1.333.
    const float aspect = height > 0 ? float(screen->GetChosenWidth()) / float(height) : 16.0f / 9.0f;
    UpdateHud(font, kHudHeight * aspect);
}

void BrackwinPlayer::AdvanceInstructions(float dt)
{
    if (mInstructionIndex >= kInstructionCount)
        return;
    mInstructionTimer += dt;
    // The next instruction starts from zero, dropping any excess over 8 seconds. Once the index
    // reaches kInstructionCount, the timer stands still and UpdateHud draws no more instructions.
    if (mInstructionTimer > 8.0f)
    {
        ++mInstructionIndex;
        mInstructionTimer = 0.0f;
    }
}

// Without a font not even the texts are read; that waits for the first call that can draw.
// virtualWidth only sets where the instruction wraps, leaving a margin on both sides.
void BrackwinPlayer::UpdateHud(NFont* font, float virtualWidth)
{
    if (font == nullptr)
        return;
    ReadHudTexts();
    // During the first second the alpha is 0, so the item is not drawn at all.
    if (mInstructionIndex < kInstructionCount && mInstructionTimer > 1.0f)
    {
        const float alpha = InstructionAlpha(mInstructionTimer);
        NTextItem& item = mInstructionItems[mInstructionIndex];
        item.mX = kHudMargin;
        item.mY = InstructionTop(alpha);
        item.mWrapWidth = virtualWidth - 2.0f * kHudMargin;
        item.mMaxHeight = kHudMeasureLimit;
        // The cast cuts off the fraction: alpha 0.5 gives 127.
        item.mTopColor = item.mBottomColor = PackRGBA(255, 255, 255, uint8_t(alpha * 255.0f));
        item.mShadowX = item.mShadowY = kHudShadowOffset;
        item.mShadowColor = kHudShadowColour;
        font->DrawTextItem(item);
    }
    NTextItem& strikes = mStrikesItem;
    // The line is put together again only when the count has changed; its place and shadow are set
    // on each call.
    if (mStrikesShown != mStrikes)
    {
        strikes.mText = StrikesLine(mStrikes, mStrikesLabel, mStrikeEmpty, mStrikeFilled);
        mStrikesShown = mStrikes;
    }
    strikes.mX = kHudMargin;
    strikes.mY = StrikesTop(font->GetLineHeight());
    strikes.mShadowX = strikes.mShadowY = kHudShadowOffset;
    strikes.mShadowColor = kHudShadowColour;
    font->DrawTextItem(strikes);
}

// Reads and parses the strings once per player object, so a language chosen later does not reach
// texts already read. It has to run before StrikesLine is called, which needs the label and both
// marks.
void BrackwinPlayer::ReadHudTexts()
{
    if (mHudTextsRead)
        return;
    mHudTextsRead = true;
    const NLocMgr* loc = NLocMgr::GetInstance();
    const NHashedString table = FixedName<"BrackwinGame">();
    auto text = [&](NHashedString key) { return ParseMarkupText(loc->GetString(table, gNullNameId, key)); };
    // The keys count from 1 and the array from 0: Instr1 fills item 0.
    for (int32_t i = 0; i < kInstructionCount; ++i)
        mInstructionItems[i].mText = text(IndexedName<"Instr%d">(i + 1));
    mStrikesLabel = text(FixedName<"Strikes">());
    mStrikeEmpty = text(FixedName<"StrikeEmpty">());
    mStrikeFilled = text(FixedName<"StrikeFilled">());
}

// Answers only for the two matrices that depend on where the ball is; other parameters go to the
// base class.
bool BrackwinPlayer::SetShaderParam(NEffectParam* parameter, NHashedString techniqueId, NShaderParamSource* origin)
{
    static const NHashedString worldViewProjection = Key("wvpMat");
    static const NHashedString worldMatrix = Key("worldMat");
    if (parameter->mNameId != worldViewProjection && parameter->mNameId != worldMatrix)
        return NActorEntity::SetShaderParam(parameter, techniqueId, origin);
    NSpatialComponent* spatial = GetComponent<NSpatialComponent>(this);
    // The order matters: scale first, then the ball's pose, then the view-projection. Scaling
    // after the pose would scale the position as well. Without an application, wvpMat receives the
    // world matrix alone.
    NMatrix world = NMatrix::UniformScaling(kRenderScale);
    if (spatial != nullptr)
        world = world * spatial->GetWorldMatrix();
    NAppFrame* app = NAppFrame::Get();
    if (parameter->mNameId == worldViewProjection && app != nullptr)
        world = world * app->GetViewProjectionMatrix();
    parameter->SetMatrix(world);
    return true;
}

// Gives null when OnSpawned stopped before adding the ball, so callers must check.
NMesh* BrackwinPlayer::GetBallMesh()
{
    NRenderableComponent* renderables = GetComponent<NRenderableComponent>(this);
    NRenderObject* object = renderables != nullptr ? renderables->FindRenderable(gNullNameId) : nullptr;
    return object != nullptr ? DynamicCast<NMesh>(static_cast<NRenderableInterface*>(object)) : nullptr;
}

// Materials and buffers go first, while the list still leads to the meshes, and the renderables
// are released last. The shadow item is passed over because only the ball's material was created
// by this class.
BrackwinPlayer::~BrackwinPlayer()
{
    NRenderableComponent* renderables = GetComponent<NRenderableComponent>(this);
    if (renderables == nullptr)
        return;
    // When there is no renderer, only the buffer release is skipped; the material is still
    // deleted.
    NRenderer* renderer = NRenderer::GetExisting();
    for (auto* node = renderables->GetRenderables().GetFirst(); node != nullptr; node = node->Successor())
    {
        // Every render object of the player is a renderable of the renderer.
        auto* mesh = DynamicCast<NMesh>(static_cast<NRenderableInterface*>(node->GetValue()));
        if (mesh == nullptr || IsShadowItem(mesh))
            continue;
        delete mesh->mMaterial;
        // Cleared so that the mesh keeps no pointer to the deleted material through the steps that
        // follow.
        mesh->mMaterial = nullptr;
        if (renderer != nullptr)
            renderer->ReleaseMeshBuffers(*mesh);
    }
    renderables->ReleaseRenderables();
}

// Files the factory under the same class name that StartNewGame passes when it spawns the player.
void RegisterBrackwinPlayerClass()
{
    gGameEntityRegistry.Set(FixedName<"BrackwinPlayer">(), &CreateBrackwinPlayer);
}
