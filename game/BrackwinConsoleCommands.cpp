/*
 * Screens a console line before the engine's registry runs it, looking a leading "whatever" up in
 * the command map to choose between dropping the line and passing it on.
 */
#include "game/BrackwinConsoleCommands.h"

void BrackwinConsoleCommands::RunConsoleCommand(const NConsoleWords& words)
{
    if (words.GetCount() > 0 && ConsoleWordEquals(words[0], "whatever"))
    {
        // Only where the engine would call it unrecognized.
        const auto* known = GetCommandMap().FindNode(NHashedString::FromText(words[0]));
        // A node without a handler counts as unregistered too.
        if (known == nullptr || known->GetValue().mHandler == nullptr)
            return;
    }
    NConsoleCommands::RunConsoleCommand(words);
}

std::unique_ptr<NConsoleCommands> BrackwinConsoleCommands::Make(NBaseGame* app, NConsole& console)
{
    return std::make_unique<BrackwinConsoleCommands>(app, console);
}
