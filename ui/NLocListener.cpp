/*
 * Keeps the global listener list through constructor and destructor, and walks it when the
 * language changes. An NLocText answers by forgetting its last shown binding, so its next
 * GetBindingText call rebuilds the text.
 */
#include "ui/NLocListener.h"

NArray<NLocListener*>& GetLocListeners()
{
    // Never freed: listeners may outlive static destruction order.
    static NArray<NLocListener*>* const listeners = new NArray<NLocListener*>();
    return *listeners;
}

void NotifyLanguageChanged()
{
    NArray<NLocListener*>& listeners = GetLocListeners();
    // The count is read again on each pass, so a listener added during the walk is reached too.
    for (uint32_t i = 0; i < listeners.GetCount(); ++i)
        listeners[i]->OnLanguageChanged();
}

NLocListener::NLocListener()
{
    GetLocListeners().Add(this);
}

NLocListener::~NLocListener()
{
    NArray<NLocListener*>& listeners = GetLocListeners();
    listeners.RemoveAt(listeners.IndexOf(this));
}

void NLocText::OnLanguageChanged()
{
    mPrompt.mLastShown = NControlBinding();
}

const NString& NLocText::GetBindingText(NHashedString groupId, NHashedString controlId, bool& changed)
{
    mPrompt.mGroupId = groupId;
    mPrompt.mControlId = controlId;
    changed = false;
    return NControlMgr::GetInstance()->GetPrimaryBindingText(mPrompt, &changed);
}
