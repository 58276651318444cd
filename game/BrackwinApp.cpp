/*
 * Extends the base game with the game's own packages, texts, fonts, render path, audio filters and
 * controls; nearly all overrides run the base step first and then add theirs. The fonts, glyphs
 * and explosion emitter made in PreLoadEngineAssets belong to this class and go through
 * ReleaseGameAssets, which a repeated preload, shutdown and the destructor share. The single
 * explosion emitter can be taken out and handed back, and a short warm-up counted down in Update
 * draws it beforehand. Update also samples the shake noise into angles, which
 * GetViewProjectionMatrix later applies to the camera.
 */
#include "game/BrackwinApp.h"

#include "app/NAppFrame.h"
#include "audio/NAudioMgr.h"
#include "components/NBasingComponent.h"
#include "components/NCamera.h"
#include "core/NNoiseGenerator.h"
#include "data/NDefCache.h"
#include "data/NStreamMgr.h"
#include "entity/CommandText.h"
#include "entity/ComponentAccess.h"
#include "entity/NEntity.h"
#include "game/BrackwinOptionsMenu.h"
#include "game/BrackwinWorld.h"
#include "game/CapsuleToy.h"
#include "game/CameraShake.h"
#include "game/Explosion.h"
#include "game/GameAudio.h"
#include "game/GameCamera.h"
#include "game/GameChains.h"
#include "game/GameControls.h"
#include "game/GameEndMenu.h"
#include "game/GameFonts.h"
#include "game/GameMaterials.h"
#include "game/GameplayConnection.h"
#include "game/HudGlyphs.h"
#include "physics/NCollisionMgr.h"
#include "render/NGlyphAliasMap.h"
#include "render/NParticleEmitter.h"
#include "render/NRenderGroup.h"
#include "render/NRenderer.h"

#include <cstdio>
#include <cstdlib>
#include <utility>

namespace
{
// The game's camera, as positional sounds and the capsule sort read it.
bool ReadCamera(NGameCameraView& out)
{
    NCamera* camera = NAppFrame::Get()->GetCamera();
    if (!camera)
        return false;
    // PlaceCamera writes only the position and forward vector and marks the camera dirty, so the
    // update has to come before the vectors, mLeft among them, are read.
    camera->UpdateMatrices();
    out.mPosition = camera->mPosition;
    out.mForward = camera->mForward;
    out.mLeft = camera->mLeft;
    return true;
}

void PlaceCamera(const Vec3& position, const Vec3& target)
{
    NCamera* camera = NAppFrame::Get()->GetCamera();
    Vec3 forward;
    Vec3Normalize(target - position, forward);
    // When the direction comes out as zero, nothing is written, so the camera keeps both its old
    // position and its old aim.
    if (!camera || Vec3LengthSq(forward) == 0.0f)
        return;
    camera->mPosition = position;
    camera->mForward = forward;
    camera->MarkDirty();
}

// Takes the pointer by reference and nulls it, so a second release does nothing. The object leaves
// the render groups before it is deleted, or they would keep a dangling pointer. GetExisting
// allows for a renderer that is already gone.
template <class T>
void Release(T*& object)
{
    if (!object)
        return;
    if (NRenderer* renderer = NRenderer::GetExisting())
        renderer->RemoveFromAllRenderGroups(object);
    delete object->mMaterial;
    delete object;
    object = nullptr;
}
} // namespace

// The gameplay camera's entry of the service table is there before start-up
// checks the table.
BrackwinApp::BrackwinApp()
{
    ConnectGameplay(*this);
}

// Gives -1 for an entity without a basing component, 0 for one with no base and 1 for one that has
// a base. Only the last case writes outBase, so callers must not read it after the other two.
int32_t BrackwinApp::GetBasingState(NHandle entity, uint32_t* outBase) const
{
    const NBasingComponent* basing = Cast<NBasingComponent>(entity);
    if (!basing)
        return -1;
    if (!basing->GetBase())
        return 0;
    *outBase = basing->GetBase()->GetHandle().GetNumber();
    return 1;
}

