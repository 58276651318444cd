#pragma once
// What the test builds that steer a game share: a toy dropped into a pocket,
// one bomb at a time set off far from the ball, and the game's course written
// to the log after a prefix ("<prefix> strikes 1", "<prefix> explosion
// shown", "<prefix> game over with 3 strikes").

#include "core/NLog.h"
#include "entity/ComponentAccess.h"
#include "game/BrackwinApp.h"
#include "game/BrackwinPlayer.h"
#include "game/CapsuleToy.h"
#include "game/Explosion.h"
#include "game/GameFlow.h"
#include "physics/NSpatialComponent.h"

#include <cstdio>
#include <string>

class ScriptedGameCourse
{
public:
    explicit ScriptedGameCourse(const char* prefix) : mPrefix(prefix) {}

    // Writes "<prefix> " and text to the log.
    void Log(const char* text) const { WriteLogLine((mPrefix + " " + text).c_str()); }

    // Writes "<prefix> " and format with value to the log.
    void Log(const char* format, int value) const
    {
        char line[96];
        std::snprintf(line, sizeof line, format, value);
        Log(line);
    }

    // Above the pocket, falling: it drops through the well onto the radar.
    static void DropIntoPocket(CapsuleToy& toy, const Vec3& pocket)
    {
        NSpatialComponent* spatial = GetComponent<NSpatialComponent>(&toy);
        spatial->GetCurrent().mPosition = Vec3(pocket.x, pocket.y, 2.0f);
        spatial->GetCurrent().mVelocity = Vec3(0.0f, 0.0f, -10.0f);
        spatial->SnapToCurrent();
    }

    // One bomb at a time on the far half of the table, its fuse nearly burnt.
    void SetOffBomb(BrackwinApp& app, const BrackwinPlayer& player)
    {
        if (mBomb.Get() != nullptr || player.mStrikes >= 3)
            return;
        for (NEntity* entity : app.GetCapsules().GetEntries())
        {
            auto* toy = DynamicCast<CapsuleToy>(entity);
            if (toy == nullptr)
                continue;
            toy->SetKind(kToyBomb);
            toy->mAge = 14.0f;
            NSpatialComponent* spatial = GetComponent<NSpatialComponent>(toy);
            spatial->GetCurrent().mPosition = Vec3(30.0f, 0.0f, 3.0f);
            spatial->GetCurrent().mVelocity = Vec3();
            spatial->SnapToCurrent();
            mBomb = toy->GetHandle();
            return;
        }
    }

    // Logs the first explosion, each new strike count and the game's end.
    void Follow(const BrackwinApp& app, const BrackwinPlayer& player)
    {
        if (mFinished)
            return;
        for (NEntity* object : app.GetObjects())
        {
            if (!mExplosionSeen && object != nullptr && object->IsA(Explosion::StaticTypeId()))
            {
                mExplosionSeen = true;
                Log("explosion shown");
            }
        }
        if (player.mStrikes != mStrikes)
        {
            mStrikes = player.mStrikes;
            Log("strikes %d", mStrikes);
        }
        if (app.GetEndState() == kGameOver)
        {
            mFinished = true;
            Log("game over with %d strikes", player.mStrikes);
        }
    }

    bool IsFinished() const { return mFinished; }

private:
    std::string mPrefix;
    NHandle mBomb;
    int mStrikes = 0;
    bool mExplosionSeen = false;
    bool mFinished = false;
};
