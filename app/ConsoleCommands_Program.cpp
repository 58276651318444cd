// Console commands of the program itself: quitting, timing tests, the
// console's own output, identity and build information, threads, the
// clipboard.

#include "app/ConsoleCommands.h"
#include "app/NBaseGame.h"
#include "app/NConsole.h"
#include "core/FileUtil.h"
#include "core/NHashedString.h"
#include "core/NThreadTagger.h"
#include "core/NTimer.h"
#include "platform/Platform.h"

#include <cmath>
#include <cstdlib>

namespace
{
// Durations beyond this are typing mistakes: a wait of hours would hang the
// program with no way out.
float BoundedSeconds(const char* text)
{
    // atof gives 0 for text that does not start with a number, so a typing mistake ends up in the
    // branch below.
    const float seconds = static_cast<float>(atof(text));
    // Written as a negated comparison so that NaN, for which every ordered comparison is false,
    // also becomes 0; "seconds <= 0" would let it through.
    if (!(seconds > 0.0f))
        return 0.0f;
    // Infinity and huge values end here too: "1e9" becomes 60.
    return seconds < kMaxConsoleSleepSeconds ? seconds : kMaxConsoleSleepSeconds;
}
} // namespace

uint32_t ConsoleSleepMilliseconds(const char* duration)
{
    // The bound is applied before the conversion, so the product lies between 0 and 60000. A
    // negative or oversized float would make the cast to an unsigned integer undefined.
    const float milliseconds = BoundedSeconds(duration) * 1000.0f;
    // Fractions of a millisecond are dropped: "0.25" gives 250, while "0.0005" is half a
    // millisecond and gives 0.
    return static_cast<uint32_t>(std::floor(milliseconds));
}

float ConsoleSlowMotionRate(const char* rate)
{
    // The same reading as for durations but with its own upper limit: "0.5" stays 0.5, "25"
    // becomes 10, and "abc", "-1" or "nan" become 0.
    const float value = static_cast<float>(atof(rate));
    if (!(value > 0.0f))
        return 0.0f;
    return value >= 10.0f ? 10.0f : value;
}

void ConsoleCmdQuit(NConsoleCommands& commands, const NConsoleWords&)
{
    if (NBaseGame* app = commands.GetApp())
    {
        // The close request is announced first and Quit follows in any case, as no answer is
        // looked at between the two calls.
        app->OnCloseRequested();
        app->Quit("the console's \"quit\"");
    }
}

void ConsoleCmdCrash(NConsoleCommands&, const NConsoleWords&)
{
    // A test of how the platform reports a crashed program: every form ends
    // the process abnormally.
    std::abort();
}

void ConsoleCmdHitch(NConsoleCommands& commands, const NConsoleWords& words)
{
    if (words.GetCount() < 2)
    {
        commands.Print("\"hitch\" command requires variable duration");
        return;
    }
    const double seconds = BoundedSeconds(words[1]);
    // Spins on the timer instead of sleeping, so the calling thread stays busy for the whole time;
    // "sleep" is the form that gives the processor up. The loop tests after the update, so even a
    // duration of 0 makes one pass.
    NTimer stopwatch;
    stopwatch.Reset();
    do
        stopwatch.Update();
    while (stopwatch.GetElapsed() < seconds);
}

void ConsoleCmdSleep(NConsoleCommands& commands, const NConsoleWords& words)
{
    if (words.GetCount() < 2)
    {
        commands.Print("\"sleep\" command requires variable duration");
        return;
    }
    // Blocks the calling thread: "sleep 1.5" waits 1500 milliseconds, and "sleep 500" is cut to
    // 60000.
    PlatformSleepMs(ConsoleSleepMilliseconds(words[1]));
}

void ConsoleCmdSlomo(NConsoleCommands& commands, const NConsoleWords& words)
{
    if (words.GetCount() < 2)
    {
        commands.Print("\"slomo\" command requires value");
        return;
    }
    if (NBaseGame* app = commands.GetApp())
        app->SetSlowMotion(ConsoleSlowMotionRate(words[1]));
}

void ConsoleCmdClear(NConsoleCommands& commands, const NConsoleWords&)
{
    // The order matters for anything Init may print: cleared afterwards, it would be lost.
    commands.GetConsole().ClearOutput();
    commands.GetConsole().Init();
}

void ConsoleCmdEmpty(NConsoleCommands&, const NConsoleWords&)
{
}

void ConsoleCmdConsole(NConsoleCommands& commands, const NConsoleWords&)
{
    // Only a window system with a system console connects one.
    NBaseGame* app = commands.GetApp();
    if (app && app->GetPlatform())
        app->GetPlatform()->ToggleSystemConsole();
}

void ConsoleCmdVersion(NConsoleCommands& commands, const NConsoleWords&)
{
    const NBaseGame* app = commands.GetApp();
    if (!app)
        return;
    // Prints in the form "title (version) engine (engine version)".
    commands.Printf("%s (%s) %s (%s)", app->GetTitle(), app->GetVersionString(), app->GetEngineName(),
                    app->GetEngineVersionString().GetText());
}

