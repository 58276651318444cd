#include "ui/NLogoSplashCinematic.h"

#include "app/NBaseGame.h"
#include "audio/NAudioMgr.h"
#include "ui/NMenuMgr.h"

#include <cmath>
#include <numbers>

namespace
{
constexpr float kPi = std::numbers::pi_v<float>;
constexpr float kDegrees = kPi / 180.0f;

NHashedString StingerName()
{
    static const NHashedString name = NHashedString::FromText("VUX Stinger");
    return name;
}

float Clamp01(float value)
{
    return value < 0.0f ? 0.0f : (value > 1.0f ? 1.0f : value);
}

// (e - from) / (to - from), clamped.
float Ramp(float e, float from, float to)
{
    return Clamp01((e - from) / (to - from));
}
} // namespace

NLogoSplashFrame EvaluateLogoSplash(float duration, float elapsed)
{
    const float d = duration;
    const float e = elapsed;
    const float t = d - 0.25f;
    NLogoSplashFrame frame;

    const float zoomEnd = 0.2f + 0.4f * t;
    const float s = e <= zoomEnd ? Ramp(e, 0.2f, zoomEnd) : 1.0f;
    frame.progress = s;
    const float m = SmootherStep(s);
    frame.fieldOfView = 120.0f - 115.0f * m;
    frame.target = Vec3(-0.425f * m, -0.0875f * m, 0.0f);
    frame.distance = 54.0f * std::tan(2.5f * kDegrees) / std::tan(frame.fieldOfView * 0.5f * kDegrees) *
                     (0.31f + 0.69f * m);
    // (0, 0, d) turned about X by a = pi (1 - m), then moved to the target.
    const float a = kPi * (1.0f - m);
    frame.position = Vec3(0.0f, -frame.distance * std::sin(a), frame.distance * std::cos(a)) + frame.target;
    Vec3Normalize(frame.target - frame.position, frame.forward);

    const float fadeEnd = d - 0.05f;
    const float fadeStart = fadeEnd - 0.3f * t;
    float f = 1.0f;
    if (e <= zoomEnd)
        f = s;
    else if (e >= fadeStart)
        f = Ramp(e, fadeEnd, fadeStart);
    frame.fade = SmootherStep(f);

    const float meshPeak = 0.2f + 0.3f * t;
    const float meshGone = 0.2f + 0.6f * t;
    frame.meshColor = SmootherStep(e <= meshPeak ? Ramp(e, 0.2f, meshPeak) : Ramp(e, meshGone, meshPeak));

    const float quadStart = 0.2f + 0.225f * t;
    const float quadFull = quadStart + 0.3f * t;
    const float quadHold = 0.2f + 0.6f * t;
    const float quadEnd = d - 0.05f;
    const float quadFall = quadEnd - 0.3f * t;
    float v = 1.0f;
    if (e <= quadHold)
        v = Ramp(e, quadStart, quadFull);
    else if (e >= quadFall)
        v = Ramp(e, quadEnd, quadFall);
    frame.quadColor = SmootherStep(v);
    return frame;
}

NLogoSplashCinematic::NLogoSplashCinematic()
{
    mDuration = kDuration;
    mSkipAfter = 0.0f;
    mConfirmTime = 0.0f;
    mBlocking = 1;
    mFrame = EvaluateLogoSplash(mDuration, 0.0f);
}

NLogoSplashCinematic::~NLogoSplashCinematic() = default;

void NLogoSplashCinematic::Begin()
{
    NIntroSplashCinematic::Begin();
    NAudioMgr::GetInstance()->LoadSound("vux3.wav", StingerName());
    if (NBaseGame* game = NBaseGame::GetInstance())
        game->SetFadeValue(0.0f);
}

void NLogoSplashCinematic::End(bool interrupted)
{
    if (NBaseGame* game = NBaseGame::GetInstance())
        game->SetFadeValue(1.0f);
    NIntroSplashCinematic::End(interrupted);
    NAudioMgr* audio = NAudioMgr::GetInstance();
    if (const uint32_t stinger = audio->FindSound(StingerName()))
        audio->DestroyObject(stinger);
}

bool NLogoSplashCinematic::Update(float time, float dt)
{
    const bool running = NIntroSplashCinematic::Update(time, dt);
    NBaseGame* game = NBaseGame::GetInstance();
    if (mElapsed > kStingerDelay && mStingerPlayed == 0)
    {
        mStingerPlayed = 1;
        const NMenuEnvironment& environment = NMenuMgr::GetEnvironment();
        if (environment.playSound && game)
            environment.playSound(StingerName(), game->GetUIBusId());
    }
    mFrame = EvaluateLogoSplash(mDuration, mElapsed);
    if (game)
        game->SetFadeValue(mFrame.fade);
    return running;
}
