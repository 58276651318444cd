#pragma once
// Master, music and sound volume sliders. Every step is written to its
// setting at once, whose change callback sets the buses' volumes, so the
// change is heard while the slider moves. Main thread only.

#include "ui/NMenu.h"

class AudioMenu : public NMenu
{
public:
    AudioMenu();

    void HandleInput(int32_t message, const NMenuPointerEvent* pointer) override;
};
