#pragma once
// The game's options: the engine's list with the language choice and the
// about page added before Back. Main thread only.

#include "ui/OptionsMenu.h"

class BrackwinOptionsMenu : public OptionsMenu
{
public:
    void AddEntries(NArray<OptionsMenuEntry>& entries) override;
};
