/*
 * Offers a shader parameter to the added handlers in list order; they share one answer object, so
 * a later handler can overwrite an earlier one's value.
 */
#include "components/NSPIComponent.h"

#include "entity/ComponentAccess.h"

NHashedString NSPIComponent::GetComponentName() const
{
    static const NHashedString id = NHashedString::FromText("SPI");
    return id;
}

void NSPIComponent::Save(NDefNode& /*node*/, NArray<NString>& /*strings*/)
{
}

bool NSPIComponent::AnswerShaderParam(NHashedString parameter, NShaderParamAnswer& out)
{
    bool handled = false;
    for (uint32_t i = 0; i < ParamHandlers.GetCount(); ++i)
    {
        // An empty slot is skipped and leaves the result so far.
        if (Handlers::Function handler = ParamHandlers[i])
            handled = handler(GetOwner(), parameter, &out, false);
    }
    return handled;
}
