#pragma once
// The gradient quad behind the open menus: the console backdrop's vertices
// and indices in the menus' colours (black, half transparent at the top and
// three quarters opaque at the bottom), scaled to the chosen resolution's
// height by the menu manager's update and, at once, by a change of it.

#include "app/NResSensListener.h"
#include "ui/NConsoleBackdrop.h"

class NMenuBackdrop : public NRTTIClass<NConsoleBackdrop, "NMenuBackdrop">, public NResSensListener
{
public:
    static const uint8_t kMenuColors[kVertexCount][4];

    // The console backdrop with its colour stream rewritten.
    NMenuBackdrop();

    // Scaled to the chosen resolution's height.
    void FitHeight(int32_t height);
    // The whole new height from the frame that changes the mode on: that
    // frame's menu update ran before the change.
    void OnResolutionChanged(int32_t /*width*/, int32_t height) override { FitHeight(height); }
};
