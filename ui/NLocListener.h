#pragma once
// Objects that must hear of a language change. Every NLocListener is in one
// global list for exactly its lifetime; after the language changes the list
// is walked and each member rebuilds what it shows. NLocText is the small
// cached text of a control's current binding that on-screen prompts show:
// the control registry rebuilds it when the binding changes, and a language
// change empties its memory of the binding so it is rebuilt in the new
// language. Main thread only; the list has no lock.

#include "core/NArray.h"
#include "input/NControlMgr.h"

class NLocListener
{
public:
    NLocListener();
    virtual ~NLocListener();
    NLocListener(const NLocListener&) = delete;
    NLocListener& operator=(const NLocListener&) = delete;

    virtual void OnLanguageChanged() = 0;
};

// The global list (made on first use, kept for the whole run).
NArray<NLocListener*>& GetLocListeners();
// Calls OnLanguageChanged on every listener.
void NotifyLanguageChanged();

class NLocText : public NLocListener
{
public:
    void OnLanguageChanged() override;

    // The binding text of (group, control); rebuilt when the binding changed,
    // which changed reports.
    const NString& GetBindingText(NHashedString groupId, NHashedString controlId, bool& changed);

    NControlPrompt mPrompt; // group, control, bracketed flag, text, the binding shown last
};
