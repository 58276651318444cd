// A test build of the Marrowby_TOSK program whose application plays a game by
// script: it chooses New Game on the title menu as the menu does, then drops the first three fruit
// toys it sees into pockets (they fall through the wells onto the radars),
// then turns one toy at a time, far from the ball, into a bomb about to go
// off, until the third strike ends the game and its end menu opens. It writes
// what happened to the log ("Toys test: pocketed 1", "Toys test: strikes 1",
// "Toys test: explosion shown", "Toys test: game over with 3 strikes", "Toys
// test: GameEndMenu open, victory 0"). Everything else is the program's.

#include "core/NLog.h"
#include "game/GameEndMenu.h"
#include "programs/tosk/ToskProgram.h"
#include "tests/game/e2e/program/ScriptedGame.h"
#include "ui/NMenuMgr.h"
#include "ui/TitleMenu.h"

namespace
{
constexpr int kToysToPocket = 3;

class ToysTestApp : public BrackwinApp
{
public:
    void Update() override
    {
        BrackwinApp::Update();
        NMenuMgr* menus = NMenuMgr::GetExisting();
        if (mCourse.IsFinished() && !mEndMenuSeen && menus != nullptr)
        {
            if (const auto* end = dynamic_cast<const GameEndMenu*>(menus->GetTopMenu()))
            {
                mEndMenuSeen = true;
                mCourse.Log("GameEndMenu open, victory %d", end->GetState().IsVictory() ? 1 : 0);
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
        if (player == nullptr || mCourse.IsFinished())
            return;
        FollowPocketedToys();
        if (mPocketed < kToysToPocket)
            DropFruitIntoPockets();
        else
            mCourse.SetOffBomb(*this, *player);
        mCourse.Follow(*this, *player);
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
            mCourse.Log("pocketed %d", ++mPocketed);
        }
    }

    void DropFruitIntoPockets()
    {
        Vec3 pockets[kPocketCount];
        ComputePocketPositions(pockets);
        for (NEntity* entity : GetCapsules().GetEntries())
        {
            auto* toy = DynamicCast<CapsuleToy>(entity);
            if (toy == nullptr || toy->GetKind() == kToyBomb || toy->mAge < 1.0f || mSentCount >= kToysToPocket)
                continue;
            bool sent = false;
            for (const NHandle& handle : mSent)
                sent = sent || handle.Get() == toy;
            if (sent)
                continue;
            ScriptedGameCourse::DropIntoPocket(*toy, pockets[mSentCount % kPocketCount]);
            mSent.Add(toy->GetHandle());
            ++mSentCount;
        }
    }

    NArray<NHandle> mSent;
    int mSentCount = 0;
    int mPocketed = 0;
    bool mStarted = false;
    bool mEndMenuSeen = false;
    ScriptedGameCourse mCourse{"Toys test:"};
};
} // namespace

int main(int argc, char** argv)
{
    return RunToskProgram(new ToysTestApp(), argc, argv);
}
