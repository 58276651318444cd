#pragma once
// A pluggable effect-parameter hook: functions a game adds answer the
// parameters of the entity's render items; while none are added the
// renderer's default binding answers. Short name "SPI"; saves nothing.

#include "components/ShaderParamAnswer.h"
#include "core/NDelegateList.h"
#include "entity/NSerialComponent.h"

class NSPIComponent : public NRTTIClass<NSerialComponent, "NSPIComponent">
{
public:
    // (owning entity, parameter, answer, false) -> handled
    using Handlers = NDelegateList<bool(NEntity*, NHashedString, NShaderParamAnswer*, bool)>;

    NHashedString GetComponentName() const override;
    void Save(NDefNode& node, NArray<NString>& strings) override;

    // False (the default binding) while no handler is added; else every
    // handler runs and the last one's answer counts.
    bool AnswerShaderParam(NHashedString parameter, NShaderParamAnswer& out);

    Handlers ParamHandlers;
};
