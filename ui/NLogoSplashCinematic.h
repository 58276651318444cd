#pragma once
// The engine's intro: a 4.5-second animation of the maker's logo. A 3-D logo
// mesh and a flat logo quad are seen through the cinematic's own camera,
// which swings half a turn about the X axis while its field of view closes
// from 120 to 5 degrees and it backs away; two colour factors fade the two
// pieces in and out, a stinger sound plays after 0.2 s, and the game's fade
// value (the pre-HUD pass's "FadeOut") rises from black and falls back. A
// press of Accept, Cancel or Click skips it at once.
//
// Every value of a moment follows from the duration and the elapsed time
// alone (EvaluateLogoSplash), so the timeline is the same whatever the step.
// Main thread only.

#include "core/NVector.h"
#include "ui/NCinematic.h"

// One moment of the logo splash.
struct NLogoSplashFrame
{
    float progress = 0.0f;    // zoom progress s, 0..1 (the mesh material's mask)
    float fieldOfView = 0.0f; // degrees
    float distance = 0.0f;    // from the target point
    Vec3 target;              // the point looked at
    Vec3 position;            // the camera
    Vec3 forward;             // unit vector from the camera to the target
    float fade = 0.0f;        // the game's fade value
    float meshColor = 0.0f;   // "MeshModColor" factor
    float quadColor = 0.0f;   // "ModColor" factor
};

// The moment at elapsed seconds of a splash lasting duration seconds.
NLogoSplashFrame EvaluateLogoSplash(float duration, float elapsed);

class NLogoSplashCinematic : public NIntroSplashCinematic
{
public:
    static constexpr float kDuration = 4.5f;
    static constexpr float kStingerDelay = 0.2f;

    NLogoSplashCinematic();
    ~NLogoSplashCinematic() override;

    // Loads the stinger and starts from black.
    void Begin() override;
    // Back to full brightness, the next cinematic, and everything released.
    void End(bool interrupted) override;
    bool Update(float time, float dt) override;

    const NLogoSplashFrame& GetFrame() const { return mFrame; }
    bool HasPlayedStinger() const { return mStingerPlayed != 0; }

private:
    NLogoSplashFrame mFrame;
    uint8_t mStingerPlayed = 0;
};
