// A test build of the Marrowby_TOSK program for a whole game played by keys
// (built with VELK_WHOLE_GAME_TEST_D3D9 it runs the Marrowby program's body
// instead, so both programs play the same game). It logs the menus and keys
// as the menu test build does (MenuLog.h), the player's ball every fifth frame
// of a game ("Whole game: ball <x> <y> <z>") and the game's course ("Whole
// game: settled" once the ball launched at the start rests, "Whole game:
// rolled", "Whole game: pocketed 1", "Whole game: strikes 1", "Whole game:
// explosion shown", "Whole game: game over with 3 strikes"). Keys alone cannot pocket a toy or
// meet a bomb on time, so once the player has rolled the ball away from
// where it settled, it drops the first fruit toy it sees into a pocket and
// then turns one toy at a time, far from the ball, into a bomb about to go
// off until the third strike ends the game. The menus, the ball and
// everything else are the program's.

#include "core/NLog.h"
#include "tests/app/e2e/program/MenuLog.h"
#include "tests/game/e2e/program/ScriptedGame.h"
#ifdef VELK_WHOLE_GAME_TEST_D3D9
#include "programs/marrowby/MarrowbyProgram.h"
#else
#include "programs/tosk/ToskProgram.h"
#endif

#include <cstdio>
#include <string>

namespace
{
// How far the keys must roll the ball before the toys are steered.
constexpr float kRolledDistance = 5.0f;
// Fixed steps at rest before the ball counts as settled (not before its launch).
constexpr int kSettledSteps = 30;

class WholeGameTestApp : public BrackwinApp
{
public:
    bool StartNewGame() override
    {
        const bool started = BrackwinApp::StartNewGame();
        WriteLogLine("Whole game: game started");
        mSettledSteps = 0;
        mRolled = false;
        mFrame = 0;
        return started;
    }

    void Update() override
    {
        mMenuLog.Keys();
        BrackwinApp::Update();
        mMenuLog.Menus(mServices.console && mServices.console->IsOpen());
        NSpatialComponent* spatial = mPlayer ? GetComponent<NSpatialComponent>(mPlayer) : nullptr;
        if (spatial == nullptr || ++mFrame % 5 != 0)
            return;
        const Vec3 ball = spatial->GetCurrent().mPosition;
        char line[128];
        std::snprintf(line, sizeof line, "Whole game: ball %.3f %.3f %.3f", ball.x, ball.y, ball.z);
        WriteLogLine(line);
    }

    void FixedUpdate() override
    {
        BrackwinApp::FixedUpdate();
        auto* player = DynamicCast<BrackwinPlayer>(GetPlayerHandle().Get());
        if (player == nullptr || mCourse.IsFinished() || !HasRolled(*player))
            return;
        FollowPocketedToy();
        if (mPocketed == 0)
            DropFruitIntoPocket();
        else
            mCourse.SetOffBomb(*this, *player);
        mCourse.Follow(*this, *player);
    }

private:
    // The ball launched at the start settles on the bed; the keys then roll it away.
    bool HasRolled(BrackwinPlayer& player)
    {
        if (mRolled)
            return true;
        NSpatialComponent* spatial = GetComponent<NSpatialComponent>(&player);
        const NSpatialState& state = spatial->GetCurrent();
        if (mSettledSteps < kSettledSteps)
        {
            const bool resting = Vec3Length(state.mVelocity) < 0.5f && state.mPosition.z < 2.0f;
            mSettledSteps = resting ? mSettledSteps + 1 : 0;
            mRestingAt = state.mPosition;
            if (mSettledSteps == kSettledSteps)
                mCourse.Log("settled");
            return false;
        }
        mRolled = Vec3Length(state.mPosition - mRestingAt) > kRolledDistance;
        if (mRolled)
            mCourse.Log("rolled");
        return mRolled;
    }

    void FollowPocketedToy()
    {
        if (!mSent.IsNull() && mSent.Get() == nullptr)
        {
            mSent = NHandle();
            mCourse.Log("pocketed %d", ++mPocketed);
        }
    }

    void DropFruitIntoPocket()
    {
        if (!mSent.IsNull())
            return;
        Vec3 pockets[kPocketCount];
        ComputePocketPositions(pockets);
        for (NEntity* entity : GetCapsules().GetEntries())
        {
            auto* toy = DynamicCast<CapsuleToy>(entity);
            if (toy == nullptr || toy->GetKind() == kToyBomb || toy->mAge < 1.0f)
                continue;
            ScriptedGameCourse::DropIntoPocket(*toy, pockets[0]);
            mSent = toy->GetHandle();
            return;
        }
    }

    MenuLog mMenuLog;
    int mFrame = 0;
    int mSettledSteps = 0;
    bool mRolled = false;
    Vec3 mRestingAt;
    NHandle mSent;
    int mPocketed = 0;
    ScriptedGameCourse mCourse{"Whole game:"};
};
} // namespace

int main(int argc, char** argv)
{
#ifdef VELK_WHOLE_GAME_TEST_D3D9
    return RunMarrowbyProgram(new WholeGameTestApp(), argc, argv);
#else
    return RunToskProgram(new WholeGameTestApp(), argc, argv);
#endif
}
