/*
 * Counts a lifetime down in the fixed steps and asks the entity's delete component to act at zero.
 * The late tick reads the same remaining time to choose a blink rate and sets the renderable's
 * visibility from a sine of render time. Save keeps the time left and the phase, so a restored
 * entity goes on from where it was.
 */
#include "components/NLifetimeComponent.h"

#include "components/BlockReading.h"
#include "components/GameplayAppServices.h"
#include "core/MathUtil.h"
#include "entity/ComponentAccess.h"
#include "entity/EZNode.h"
#include "entity/NDeleteComponent.h"
#include "entity/NRenderableComponent.h"
#include "platform/Platform.h"

#include <numbers>

namespace
{
constexpr float kSlowRate = 62.831856f;  // 20 pi radians per second
constexpr float kFastRate = 125.66371f;  // 40 pi radians per second
} // namespace

NLifetimeComponent::NLifetimeComponent() : NTickable(kFixedAndLateGroups)
{
    // The random value is scaled to a share of a full turn: 8192 / 32768 * 2 pi gives pi / 2.
    FlickerStagger = static_cast<float>(PlatformRand()) / 32768.0f * 2.0f * std::numbers::pi_v<float>;
}

void NLifetimeComponent::Load(const NDefNode& block, NArray<NString>& strings, bool fromSave)
{
    NSerialComponent::Load(block, strings, fromSave);
    ReadBlockFloat(block, FixedName<"Lifetime">(), LifetimeRemaining);
    ReadBlockFloat(block, FixedName<"Slow">(), Slow);
    ReadBlockFloat(block, FixedName<"Fast">(), Fast);
    // Goes into the same field as "Lifetime" and is read later, so a saved time left wins over the
    // block's full lifetime.
    EZNode::GetFloat(block, FixedName<"LifetimeRemaining">(), LifetimeRemaining);
    EZNode::GetFloat(block, FixedName<"FlickerStagger">(), FlickerStagger);
}

NHashedString NLifetimeComponent::GetComponentName() const
{
    static const NHashedString id = NHashedString::FromText("Lifetime");
    return id;
}

void NLifetimeComponent::Save(NDefNode& node, NArray<NString>& /*strings*/)
{
    EZNode::SetFloat(node, FixedName<"LifetimeRemaining">(), LifetimeRemaining);
    EZNode::SetFloat(node, FixedName<"FlickerStagger">(), FlickerStagger);
}

void NLifetimeComponent::Tick(float dt, uint8_t mask)
{
    if ((mask & kFixedStepGroup) == 0)
        return;
    LifetimeRemaining -= dt;
    // Asked again on every later step; the delete component acts once.
    if (LifetimeRemaining <= 0.0f)
    {
        if (NDeleteComponent* deletion = GetComponent<NDeleteComponent>(GetOwner()))
            deletion->Delete(true);
    }
}

void NLifetimeComponent::LateTick(float /*dt*/, uint8_t mask)
{
    if ((mask & kLateGroup) == 0)
        return;
    NRenderableComponent* renderable = GetComponent<NRenderableComponent>(GetOwner());
    if (renderable == nullptr)
        return;
    float rate = 0.0f;
    // The shorter limit is tested first, since a time below it is normally below Slow too. With
    // the defaults, 0.5 s left blinks 20 times a second and 2 s left 10 times; at 3 s or more the
    // visibility is not touched.
    if (LifetimeRemaining < Fast)
        rate = kFastRate;
    else if (LifetimeRemaining < Slow)
        rate = kSlowRate;
    else
        return;
    renderable->SetVisible(TableSin(FlickerStagger + GameplayRenderTime() * rate) >= 0.0f);
}
