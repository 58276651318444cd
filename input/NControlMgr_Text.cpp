// The display texts of bindings: the "Input" string table's text of a
// binding's name, and the prompt texts that show a control's binding for the
// kind of device in use.

#include "app/EngineSettings.h"
#include "core/RichText.h"
#include "core/TextFormat.h"
#include "input/ControlAppServices.h"
#include "input/NControlMgr.h"
#include "input/NInputHandler.h"

NString NControlMgr::GetBindingText(NHashedString groupId, NHashedString controlId, bool& markup) const
{
    const NControl* control = GetControl(groupId, controlId);
    if (!control)
        return NString();
    int32_t kind = mActiveInputKind;
    // Demo mode can show the prompts of one device kind whatever is touched.
    const int32_t demoKind = EngineSettings::kDemoModeHLD.Get();
    if (EngineSettings::kDemoMode.Get() && demoKind > 0)
        kind = demoKind;
    const NControlBinding binding = SelectBindingForKind(*control, kind);
    NHashedString section;
    NHashedString key;
    NInputHandler::GetInstance()->GetBindingDisplay(binding, section, key);
    if (binding.IsPadInput())
        markup = true;
    NString text;
    NControlAppServices* app = GetControlAppServices();
    if (app != nullptr && app->GetString(FixedName<"Input">(), section, key, text))
        return text;
    const char* sectionText = section.GetText() ? section.GetText() : "";
    const char* keyText = key.GetText() ? key.GetText() : "";
    // The localization's own text for a string file it does not have.
    return NString(FormatTempString("[File %s for string %s.%s not found]", "Input", sectionText, keyText));
}

const NString& NControlMgr::GetPrimaryBindingText(NControlPrompt& prompt, bool* changed) const
{
    if (changed)
        *changed = false;
    const NControlBinding binding = GetActiveBinding(prompt.mGroupId, prompt.mControlId);
    if (!NControlBinding::Differs(binding, prompt.mLastShown))
        return prompt.mText;
    prompt.mLastShown = binding;
    if (changed)
        *changed = true;
    bool markup = false;
    const NString text = GetBindingText(prompt.mGroupId, prompt.mControlId, markup);
    if (markup)
        prompt.mText = ParseMarkupText(text);
    else if (prompt.mBracketed)
        prompt.mText = NString(FormatTempString("[%s]", text.GetText()));
    else
        prompt.mText = text;
    return prompt.mText;
}
