// Console commands over the configuration variables: set, reset, show and
// list. Every form of "set" and "reset" writes "Config.ini" afterwards, also
// after a usage message.

#include "app/ConsoleCommands.h"
#include "app/NBaseGame.h"
#include "data/NConfigVar.h"

namespace
{
// Turns the words of a typed console line into changes and queries on the single NConfigVarMgr
// instance. ConsoleCmdSetConfig chooses a helper by the command word and then saves, while the
// show and list handlers print what the manager formats. The word count decides how a line is
// read: with a section the variable is the second argument, without one it is the first and
// gNullNameId stands in for the section. Section and variable texts become hashed names before
// they reach the manager.
NHashedString Name(const char* text)
{
    return NHashedString::FromText(text);
}

// Reads words[1], and words[2] when withSection is true, so the caller must have checked the count
// first.
void PrintNotFound(NConsoleCommands& commands, const NConsoleWords& words, bool withSection)
{
    if (withSection)
        commands.Printf("variable \"[%s].%s\" not found", words[1], words[2]);
    else
        commands.Printf("variable \"%s\" not found", words[1]);
}

// The count picks the form: "set Volume 5" has three words and sets Volume without a section, "set
// Audio Volume 5" has four and takes Audio as the section. Words after the fourth are not read.
void SetVariable(NConsoleCommands& commands, const NConsoleWords& words)
{
    NConfigVarMgr& vars = NConfigVarMgr::GetInstance();
    if (words.GetCount() < 3)
        commands.Print("\"set\" command requires optional section name and variable name and value");
    else if (words.GetCount() == 3)
    {
        if (!vars.SetFromText(gNullNameId, Name(words[1]), words[2]))
            PrintNotFound(commands, words, false);
    }
    else if (!vars.SetFromText(Name(words[1]), Name(words[2]), words[3]))
        PrintNotFound(commands, words, true);
}

// The same split as in SetVariable with one word fewer, as there is no value: two words mean a
// bare variable, three or more a section and a variable.
void ResetVariable(NConsoleCommands& commands, const NConsoleWords& words)
{
    NConfigVarMgr& vars = NConfigVarMgr::GetInstance();
    if (words.GetCount() < 2)
        commands.Printf("\"%s\" command requires variable name", words[0]);
    else if (words.GetCount() == 2)
    {
        if (!vars.ResetVar(gNullNameId, Name(words[1])))
            PrintNotFound(commands, words, false);
    }
    else if (!vars.ResetVar(Name(words[1]), Name(words[2])))
        PrintNotFound(commands, words, true);
}

// Looks at no result from the manager, so unlike the single-variable forms it prints no "not
// found" message.
void ResetSection(NConsoleCommands& commands, const NConsoleWords& words)
{
    if (words.GetCount() < 2)
        commands.Printf("\"%s\" command requires section name", words[0]);
    else
        NConfigVarMgr::GetInstance().ResetSection(Name(words[1]));
}

void PrintLines(NConsoleCommands& commands, const NArray<NString>& lines)
{
    for (const NString& line : lines)
        commands.Print(line.GetText());
}
} // namespace

void ConsoleCmdSetConfig(NConsoleCommands& commands, const NConsoleWords& words)
{
    const char* command = words.Get(0);
    if (ConsoleWordEquals(command, "Set"))
        SetVariable(commands, words);
    else if (ConsoleWordEquals(command, "Unset") || ConsoleWordEquals(command, "Reset"))
        ResetVariable(commands, words);
    else if (ConsoleWordEquals(command, "UnsetAll") || ConsoleWordEquals(command, "ResetAll"))
        ResetSection(commands, words);
    // "ResetMost" and "UnsetMost" change nothing: only the save below runs.
    if (NBaseGame* app = commands.GetApp())
        app->SaveConfig();
}

void ConsoleCmdShowConfig(NConsoleCommands& commands, const NConsoleWords& words)
{
    if (words.GetCount() < 2)
    {
        commands.Printf("\"%s\" command requires variable name", words[0]);
        return;
    }
    const bool withSection = words.GetCount() >= 3;
    const NHashedString section = withSection ? Name(words[1]) : gNullNameId;
    const NHashedString name = Name(withSection ? words[2] : words[1]);
    NConfigVarMgr& vars = NConfigVarMgr::GetInstance();
    // A variable of placeholder type counts as not found, so this check has to come before the
    // formatting.
    if (vars.GetVar(section, name).mType == kConfigVarPlaceholder)
    {
        PrintNotFound(commands, words, withSection);
        return;
    }
    NString line;
    vars.FormatVar(section, name, line, false);
    commands.Print(line.GetText());
}

void ConsoleCmdListConfig(NConsoleCommands& commands, const NConsoleWords& words)
{
    const NHashedString section = words.GetCount() >= 2 ? Name(words[1]) : gNullNameId;
    // The name's text can be null, and a null pointer must not reach %s, hence the fallback to an
    // empty text.
    const char* sectionText = section.GetText();
    commands.Printf("Variables in config section [%s] are:", sectionText ? sectionText : "");
    NArray<NString> lines;
    NConfigVarMgr::GetInstance().PrintSection(section, lines);
    PrintLines(commands, lines);
}

void ConsoleCmdListConfigSections(NConsoleCommands& commands, const NConsoleWords&)
{
    commands.Print("Config sections are:");
    NArray<NString> lines;
    NConfigVarMgr::GetInstance().PrintSections(lines);
    PrintLines(commands, lines);
}

void ConsoleCmdListConfigDeltas(NConsoleCommands& commands, const NConsoleWords&)
{
    commands.Print("Config deltas are:");
    NArray<NString> lines;
    NConfigVarMgr::GetInstance().PrintDeltas(lines);
    PrintLines(commands, lines);
}