void BrackwinApp::TeardownEarly()
{
    TeardownGameplay();
    NCollisionMgr::DestroyInstance();
}

BrackwinApp::~BrackwinApp()
{
    // Normally gone with shutdown; a run that never got there leaves them.
    ReleaseGameAssets();
    delete mShakeNoise;
}

int BrackwinApp::GetProjectChangeList() const
{
    NString value;
    mVersionInfo.GetValue(FixedName<"Version">(), FixedName<"GameVersion">(), value);
    return atoi(value.GetText());
}

const char* BrackwinApp::GetVersionString() const
{
    // The text lives in a member that the next call rewrites. Change list 37 gives "0.00.0037"; a
    // number above four digits is not cut to four.
    snprintf(mVersion, sizeof(mVersion), "%d.%02d.%04d", 0, 0, GetProjectChangeList());
    return mVersion;
}

NHandle BrackwinApp::GetPlayerHandle() const
{
    return HandleOf(mPlayer);
}

NHandle BrackwinApp::GetWorldHandle() const
{
    return HandleOf(mWorld);
}

void BrackwinApp::addStreamSources()
{
    NBaseGame::addStreamSources();
    AddRequiredPackage("Brackwin.npk");
    // Without these the game still plays: without pictures, sound or its version.
    NStreamMgr* streams = NStreamMgr::GetInstance();
    for (const char* package : {"BrackwinHeavy.npk", "BrackwinAudio.npk", "BrackwinVersion.npk"})
        streams->AddPackageSource(package);
}

void BrackwinApp::AddLocStringFiles()
{
    NBaseGame::AddLocStringFiles();
    if (!mServices.localization)
        return;
    for (const char* file : {"Controls.txt", "BrackwinMenus.txt", "BrackwinGame.txt"})
        mServices.localization->AddStringFile(file);
}

void BrackwinApp::preinit()
{
    NBaseGame::preinit();
    // After the engine's entries: names both know go to the engine.
    AppendGameChainEntries();
    RegisterBrackwinWorld();
    InstallGameMenuAccess();
}

void BrackwinApp::init()
{
    NBaseGame::init();
    if (HasStartFailed())
        return;
    // Must be set before SetUpCameraAndCollision, which places the first view through this table.
    GetGameCameraAccess() = NGameCameraAccess{&ReadCamera, &PlaceCamera};
    RegisterSoundCueTable();
    SetUpCameraAndCollision();
    ApplyBrightness();
}

void BrackwinApp::SetUpCameraAndCollision()
{
    delete mShakeNoise;
    mShakeNoise = new NNoiseGenerator();
    // Looks at the origin from three units back on x and y and two up: the direction (3, 3, -2)
    // normalizes to about (0.64, 0.64, -0.43).
    if (const auto place = GetGameCameraAccess().place)
        place(Vec3(-3.0f, -3.0f, 2.0f), Vec3(0.0f, 0.0f, 0.0f));
    gUpVector = Vec3(0.0f, 0.0f, 1.0f);
    NCollisionMgr::GetInstance()->SetSkinMargin(0.015f);
}

void BrackwinApp::shutdown()
{
    if (mServices.menus)
        mServices.menus->DestroyAll();
    NAudioMgr* audio = NAudioMgr::GetInstance();
    audio->ReleaseAllSounds();
    // Comes before the objects are deleted. It also clears mKeepsExplosionEmitter, so an emitter
    // offered back during that deletion is refused instead of being stored after the release.
    ReleaseGameAssets();
    DeleteAllObjects(false);
    if (const uint32_t boop = audio->FindSound(FixedName<"Boop">()))
        audio->DestroyObject(boop);
    delete mShakeNoise;
    // Nulled because the destructor deletes it again and the shake code tests it for null.
    mShakeNoise = nullptr;
    NBaseGame::shutdown();
    GetGameCameraAccess() = NGameCameraAccess();
}

