// A game's course: from StartNewGame through the capsule-toy drops to the end
// state, its slow-down and the game-end menu, and back to the title screen.

#include "game/BrackwinApp.h"

#include "audio/NAudioMgr.h"
#include "core/MathUtil.h"
#include "core/NTaskList.h"
#include "data/NSaveMgr.h"
#include "entity/ComponentAccess.h"
#include "entity/EntitySpawn.h"
#include "entity/NEntity.h"
#include "game/CapsuleToy.h"
#include "game/GameFlow.h"
#include "game/WorldTree.h"
#include "physics/NSpatialComponent.h"

namespace
{
NHashedString DilationId()
{
    return FixedName<"EndGameDilation">();
}

// Looping from the start at full volume, no fade, centred.
uint32_t PlayLoop(NHashedString sound, NHashedString bus, float volume)
{
    return NAudioMgr::GetInstance()->PlaySoundEx(sound, bus, true, 0.0f, volume, 0.0f, 0.0f);
}
} // namespace

bool BrackwinApp::StartNewGame()
{
    NBaseGame::StartNewGame();
    NAudioMgr* audio = NAudioMgr::GetInstance();
    audio->StopSound(FixedName<"Glad_Bass">(), 0.0f);
    PlayLoop(FixedName<"Glad_Full">(), GetBGMBusId(), 1.0f);
    // One rolling voice at a time: the player controller drives the newest.
    if (mRollingVoice != 0)
        audio->StopSound(FixedName<"Rolling">(), 0.0f);
    mRollingVoice = PlayLoop(FixedName<"Rolling">(), GetSFXBusId(), 0.0f);

    mPlayer = SpawnGameEntity(FixedName<"BrackwinPlayer.ndd">(), FixedName<"BrackwinPlayer">());
    mWorld = SpawnGameEntity(FixedName<"BrackwinWorld.ndd">(), FixedName<"BrackwinWorld">());

    Vec3 pockets[kPocketCount];
    ComputePocketPositions(pockets);
    for (const Vec3& pocket : pockets)
    {
        NEntity* radar = SpawnGameEntity(FixedName<"PocketRadar.ndd">(), FixedName<"PocketRadar">());
        if (radar != nullptr && PlaceGameEntity(radar, pocket))
            AddObject(radar);
        else
            DeleteEntity(radar);
    }

    // The toys themselves are in the object list.
    mCapsules.RemoveAll();
    CapsuleToy::ReadWarningTexts();
    mSpawnTimer = 0.0f;
    mToysToSpawn = kToysPerGame;

    if (NEntity* tree = SpawnGameEntity(FixedName<"WorldTree.ndd">(), FixedName<"WorldTree">()))
        AddObject(tree);

    WarmExplosion();
    mEndCountdown = -1.0f;
    mEndState = kGamePlaying;
    SetTimeScale(DilationId(), 1.0f);
    return true;
}

void BrackwinApp::SpawnCapsuleToys(float dt)
{
    if (mToysToSpawn < 1)
        return;
    mSpawnTimer -= dt;
    if (mSpawnTimer > 0.0f)
        return;
    const NHashedString toyClass = FixedName<"CapsuleToy">();
    while (mToysToSpawn > 0)
    {
        --mToysToSpawn;
        if (NEntity* toy = SpawnGameEntity(FixedName<"CapsuleToy.ndd">(), toyClass, true))
        {
            mCapsules.Add(toy->IsA(toyClass) ? toy : nullptr);
            if (NSpatialComponent* spatial = GetComponent<NSpatialComponent>(toy))
            {
                DrawDroppedToyState(spatial->GetCurrent());
                spatial->SnapToCurrent();
                AddObject(toy);
            }
        }
        mSpawnTimer += ToyDropInterval(mCapsules.GetCount());
        if (mSpawnTimer > 0.0f)
            return;
    }
}

void BrackwinApp::UpdateEndOfGame()
{
    if (mEndState == kGamePlaying)
        return;
    SetTimeScale(DilationId(), Clamp01(mEndCountdown / kEndCountdown));
    // Engine time: the slow-down does not slow itself, and an open menu does not
    // stop it.
    mEndCountdown -= mClock.mEngineDelta;
    if (mEndCountdown > 0.0f)
        return;
    const bool menuOpen = mServices.menus && mServices.menus->BlockingCount() > 0;
    if (!menuOpen && GetGameMenuAccess().openGameEnd)
        GetGameMenuAccess().openGameEnd(mEndState == kGameVictory);
}

void BrackwinApp::EnterEndState(int32_t state)
{
    if (mEndState != kGamePlaying || state == kGamePlaying)
        return;
    mEndState = state;
    mEndCountdown = kEndCountdown;
}

void BrackwinApp::CancelGameOver()
{
    if (mEndState != kGameOver)
        return;
    mEndState = kGamePlaying;
    mEndCountdown = -1.0f;
    SetTimeScale(DilationId(), 1.0f);
}

void BrackwinApp::UnloadWorld(bool)
{
    NAudioMgr* audio = NAudioMgr::GetInstance();
    audio->StopSound(FixedName<"Glad_Full">(), 0.0f);
    // Left playing, the last rolling volume would loop over the menus and each
    // game would add a voice.
    audio->StopSound(FixedName<"Rolling">(), 0.0f);
    mRollingVoice = 0;
    DeleteAllObjects(false);
    // Deleting the tree saved its state under its GUID; the next game's tree
    // would take it back and start with this game's battery.
    NSaveMgr::GetInstance()->RemoveEntityState(kWorldTreeGuid);
    DeleteEntity(mPlayer);
    mPlayer = nullptr;
    DeleteEntity(mWorld);
    mWorld = nullptr;
}

void BrackwinApp::EnterTitleScreen(int which)
{
    NBaseGame::EnterTitleScreen(which);
    // Ending tasks can spawn objects and queue tasks: once more.
    DeleteAllObjects(false);
    NTaskList::GetInstance()->EndAll(false);
    PlayLoop(FixedName<"Glad_Bass">(), GetBGMBusId(), 1.0f);
}
