#pragma once
// What the dialog components ask of the libraries they cannot link: the
// application (its named entities, time scales and text tokens), the control
// registry (binding texts) and two gameplay components (the player's pop-ups
// and the entity's text sections). The program installs one object at
// start-up (programs/common/EngineServices.cpp) and checks it is there; until
// then (a library test that installs none) the components act as a program
// without those parts would: no entity, no text.
//
// InstallDialogVerbServices gives the script verb "initdialog" its dialog
// entries. Main thread only.

#include "core/NHashedString.h"
#include "core/NServiceSlot.h"
#include "core/NString.h"

class NEntity;

class NDialogServices
{
public:
    // ---- Application ----
    // The entity filed under the name in the application's named entities.
    virtual NEntity* NamedEntity(NHashedString name) = 0;
    virtual void SetTimeScale(NHashedString name, float factor) = 0;
    // The application's text for a file, section and key (empty by default).
    virtual NString ResolveTextToken(const char* file, NHashedString section, NHashedString key) = 0;

    // ---- Controls ----
    // The display text of the control's binding; markup set when it holds glyphs.
    virtual NString BindingText(NHashedString group, NHashedString control, bool& markup) = 0;

    // ---- Gameplay components ----
    // Empties the entity's pop-up list; false without a pop-up component.
    virtual bool ClearPopups(NEntity* entity) = 0;
    // The string-file section of a text key in the entity's text-section map
    // (an unknown key maps to the "NULL" id and is added); false without one.
    virtual bool TextSection(NEntity* entity, NHashedString key, NHashedString& section) = 0;

protected:
    ~NDialogServices() = default;
};

// The process-wide object; null until installed.
inline NDialogServices* GetDialogServices() { return NServiceSlot<NDialogServices>::Get(); }
inline void SetDialogServices(NDialogServices* services) { NServiceSlot<NDialogServices>::Set(services); }

// Fills the dialog entries of the script verbs' service table.
void InstallDialogVerbServices();
