#pragma once
// What the dialog components ask of the libraries they cannot link: the
// application (its named entities, time scales, text tokens and whether a
// menu holds the input), the control registry (binding texts and presses),
// two gameplay components (the player's pop-ups and the entity's text
// sections) and the drawing of a shown dialog. The program installs the
// entries at start-up; a null entry answers as a program without that part
// would: no entity, no text, nothing pressed, nothing drawn.
//
// InstallDialogVerbServices gives the script verb "initdialog" its dialog
// entries. Main thread only.

#include "core/NHashedString.h"
#include "core/NString.h"

class NEntity;
struct NDialogView;

struct NDialogServices
{
    // ---- Application ----
    // The entity filed under the name in the application's named entities.
    NEntity* (*namedEntity)(NHashedString name) = nullptr;
    void (*setTimeScale)(NHashedString name, float factor) = nullptr;
    // The application's text for a file, section and key (empty by default).
    NString (*resolveTextToken)(const char* file, NHashedString section, NHashedString key) = nullptr;
    // True while a menu or the console takes the input.
    bool (*inputBlocked)() = nullptr;

    // ---- Controls ----
    // The display text of the control's binding; markup set when it holds glyphs.
    NString (*bindingText)(NHashedString group, NHashedString control, bool& markup) = nullptr;
    bool (*controlPressed)(NHashedString group, NHashedString control) = nullptr;

    // ---- Gameplay components ----
    // Empties the entity's pop-up list; false without a pop-up component.
    bool (*clearPopups)(NEntity* entity) = nullptr;
    // The string-file section of a text key in the entity's text-section map
    // (an unknown key maps to the "NULL" id and is added); false without one.
    bool (*textSection)(NEntity* entity, NHashedString key, NHashedString& section) = nullptr;

    // ---- Drawing ----
    // Draws a shown dialog over its backdrop, once per frame while it shows.
    void (*drawDialog)(const NDialogView& view) = nullptr;
};

NDialogServices& GetDialogServices();

// Fills the dialog entries of the script verbs' service table.
void InstallDialogVerbServices();
