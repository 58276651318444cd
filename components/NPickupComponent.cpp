/*
 * Makes the entity ride on a carrier in one call: it finds the basing components of both, attaches
 * one to the other, plays a sound and then adjusts physics and shadow.
 */
#include "components/NPickupComponent.h"

#include "components/NBasingComponent.h"
#include "components/NShadowComponent.h"
#include "entity/ComponentAccess.h"
#include "entity/VerbServices.h"
#include "physics/NPhysicsComponent.h"
#include "physics/NSpatialComponent.h"

namespace
{
constexpr float kPickupVolume = 0.8f;
} // namespace

NHashedString NPickupComponent::GetComponentName() const
{
    static const NHashedString id = NHashedString::FromText("Pickup");
    return id;
}

void NPickupComponent::Save(NDefNode& /*node*/, NArray<NString>& /*strings*/)
{
}

void NPickupComponent::PickUp(NEntity* carrier)
{
    NEntity* entity = GetOwner();
    NBasingComponent* basing = GetComponent<NBasingComponent>(entity);
    NBasingComponent* carrierBasing = carrier != nullptr ? GetComponent<NBasingComponent>(carrier) : nullptr;
    // Tested before anything is changed, so a refused pickup leaves no half-done state. A null
    // carrier ends here too.
    if (basing == nullptr || carrierBasing == nullptr)
        return;
    if (NSpatialComponent* spatial = GetComponent<NSpatialComponent>(entity))
        spatial->SnapToCurrent();
    NBasingComponent::CarryLocked(basing, carrierBasing, Vec3(0.0f, 0.0f, 1.8f));
    const NVerbServices& services = GetVerbServices();
    // The sound is optional: without either service the pickup goes on in silence.
    if (services.audio != nullptr && services.app != nullptr)
    {
        static const NHashedString soundId = NHashedString::FromText("Pickup");
        const uint32_t voice = services.audio->PlaySound(soundId, services.app->SfxBusId(), 0.0f);
        services.audio->SetVoiceVolume(voice, kPickupVolume, 0.0f);
    }
    // Nothing in this class clears the flag again, so code that ends the ride has to do it if
    // physics is to resume.
    if (NPhysicsComponent* physics = GetComponent<NPhysicsComponent>(entity))
        physics->bPhysicsDisabled = true;
    if (NShadowComponent* shadow = GetComponent<NShadowComponent>(entity))
        shadow->ClearFrozen();
}
