#pragma once
// What the control registry asks of the application above it: the default
// bindings (the application's default table) when ReadBindings finds none,
// the word that the active input kind changed during an update (cursor
// visibility), and the binding names' localized texts. The input system
// installs its object for as long as it lives (NInputSystem), and the
// program checks at start-up that it is there; without it (a library test
// that installs none) no defaults are set up, nobody is told, and a binding's
// text is the localization's own text for a missing string file.
//
// Main thread only.

#include "core/NHashedString.h"
#include "core/NServiceSlot.h"

class NString;

class NControlAppServices
{
public:
    virtual void SetUpDefaultBindings() = 0;
    virtual void InputKindChanged() = 0;
    // The text of a localized string; false without a localization.
    virtual bool GetString(NHashedString file, NHashedString section, NHashedString key, NString& out) = 0;

protected:
    ~NControlAppServices() = default;
};

// The process-wide object; null until installed.
inline NControlAppServices* GetControlAppServices() { return NServiceSlot<NControlAppServices>::Get(); }
inline void SetControlAppServices(NControlAppServices* services) { NServiceSlot<NControlAppServices>::Set(services); }
