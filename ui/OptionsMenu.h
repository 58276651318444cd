#pragma once
// The list of option sub-menus: one button per entry, centred on y = 384 with
// 56 units between rows, and Back last. The list (AddEntries) and what a
// choice does (OnChoose) are virtual, so an application extends the menu by
// subclassing it and answering its factory NBaseGame::CreateOptionsMenu,
// which calls BuildItems after construction. Main thread only.

#include "core/NArray.h"
#include "core/NHashedString.h"
#include "ui/NMenu.h"

struct OptionsMenuEntry
{
    NHashedString id = gNullNameId;      // the button's command id
    NHashedString file = gNullNameId;    // where its text is
    NHashedString section = gNullNameId;
    NHashedString key = gNullNameId;
};

class OptionsMenu : public NMenu
{
public:
    void HandleInput(int32_t message, const NMenuPointerEvent* pointer) override;
    // Appends the application's entries; the engine's: Video, Audio, Controls.
    virtual void AddEntries(NArray<OptionsMenuEntry>& entries);
    // Opens the sub-menu of a chosen button (or closes on Back); false for
    // any other id.
    virtual bool OnChoose(NHashedString id);

    void BuildItems();
};
