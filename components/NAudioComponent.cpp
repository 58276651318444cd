/*
 * Plays looping cues whose volume and pan follow the distance and direction from a listener
 * entity. PlayLooping records each voice it gets, and the ticker runs UpdatePositional on the
 * recorded voices after fixed steps. The listener handle is shared by all components, so setting
 * it through one changes what every one of them is heard from.
 */
#include "components/NAudioComponent.h"

#include "audio/NAudioMgr.h"
#include "components/NCamera.h"
#include "components/NCameraComponent.h"
#include "core/MathUtil.h"
#include "core/NCubicCurve.h"
#include "entity/ComponentAccess.h"
#include "entity/NEntity.h"
#include "entity/ScriptServices.h"
#include "entity/VerbServices.h"
#include "physics/NSpatialComponent.h"
#include "platform/Platform.h"

namespace
{
NHandle gListener;

NHashedString SfxBus()
{
    const NVerbServices& verbs = GetVerbServices();
    return verbs.app != nullptr ? verbs.app->SfxBusId() : gNullNameId;
}
} // namespace

// The random start time staggers the timed refreshes of components made near game time zero. A
// PlatformRand of 16384 gives -0.125, so that refresh falls due once the time passes 0.125.
NAudioComponent::NAudioComponent()
    : mLastUpdateTime(float(PlatformRand()) / 32768.0f * -0.25f), mTicker(*this)
{
}

// Sounds are found again by cue name, and 0 means there is none to destroy. The audio manager must
// still exist while any component holds cues.
NAudioComponent::~NAudioComponent()
{
    NAudioMgr* audio = NAudioMgr::GetInstance();
    for (NHashedString cue : mCues)
    {
        if (const uint32_t sound = audio->FindSound(cue))
            audio->DestroyObject(sound);
    }
}

NHashedString NAudioComponent::GetComponentName() const
{
    static const NHashedString id = NHashedString::FromText("Audio");
    return id;
}

void NAudioComponent::Load(const NDefNode& block, NArray<NString>& strings, bool fromSave)
{
    NDefinedComponent::Load(block, strings, fromSave);
    static const NHashedString test = NHashedString::FromText("Test");
    if (block.FindChild(0, test).IsNull())
        return;
    const NScriptServices& services = GetScriptServices();
    // The listener must be set before PlayLooping, which positions the new voice at once. Without
    // a "Test" child none of this runs and the shared listener is left alone.
    gListener = services.app != nullptr ? services.app->PlayerHandle() : NHandle();
    static const NHashedString countoff = NHashedString::FromText("CountoffLoop");
    AddCue(countoff);
    PlayLooping(countoff);
}

void NAudioComponent::Save(NDefNode& /*node*/, NArray<NString>& /*strings*/)
{
}

uint32_t NAudioComponent::AddCue(NHashedString name)
{
    mCues.Add(name);
    return NAudioMgr::GetInstance()->CreateSource("countoff.ogg", name);
}

uint32_t NAudioComponent::PlayLooping(NHashedString name)
{
    const float start = float(PlatformRand()) / 32768.0f;
    const uint32_t voice = NAudioMgr::GetInstance()->PlaySoundEx(name, SfxBus(), true, 0.0f, 1.0f, 0.0f, start);
    // A failed start returns 0 and is not recorded, so the ticker never sees it; UpdatePositional
    // ignores 0 as well.
    if (voice != 0)
        mVoices.Set(name, voice);
    UpdatePositional(voice);
    return voice;
}

void NAudioComponent::UpdatePositional(uint32_t voice)
{
    if (voice == 0)
        return;
    NEntity* listener = DynamicCast<NEntity>(gListener.Get());
    NCameraComponent* cameraComponent = listener ? GetComponent<NCameraComponent>(listener) : nullptr;
    NCamera* camera = cameraComponent ? cameraComponent->GetCamera() : nullptr;
    const NSpatialComponent* own = Cast<NSpatialComponent>(GetOwner());
    const NSpatialComponent* heard = listener ? GetComponent<NSpatialComponent>(listener) : nullptr;
    // Without a listener, its camera or either position, the voice keeps the volume and pan it
    // last had.
    if (!camera || !own || !heard)
        return;
    // Must come before mLeft is read, or the pan could use an outdated camera direction.
    camera->UpdateMatrices();
    const Vec3 left = camera->mLeft;
    const Vec3 here = own->GetCurrent().mPosition;
    const Vec3 there = heard->GetCurrent().mPosition;

    const Vec3 offset = here - there;
    const float distance = Vec3Length(offset);
    Vec3 direction;
    Vec3Normalize(offset, direction);

    // Runs from 0 at 180 units or more to 1 at 12 or less; a distance of 96 gives 0.5. The curve
    // then turns this into the volume, of which only x is used.
    const float t = Clamp01((distance - 180.0f) / -168.0f);
    static const NCubicCurve curve(Vec3(0.0f, 0.0f, 0.0f), Vec3(0.0f, 0.0f, 0.0f), Vec3(0.1f, 0.0f, 0.0f),
                                   Vec3(1.0f, 0.0f, 0.0f));
    const float volume = curve.Evaluate(t).x;
    // Keeps near sounds centred: no pan up to 6 units, full pan from 18. For a unit mLeft, a
    // source directly left at 12 units gets -0.5.
    const float spread = Clamp01((distance - 6.0f) / 12.0f);
    const float pan = -Vec3Dot(direction, left) * spread;

    const NScriptServices& services = GetScriptServices();
    const float time = services.app != nullptr ? services.app->FixedGameTime() : 0.0f;
    // Small changes wait for the quarter-second refresh, which limits calls to the audio manager.
    // With no app the time stays 0, so only a change above 0.1 passes.
    if (AbsF(volume - mLastVolume) > 0.1f || AbsF(pan - mLastPan) > 0.1f || time - mLastUpdateTime > 0.25f)
    {
        mLastVolume = volume;
        mLastPan = pan;
        mLastUpdateTime = time;
        NAudioMgr::GetInstance()->SetVoiceVolumeAndPan(voice, volume, pan, 0.25f);
    }
}

void NAudioComponent::Ticker::LateTick(float /*dt*/, uint8_t mask)
{
    if (!(mask & kFixedStepGroup))
        return;
    for (NTreeIterator<NHashedString, uint32_t> it(mOwner.mVoices); it.IsAtEntry(); it.Next())
        mOwner.UpdatePositional(it.GetValue());
}

NHandle NAudioComponent::GetListener()
{
    return gListener;
}

void NAudioComponent::SetListener(NHandle listener)
{
    gListener = listener;
}
