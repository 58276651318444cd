#pragma once
// The gradient quad behind the open menus: the console backdrop's vertices
// and indices in the menus' colours (black, half transparent at the top and
// three quarters opaque at the bottom).

#include "ui/NConsoleBackdrop.h"

class NMenuBackdrop : public NRTTIClass<NConsoleBackdrop, "NMenuBackdrop">
{
public:
    static const uint8_t kMenuColors[kVertexCount][4];

    // The console backdrop with its colour stream rewritten.
    NMenuBackdrop();
};
