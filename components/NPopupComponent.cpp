/*
 * Derives the backdrop's opacity from the age of the first entry and answers it as a shader
 * parameter; the destructor finds the backdrop entity by name and hides it.
 */
#include "components/NPopupComponent.h"

#include "components/GameplayAppServices.h"
#include "core/MathUtil.h"
#include "entity/ComponentAccess.h"
#include "entity/NRenderableComponent.h"

NPopupComponent::~NPopupComponent()
{
    static const NHashedString backdropName = NHashedString::FromText("Popup Backdrop");
    static const NHashedString backdropClass = NHashedString::FromText("NPopupBackdrop");
    NGameplayAppServices* services = GetGameplayAppServices();
    NEntity* backdrop = services != nullptr ? services->NamedEntity(backdropName) : nullptr;
    // The class check keeps an unrelated entity with the same name from being hidden.
    if (backdrop != nullptr && backdrop->IsA(backdropClass))
    {
        if (NRenderableComponent* renderable = GetComponent<NRenderableComponent>(backdrop))
            renderable->SetVisible(false);
    }
}

NHashedString NPopupComponent::GetComponentName() const
{
    static const NHashedString id = NHashedString::FromText("Popup");
    return id;
}

void NPopupComponent::Save(NDefNode& /*node*/, NArray<NString>& /*strings*/)
{
}

float NPopupComponent::GetBackdropOpacity() const
{
    if (Entries.GetCount() == 0)
        return 0.0f;
    // Only the first entry counts; later ones do not prolong the backdrop.
    const float x = Entries[0].Elapsed;
    if (x < 0.5f)
        return Clamp01(x / 0.5f);
    // Falls from 1 at 4.5 s to 0 at 5 s: 4.75 gives -0.25 * -2 = 0.5. Later ages turn negative and
    // clamp to 0.
    if (x > 4.5f)
        return Clamp01((x - 5.0f) * -2.0f);
    return 1.0f;
}

bool NPopupComponent::AnswerShaderParam(NHashedString parameter, NShaderParamAnswer& out) const
{
    static const NHashedString opacityId = NHashedString::FromText("BackdropOpacity");
    if (parameter != opacityId)
        return false;
    out.SetFloat(GetBackdropOpacity());
    return true;
}
