#pragma once
// Browses the control registry: a column of the visible control groups, the
// shown group's controls with their bindings, and Back, Reset (every group
// to the application's defaults) and Clear (every editable group emptied),
// the last two after a question. Choosing a control of an editable group
// opens the capture screen (BindingsMenu); every reveal rebuilds the lists,
// so they always show the registry as it is. Main thread only.

#include "core/NHashedString.h"
#include "core/NTreeMap.h"
#include "ui/NMenu.h"

class NMenuItem;

class ControlGroupsMenu : public NMenu
{
public:
    ControlGroupsMenu();

    void HandleInput(int32_t message, const NMenuPointerEvent* pointer) override;
    // Rebuilds every item for mGroupIndex; stayHidden false shows the new
    // quads at once (the menu is the visible top).
    void Build(bool stayHidden);

    static void OnConfirmReset(void* menu);
    static void OnConfirmClear(void* menu);

    int32_t mGroupIndex = 0;                       // registry index of the shown group
    NTreeMap<NMenuItem*, int32_t> mGroupItems;     // group button -> registry index
    NTreeMap<NMenuItem*, int32_t> mControlItems;   // control row -> index within the group

private:
    void Ask(NHashedString key, void (*onYes)(void*));
};
