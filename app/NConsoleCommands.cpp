/*
 * Keeps the console commands in a map keyed by hashed name and takes typed text from raw line to
 * handler. A typed line is echoed, split into words and looked up by its first word, and after the
 * handler has run the console saves its memory file. Completion walks the same map and uses the
 * same splitter, so both agree on where a name ends. The program's command line is split likewise,
 * but goes to the switch handler instead of the map.
 */
#include "app/NConsoleCommands.h"

#include "app/EngineSettings.h"
#include "app/NBaseGame.h"
#include "app/NConsole.h"
#include "core/TextFormat.h"
#include "data/NConfigVar.h"
#include "platform/Platform.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>

NConsoleCommands::NConsoleCommands(NBaseGame* app, NConsole& console) : mApp(app), mConsole(console)
{
}

void NConsoleCommands::AddConsoleCommand(NHashedString name, NConsoleCommandFn handler, const char* help,
                                         bool devOnly)
{
    // All three fields are assigned below, so a name registered again keeps nothing of its earlier
    // entry.
    NConsoleCommandEntry& entry = mCommands.FindOrInsert(name);
    entry.mHandler = handler;
    entry.mHelp = NHashedString::FromText(help);
    entry.mDevOnly = devOnly;
}

void NConsoleCommands::Print(const char* text)
{
    mConsole.Print(text);
}

void NConsoleCommands::Printf(const char* format, ...)
{
    char text[2048];
    va_list args;
    va_start(args, format);
    // vsnprintf cuts at 2047 characters and still writes the terminator, so a longer line loses
    // its tail.
    vsnprintf(text, sizeof(text), format, args);
    va_end(args);
    mConsole.Print(text);
}

void NConsoleCommands::PrintUnavailable(const NConsoleWords& words)
{
    Printf("\"%s\" command is not available in this program", words.Get(0));
}

void NConsoleCommands::ExecuteConsoleLine(const char* line)
{
    Printf("> %s", line);
    NConsoleWords words;
    SplitConsoleWords(words, line);
    // A line of blanks names no command: echoed and remembered, it does nothing.
    if (words.GetCount() > 0)
        RunConsoleCommand(words);
    // The save follows every line, blank ones included, and comes after the handler has run. An
    // empty path, as when there is no application, skips it.
    const NString path = GetMemoryPath();
    if (!path.IsEmpty())
        mConsole.SaveMemory(path.GetText());
}

void NConsoleCommands::RunConsoleCommand(const NConsoleWords& words)
{
    if (words.GetCount() == 0)
        return;
    const NHashedString name = NHashedString::FromText(words[0]);
    const NConsoleCommandEntry* entry = nullptr;
    if (const auto* node = mCommands.FindNode(name))
        entry = &node->GetValue();
    // An entry registered with a null handler is reported as unrecognized, just like a missing
    // name.
    if (entry && entry->mHandler)
    {
        entry->mHandler(*this, words);
        return;
    }
    const char* text = name.GetText();
    Printf("command \"%s\" unrecognized", text ? text : words[0]);
}

int32_t NConsoleCommands::FindConsoleCompletions(const char* text, NArray<NConsoleCompletion>& candidates)
{
    candidates.SetCount(0);
    NConsoleWords words;
    // "ma" is not ended, so it is searched for inside names; "map " and "map x" are, and accept
    // just a command called map.
    const bool exact = SplitConsoleWords(words, text);
    if (words.GetCount() == 0)
        return 0;
    const char* word = words[0];
    const size_t wordLength = strlen(word);
    const NConfigVar& devMode = EngineSettings::kDevMode.Var();
    // The bool member is read only when the variable's type says it holds one.
    const bool showDevOnly = devMode.mType == kConfigVarBool && devMode.mValue.mBool;

    for (const auto* node = mCommands.GetFirst(); node; node = node->Successor())
    {
        const char* name = node->GetKey().GetText();
        if (!name || strlen(name) < wordLength)
            continue;
        int32_t offset = 0;
        if (exact)
        {
            if (!ConsoleWordEquals(name, word))
                continue;
        }
        else
        {
            // The search reads the shared name buffer, so the name must be set first and the
            // offset taken before the next name replaces it: "loc" found in "TestLoc" gives 4.
            SetConsoleNameBuffer(name);
            const char* found = FindNoCaseInConsoleBuffer(word);
            if (!found)
                continue;
            offset = static_cast<int32_t>(found - gConsoleNameBuffer);
        }
        if (node->GetValue().mDevOnly && !showDevOnly)
            continue;
        NConsoleCompletion candidate;
        candidate.mName = node->GetKey();
        candidate.mHelp = node->GetValue().mHelp;
        candidate.mMatchOffset = offset;
        candidates.Add(candidate);
    }
    return static_cast<int32_t>(wordLength);
}

void NConsoleCommands::RunCommandLine(const char* text, bool secondPass)
{
    if (!text || !text[0])
        return;
    // The command line is outside input of any length: it is split in its own
    // buffer, and only an absurdly long one is cut (its last word may be too).
    std::string line(text, strnlen(text, kMaxCommandLineBytes));
    NConsoleWords words;
    SplitConsoleWords(words, line.c_str());
    HandleCommandLineSwitches(words, secondPass);
}

void NConsoleCommands::HandleCommandLineSwitches(const NConsoleWords& words, bool secondPass)
{
    // The switches here take effect on the first pass; an override still gets both calls.
    if (secondPass)
        return;
    for (uint32_t i = 0; i < words.GetCount(); ++i)
    {
        // "FontGen" is accepted and ignored, as is every unknown switch.
        if (ConsoleWordEquals(words[i], "TestLoc") && mApp && mApp->GetServices().localization)
            mApp->GetServices().localization->SetTestFlag(true);
    }
}

NString NConsoleCommands::GetComputerName()
{
    return NString(PlatformComputerName().substr(0, 15).c_str());
}

NString NConsoleCommands::ClientIdOf(const NString& debugName)
{
    const NString name = debugName.IsEmpty() ? GetComputerName() : debugName;
    char text[16];
    // "0x", eight digits and the terminator take 11 of the 16 bytes; a hash of 0x1a2b gives
    // "0x00001a2b".
    snprintf(text, sizeof(text), "0x%08x", HashStringElf(name.GetText()));
    return NString(text);
}

NString NConsoleCommands::GetMemoryPath() const
{
    return mApp ? mApp->BuildUserFilePath(mApp->GetConsoleMemoryFileName()) : NString();
}
