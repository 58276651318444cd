#pragma once
// The game's console registry: the engine's commands and switches, except that
// a line whose first word is "whatever" (any letter case) and names no
// registered command is dropped without a message.

#include "app/NConsoleCommands.h"

#include <memory>

class BrackwinConsoleCommands : public NConsoleCommands
{
public:
    using NConsoleCommands::NConsoleCommands;

    void RunConsoleCommand(const NConsoleWords& words) override;

    // The registry factory handed to NConsoleSystem.
    static std::unique_ptr<NConsoleCommands> Make(NBaseGame* app, NConsole& console);
};