void BrackwinApp::PreLoadEngineAssets()
{
    NBaseGame::PreLoadEngineAssets();
    // A repeated preload drops the earlier set first; overwriting the pointers below would leak
    // it.
    ReleaseGameAssets();
    mMenuFont = new PrimaryFont();
    mMenuFont->mMaterial = CreateMenuGlyphMaterialInstance();
    NRenderer::GetInstance()->AddToRenderGroup(mMenuFont, GetMenuGroupId());
    // Inline pictures in menu texts come from the menus' variants.
    static constexpr NFixedNameGetter kMenuVariants[][2] = {{FixedName<"xbox">, FixedName<"xbox_menu">},
                                                            {FixedName<"ps">, FixedName<"ps_menu">},
                                                            {FixedName<"gen">, FixedName<"gen_menu">},
                                                            {FixedName<"ui">, FixedName<"ui_menu">}};
    for (const auto& variant : kMenuVariants)
        mMenuFont->SetGlyphUsage(variant[0](), variant[1]());
    mGameFont = new GameFont();
    mHudGlyphs = new HUDGlyphs();
    mHudGlyphs->mMaterial = CreateGameGlyphMaterialInstance();
    NRenderer::GetInstance()->AddToRenderGroup(mHudGlyphs, FixedName<"Glyph Group">());
    const NHashedString hud = FixedName<"hud">();
    const NHashedString hudGlyphs = FixedName<"hud_glyphs">();
    // The map is given the raw pointer under this pair of names. ReleaseGameAssets registers null
    // under the same pair, so both places must keep the names alike.
    NGlyphAliasMap::GetInstance()->Register(hud, hudGlyphs, mHudGlyphs);
    mGameFont->mMaterial = CreateGameFontMaterialInstance();
    NRenderer::GetInstance()->AddToRenderGroup(mGameFont, FixedName<"Font Group">());
    mGameFont->SetGlyphUsage(hud, hudGlyphs);
    mExplosionEmitter = MakeExplosionEmitter();
    // From here on KeepExplosionEmitter may accept an emitter.
    mKeepsExplosionEmitter = true;
    // Read now, not in the frame of the first bomb.
    NDefCache::GetInstance().GetDefinition(FixedName<"Explosion.ndd">());
}

NFont* BrackwinApp::GetMenuFont() const
{
    return mMenuFont;
}

NFont* BrackwinApp::GetGameFont() const
{
    return mGameFont;
}

NMenu* BrackwinApp::CreateOptionsMenu()
{
    auto* options = new BrackwinOptionsMenu();
    options->BuildItems();
    return options;
}

NMaterial* BrackwinApp::CreateMenuUnderlayMaterial()
{
    auto* material = new BrackwinUnderlayMaterial();
    material->LoadResources();
    return material;
}

void BrackwinApp::ReleaseGameAssets()
{
    Release(mMenuFont);
    // The alias is cleared while the glyphs still exist, so the map is not left with a deleted
    // pointer.
    if (mHudGlyphs)
        NGlyphAliasMap::GetInstance()->Register(FixedName<"hud">(), FixedName<"hud_glyphs">(), nullptr);
    Release(mHudGlyphs);
    Release(mGameFont);
    // Zeroing the count is enough here, since Release takes the emitter out of its groups and
    // deletes it along with its warm-up particle.
    mExplosionWarmUpdates = 0;
    Release(mExplosionEmitter);
    mKeepsExplosionEmitter = false;
}

// Passes ownership to the caller and leaves the slot empty, so a second call before the emitter is
// returned gives null. A running warm-up ends first, so its particle and group do not go along.
NParticleEmitter* BrackwinApp::TakeExplosionEmitter()
{
    if (mExplosionWarmUpdates > 0)
        EndExplosionWarmUp();
    return std::exchange(mExplosionEmitter, nullptr);
}

// True means the app now owns the emitter; false leaves it with the caller. If two come back, the
// first fills the slot and the second is refused. Particles and render groups stay as handed in.
bool BrackwinApp::KeepExplosionEmitter(NParticleEmitter* emitter)
{
    if (!mKeepsExplosionEmitter || mExplosionEmitter != nullptr || emitter == nullptr)
        return false;
    mExplosionEmitter = emitter;
    return true;
}