void ConsoleCmdLibConfig(NConsoleCommands& commands, const NConsoleWords&)
{
    if (const NBaseGame* app = commands.GetApp())
        commands.Print(app->BuildLibraryConfigText().GetText());
}

void ConsoleCmdThread(NConsoleCommands& commands, const NConsoleWords&)
{
    // The thread's name may have no text; the null pointer is replaced below before it reaches %s.
    const char* name = NThreadTagger::GetInstance()->GetCurrentThreadName().GetText();
    commands.Printf("Current thread is: %s", name ? name : "");
}

void ConsoleCmdThreads(NConsoleCommands& commands, const NConsoleWords&)
{
    const NString list = NThreadTagger::GetInstance()->ListThreads();
    commands.Print((NString("All threads are:\n") + list).GetText());
}

void ConsoleCmdStringCount(NConsoleCommands& commands, const NConsoleWords&)
{
    // The statistics are taken once into a local, so the lines below describe the same moment even
    // though printing them may add strings.
    const NHashedStringTable::Stats stats = NHashedStringTable::GetInstance()->GetStats();
    commands.Printf("The hashed string table contains %d strings across %d rows.", stats.total, stats.rows);
    commands.Printf("Min: %d", stats.shortest);
    commands.Printf("Max: %d", stats.longest);
    commands.Printf("Mean: %f", stats.mean);
    commands.Printf("Variance: %f", stats.variance);
    commands.Printf("Standard deviation: %f", stats.standardDeviation);
}

void ConsoleCmdPlatformTests(NConsoleCommands& commands, const NConsoleWords& words)
{
    struct TypeSize
    {
        const char* name;
        int size;
    };
    // The sizes are compile-time constants, which lets them go into int fields within braces
    // without a narrowing error, and int is what %d expects. The values depend on the platform:
    // long has 4 bytes on 64-bit Windows and 8 on 64-bit Linux.
    static constexpr TypeSize kSizes[] = {
        {"int", sizeof(int)},       {"short", sizeof(short)},         {"long", sizeof(long)},
        {"long long", sizeof(long long)}, {"float", sizeof(float)}, {"double", sizeof(double)},
        {"long double", sizeof(long double)}, {"char", sizeof(char)}, {"wchar_t", sizeof(wchar_t)},
        {"bool", sizeof(bool)},     {"void*", sizeof(void*)},
    };
    for (const TypeSize& type : kSizes)
        commands.Printf("sizeof(%s): %d", type.name, type.size);
    ConsoleCmdPaths(commands, words);
}

void ConsoleCmdPaths(NConsoleCommands& commands, const NConsoleWords&)
{
    const NBaseGame* app = commands.GetApp();
    // Starts as an empty text, so that without an application the line below still prints a
    // terminated string.
    char path[kMaxPathBytes] = {};
    if (app)
        GetUserDataPath(path, false, app->GetProductName(), nullptr);
    commands.Printf("Game data path: %s", ShownPath(path).c_str());
}

void ConsoleCmdDebugName(NConsoleCommands& commands, const NConsoleWords& words)
{
    // The name is set before the line is printed, and both values are read back from the registry,
    // so the hash shown is the one in force after the change.
    commands.SetDebugName(words.Get(1));
    commands.Printf("Set debug PC name to \"%s\" with hash %s.", commands.GetDebugName().GetText(),
                    commands.GetClientId().GetText());
}

void ConsoleCmdShowName(NConsoleCommands& commands, const NConsoleWords&)
{
    // A debug name that has been set takes the place of the computer's own name.
    const NString name = commands.GetDebugName().IsEmpty() ? commands.GetComputerName() : commands.GetDebugName();
    commands.Printf("PC name is %s.", name.GetText());
}

void ConsoleCmdShowFixedTimeSeed(NConsoleCommands& commands, const NConsoleWords&)
{
    const int32_t seed = commands.GetApp() ? commands.GetApp()->GetFixedTimeSeed() : 0;
    // %x expects an unsigned value, hence the cast; a seed of -1 prints as 0xffffffff.
    commands.Printf("Fixed time seed: 0x%08x", static_cast<uint32_t>(seed));
}

void ConsoleCmdClipboard(NConsoleCommands& commands, const NConsoleWords& words)
{
    if (words.GetCount() < 2)
    {
        commands.Print("\"clipboard\" command requires action [copy|paste] and optional value if copying");
        return;
    }
    // Null when either the application or its platform is missing. Copying then does nothing, and
    // pasting reports an empty text.
    NAppPlatform* platform = commands.GetApp() ? commands.GetApp()->GetPlatform() : nullptr;
    if (ConsoleWordEquals(words[1], "Copy"))
    {
        // Only the word at index 2 is copied; words after it are not joined to it.
        if (platform)
            platform->SetClipboardText(NString(words.Get(2)));
    }
    else if (ConsoleWordEquals(words[1], "Paste"))
    {
        const NString text = platform ? platform->GetClipboardText() : NString();
        commands.Printf("Clipboard data is: %s", text.GetText());
    }
    else
    {
        commands.Print("\"clipboard\" action must be \"copy\" or \"paste\"");
    }
}
