#pragma once
// Lists the joysticks and game controllers the input handler found and lets
// the player choose one (or none), override the glyph set that shows pad
// buttons, and open the controller-setup wizard. The choice goes to
// [Input] Controller, UsePreferredController and GlyphSet, from which start-up
// selects the device again. Main thread only.
//
// Items: 0 Back, 1 the glyph spinner, 2 Wizard, 3 .. 3 + d - 1 the devices,
// 3 + d None, last the heading.

#include "ui/NMenu.h"

#include <cstdint>

class JoysticksMenu : public NMenu
{
public:
    JoysticksMenu();

    void HandleInput(int32_t message, const NMenuPointerEvent* pointer) override;
    void Build(bool stayHidden);
    // Steps through default, "xbox", "ps", "gen" (wrapping) and stores the name.
    void CycleGlyphOverride(int32_t step);

    int32_t mGlyphOverride = 0; // 0 default, 1 "xbox", 2 "ps", 3 "gen"
};