// Draws the kept emitter ahead of its first real use with one particle of no size and no colour.
// It does nothing while the emitter is out or a warm-up is running, so the particle is not added
// twice.
void BrackwinApp::WarmExplosion()
{
    if (mExplosionEmitter == nullptr || mExplosionWarmUpdates > 0)
        return;
    NParticle particle;
    particle.mHalfWidth = 0.0f;
    particle.mHalfHeight = 0.0f;
    particle.mColor = NColor32(0, 0, 0, 0);
    mExplosionEmitter->mParticles.Add(particle);
    NRenderer::GetInstance()->AddToRenderGroup(mExplosionEmitter, FixedName<"Explosions Group">());
    // Two updates: a game started before this frame's update or after it is
    // drawn by at least one frame before the particle goes.
    mExplosionWarmUpdates = 2;
}

void BrackwinApp::EndExplosionWarmUp()
{
    // Reset before the null test, so the count stops even when there is no emitter.
    mExplosionWarmUpdates = 0;
    if (mExplosionEmitter == nullptr)
        return;
    if (NRenderer* renderer = NRenderer::GetExisting())
        renderer->RemoveFromAllRenderGroups(mExplosionEmitter);
    mExplosionEmitter->mParticles.SetCount(0);
}

void BrackwinApp::CreateRenderPasses()
{
    NBaseGame::CreateRenderPasses();
    if (mServices.render)
        mServices.render->LoadRenderPath("RenderPath_Brackwin.ndd");
}

void BrackwinApp::CreateAudioBuses()
{
    NBaseGame::CreateAudioBuses();
    InstallBusFilter(GetSFXBusId(), BuildSfxBusFilter());
    InstallBusFilter(GetBGMBusId(), BuildBgmBusFilter());
}

void BrackwinApp::CreateControls()
{
    // Before the engine's groups.
    CreateGameControls();
    NBaseGame::CreateControls();
}

void BrackwinApp::SetUpDefaultControlBindings()
{
    NBaseGame::SetUpDefaultControlBindings();
    BindGameDefaults();
}

void BrackwinApp::FixedUpdate()
{
    NBaseGame::FixedUpdate();
    // Follows the base's step, so toys spawned now are not part of the step just made.
    SpawnCapsuleToys(mClock.mFixedStepLength);
    // After the sweep of dead entities: a deferred line may find its entities gone.
    FlushDeferredCommands();
}

void BrackwinApp::Update()
{
    // The bombs' warnings of this frame are placed anew in its late update.
    CapsuleToy::ClearWarnings();
    NBaseGame::Update();
    // A count of 2 falls to 1 in the first update and to 0 in the second, which ends the warm-up.
    // The first test keeps it from going below zero.
    if (mExplosionWarmUpdates > 0 && --mExplosionWarmUpdates == 0)
        EndExplosionWarmUp();
    UpdateCameraShake();
    UpdateEndOfGame();
}

// Sampling once per update gives every view matrix asked for until the next one the same angles.
// The rate is set each time, so a noise made anew by SetUpCameraAndCollision gets it too.
void BrackwinApp::UpdateCameraShake()
{
    if (mShakeNoise == nullptr)
        return;
    // The shake wanders four times faster than the noise's own pace.
    mShakeNoise->SetRateFactor(4.0f);
    Vec2 sample;
    mShakeNoise->Sample(sample);
    mShakeAngles = ShakeAnglesForSample(sample);
}

// The angles keep their last sample once the noise is gone, so a zero amount is what stills the
// view. Without a camera the result is a default matrix.
NMatrix BrackwinApp::GetViewProjectionMatrix()
{
    NCamera* camera = GetCamera();
    if (camera == nullptr)
        return NMatrix();
    // Without the noise (before init, after shutdown) the view stays still.
    return ShakenViewProjection(*camera, mShakeAngles, mShakeNoise != nullptr ? mShakeAmount : 0.0f);
}
