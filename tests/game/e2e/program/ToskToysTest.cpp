// A test build of the Marrowby_TOSK program whose application plays a game by
// script: it chooses New Game on the title menu as the menu does, then drops the first three fruit
// toys it sees into pockets (they fall through the wells onto the radars),
// then turns one toy at a time, far from the ball, into a bomb about to go
// off, until the third strike ends the game and its end menu opens. It writes
// what happened to the log ("Toys test: pocketed 1", "Toys test: strikes 1",
// "Toys test: explosion shown", "Toys test: game over with 3 strikes", "Toys
// test: GameEndMenu open, victory 0"). Everything else is the program's.

#include "core/NLog.h"
#include "entity/ComponentAccess.h"
#include "game/BrackwinApp.h"
#include "game/BrackwinPlayer.h"
#include "game/CapsuleToy.h"
#include "game/Explosion.h"
#include "game/GameEndMenu.h"
#include "game/GameFlow.h"
#include "game/program/ToskProgram.h"
#include "physics/NSpatialComponent.h"
#include "ui/NMenuMgr.h"
#include "ui/TitleMenu.h"

#include <cstdio>

namespace
{
constexpr int kToysToPocket = 3;

void Log(const char* format, int value)
{
    char line[96];
    std::snprintf(line, sizeof line, format, value);
    WriteLogLine(line);
}

class ToysTestApp : public BrackwinApp
{
public:
    void Update() override
    {
        BrackwinApp::Update();
        NMenuMgr* menus = NMenuMgr::GetExisting();
        if (mFinished && !mEndMenuSeen && menus != nullptr)
        {
            if (const auto* end = dynamic_cast<const GameEndMenu*>(menus->GetTopMenu()))
            {
                mEndMenuSeen = true;
                Log("Toys test: GameEndMenu open, victory %d", end->GetState().IsVictory() ? 1 : 0);
            }
        }
        if (mStarted || menus == nullptr || dynamic_cast<const TitleMenu*>(menus->GetTopMenu()) == nullptr)
            return;
        mStarted = true;
        LeaveGame(false);
        if (StartNewGame())
            menus->CloseAll(NMenuMgr::kForward);
        WriteLogLine("Toys test: new game");
    }

    void FixedUpdate() override
    {
        BrackwinApp::FixedUpdate();
        auto* player = DynamicCast<BrackwinPlayer>(GetPlayerHandle().Get());
        if (player == nullptr || mFinished)
            return;
        FollowPocketedToys();
        if (mPocketed < kToysToPocket)
            DropFruitIntoPockets();
        else
            SetOffBombs(*player);
        for (NEntity* object : GetObjects())
        {
            if (!mExplosionSeen && object != nullptr && object->IsA(Explosion::StaticTypeId()))
            {
                mExplosionSeen = true;
                WriteLogLine("Toys test: explosion shown");
            }
        }
        if (player->mStrikes != mStrikes)
        {
            mStrikes = player->mStrikes;
            Log("Toys test: strikes %d", mStrikes);
        }
        if (GetEndState() == kGameOver)
        {
            mFinished = true;
            Log("Toys test: game over with %d strikes", player->mStrikes);
        }
    }

private:
    // A toy sent to a pocket that has left play was pocketed.
    void FollowPocketedToys()
    {
        for (uint32_t i = 0; i < mSent.GetCount();)
        {
            if (mSent[i].Get() != nullptr)
            {
                ++i;
                continue;
            }
            mSent.RemoveAt(i);
            Log("Toys test: pocketed %d", ++mPocketed);
        }
    }

    void DropFruitIntoPockets()
    {
        Vec3 pockets[kPocketCount];
        ComputePocketPositions(pockets);
        for (NEntity* entity : GetCapsules())
        {
            auto* toy = DynamicCast<CapsuleToy>(entity);
            if (toy == nullptr || toy->mKind == kToyBomb || toy->mAge < 1.0f || mSentCount >= kToysToPocket)
                continue;
            bool sent = false;
            for (const NHandle& handle : mSent)
                sent = sent || handle.Get() == toy;
            if (sent)
                continue;
            const Vec3& pocket = pockets[mSentCount % kPocketCount];
            NSpatialComponent* spatial = GetComponent<NSpatialComponent>(toy);
            spatial->GetCurrent().mPosition = Vec3(pocket.x, pocket.y, 2.0f);
            spatial->GetCurrent().mVelocity = Vec3(0.0f, 0.0f, -10.0f);
            spatial->SnapToCurrent();
            mSent.Add(toy->GetHandle());
            ++mSentCount;
        }
    }

    // One bomb at a time on the far half of the table, its fuse nearly burnt.
    void SetOffBombs(const BrackwinPlayer& player)
    {
        if (mBomb.Get() != nullptr || player.mStrikes >= 3)
            return;
        for (NEntity* entity : GetCapsules())
        {
            auto* toy = DynamicCast<CapsuleToy>(entity);
            if (toy == nullptr)
                continue;
            toy->mKind = kToyBomb;
            toy->mAge = 14.0f;
            NSpatialComponent* spatial = GetComponent<NSpatialComponent>(toy);
            spatial->GetCurrent().mPosition = Vec3(30.0f, 0.0f, 3.0f);
            spatial->GetCurrent().mVelocity = Vec3();
            spatial->SnapToCurrent();
            mBomb = toy->GetHandle();
            return;
        }
    }

    NArray<NHandle> mSent;
    int mSentCount = 0;
    int mPocketed = 0;
    int mStrikes = 0;
    NHandle mBomb;
    bool mStarted = false;
    bool mExplosionSeen = false;
    bool mFinished = false;
    bool mEndMenuSeen = false;
};
} // namespace

int main(int argc, char** argv)
{
    return RunToskProgram(new ToysTestApp(), argc, argv);
}
