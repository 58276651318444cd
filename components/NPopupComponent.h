#pragma once
// Pop-up texts of an entity and the opacity of the backdrop behind them: the
// backdrop fades in over half a second of the first entry's age, stays until
// 4.5 seconds and fades out by 5. Starting a dialog empties the entries; a
// game fills them and ages them. The material parameter "BackdropOpacity" of
// its render item is answered here. Destroying the component hides the
// renderables of the popup backdrop entity ("Popup Backdrop"). Short name
// "Popup"; saves nothing.

#include "components/ShaderParamAnswer.h"
#include "core/NArray.h"
#include "core/NString.h"
#include "entity/NSerialComponent.h"

struct NTextEntry
{
    NString Text;
    float Elapsed = 0.0f; // seconds shown
};

class NPopupComponent : public NRTTIClass<NSerialComponent, "NPopupComponent">
{
public:
    ~NPopupComponent() override;

    NHashedString GetComponentName() const override;
    void Save(NDefNode& node, NArray<NString>& strings) override;

    // 0 without entries, else the envelope at the first entry's age.
    float GetBackdropOpacity() const;
    // "BackdropOpacity"; false for any other parameter.
    bool AnswerShaderParam(NHashedString parameter, NShaderParamAnswer& out) const;

    NArray<NTextEntry> Entries;
};
