// Console commands of video modes, the window and the renderer.

#include "app/ConsoleCommands.h"
#include "app/EngineSettings.h"
#include "app/NBaseGame.h"
#include "app/NConsoleWords.h"
#include "app/NWindowShell.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

// Reads screen sizes from typed text, applies them through the application, and reports the state
// of monitors, window and video settings. ConsoleCmdSetRes joins its words into one text and gives
// it to ParseResolution, which walks it once and keeps three flags for the width, the separator
// and the height. For " 1280x720" the leading space is passed over, the "1" yields 1280, the "x"
// sets the separator and the "7" yields 720. The outputs may be written even on failure, as "1280"
// alone sets the width and returns false, so they count only after true.
bool ParseResolution(const char* text, int32_t& outWidth, int32_t& outHeight)
{
    bool separator = false;
    bool widthSeen = false;
    bool heightSeen = false;
    for (size_t i = 0; text[i] != '\0'; ++i)
    {
        // atoi has already read the whole height at its first digit, so the rest of the text is
        // not examined: "1280x720p" is accepted.
        if (separator && widthSeen && heightSeen)
            break;
        // Where char is signed, the byte 0xD7 would be negative and never equal the constant
        // below, so the comparison needs the unsigned value. In Latin-1 this byte is the
        // multiplication sign.
        const unsigned char c = static_cast<unsigned char>(text[i]);
        if (c == 'x' || c == 'X' || c == 0xD7)
        {
            // Refuses a text that starts with the letter, and a letter after a separator has been
            // seen.
            if (i == 0 || separator)
                return false;
            separator = true;
        }
        else if (c >= '0' && c <= '9')
        {
            if (!separator && !widthSeen)
            {
                // atoi reads on to the first character that is no digit, so the later digits of
                // the same number find the flag set and are passed over.
                outWidth = atoi(text + i);
                widthSeen = true;
            }
            else if (separator && !heightSeen)
            {
                outHeight = atoi(text + i);
                heightSeen = true;
            }
        }
        else if (IsConsoleSpace(static_cast<char>(c)))
        {
            // White space separates only once a width has been read; before that it is ignored,
            // which the leading space from ConsoleCmdSetRes relies on.
            if (widthSeen)
                separator = true;
        }
        else
        {
            return false;
        }
    }
    return widthSeen && heightSeen;
}

void ConsoleCmdResetRenderer(NConsoleCommands& commands, const NConsoleWords&)
{
    if (NBaseGame* app = commands.GetApp())
        app->ResetRenderer();
}

void ConsoleCmdApplyVideoOptions(NConsoleCommands& commands, const NConsoleWords&)
{
    if (NBaseGame* app = commands.GetApp())
        app->ApplyResolution();
}

void ConsoleCmdSetRes(NConsoleCommands& commands, const NConsoleWords& words)
{
    if (words.GetCount() < 2)
    {
        commands.Print("\"setres\" command requires dimensions of the form \"1280x720\"");
        return;
    }
    // Holds 96 characters and the closing zero. snprintf cuts what does not fit and still
    // terminates, so the used length is at most 96 and the remaining size never drops below 1.
    char gathered[97] = {};
    for (uint32_t i = 1; i < words.GetCount(); ++i)
    {
        const size_t used = strlen(gathered);
        // Joining the words lets "setres 1280 720" and "setres 1280x720" share one parser; the
        // first arrives as " 1280 720".
        snprintf(gathered + used, sizeof(gathered) - used, " %s", words[i]);
    }
    int32_t width = 0;
    int32_t height = 0;
    NBaseGame* app = commands.GetApp();
    if (!ParseResolution(gathered, width, height))
    {
        commands.Printf("resolution \"%s\" not parsed. syntax is \"1280x720\"", words[1]);
        return;
    }
    if (app)
    {
        // The new size is applied before the settings are saved, so the save comes after whatever
        // the change stored.
        app->ApplyVideoOptions(width, height);
        app->SaveConfig();
    }
}

void ConsoleCmdVideoStats(NConsoleCommands& commands, const NConsoleWords&)
{
    NBaseGame* app = commands.GetApp();
    if (!app)
        return;
    NRect cached;
    app->GetDisplayBounds(cached, true);
    int desktopWidth = 0;
    int desktopHeight = 0;
    // Without a platform both numbers stay 0 and are printed as 0x0.
    if (app->GetPlatform())
        app->GetPlatform()->GetDesktopSize(desktopWidth, desktopHeight);
    NRect display;
    app->GetDisplayBounds(display, false);
    // The rectangle holds edges, not sizes: a monitor from left 1920 to right 3840 is 1920 wide.
    const int32_t displayWidth = display.right - display.left;
    const int32_t displayHeight = display.bottom - display.top;
    int32_t fullWidth = EngineSettings::kWidthFullscreen.Get();
    int32_t fullHeight = EngineSettings::kHeightFullscreen.Get();
    // One negative value is enough to replace both, so a stored width is never paired with the
    // monitor's height.
    if (fullWidth < 0 || fullHeight < 0)
    {
        fullWidth = displayWidth;
        fullHeight = displayHeight;
    }

    commands.Printf("(Legacy) Cached desktop (primary monitor) dimensions are %dx%d.", cached.right - cached.left,
                    cached.bottom - cached.top);
    commands.Printf("(Legacy) Current primary monitor dimensions are %dx%d.", desktopWidth, desktopHeight);
    commands.Printf("Current monitor dimensions are %dx%d.", displayWidth, displayHeight);
    // Only a window system whose window procedure drives the game keeps a
    // client rectangle of its own; the SDL window reports none.
    int clientWidth = 0;
    int clientHeight = 0;
    if (NWindowShell* shell = app->GetPlatform() ? app->GetPlatform()->GetWindowShell() : nullptr)
        shell->GetClientSize(clientWidth, clientHeight);
    commands.Printf("Current window client dimensions are %dx%d.", clientWidth, clientHeight);
    commands.Printf("Current game dimensions are %dx%d.", app->GetChosenWidth(), app->GetChosenHeight());
    commands.Printf("Fullscreen game dimensions are %dx%d.", fullWidth, fullHeight);
    commands.Printf("Windowed game dimensions are %dx%d.", EngineSettings::kWidthWindowed.Get(),
                    EngineSettings::kHeightWindowed.Get());
    commands.Printf("Fullscreen is %s.", EngineSettings::kFullscreen.Get() ? "enabled" : "disabled");
    commands.Printf("VSync is %s.", EngineSettings::kVSync.Get() ? "enabled" : "disabled");
    commands.Printf("Aspect ratio is %f.", app->GetLayout().aspect);
    commands.Printf("Window is %s.", app->IsMaximized() ? "maximized" : "not maximized");
}

void ConsoleCmdVideoTests(NConsoleCommands& commands, const NConsoleWords&)
{
    static constexpr const char* kEscapes[] = {"    A. From window.", "    B. From exclusive fullscreen.",
                                               "    C. From windowed fullscreen."};
    commands.Print("Repeat each test on every OS from XP SP2 to Windows 7:");
    commands.Print("1. Alt+Enter to toggle to and from fullscreen.");
    commands.Print("    A. In exclusive fullscreen mode.");
    commands.Print("    B. In windowed fullscreen mode.");
    for (const char* step : {"2. Windows key to escape game.", "3. Alt+Tab to escape game.", "4. Minimize window.",
                             "5. Win+L to lock screen.", "6. Ctrl+Alt+Del to lock screen."})
    {
        commands.Print(step);
        // Step 4 is told apart by its first character and gets no A, B and C lines, while the
        // other steps in this list get all three. Renumbering the steps means changing this test
        // as well.
        if (step[0] == '4')
            continue;
        for (const char* escape : kEscapes)
            commands.Print(escape);
    }
}

void ConsoleCmdOutputRenderTargets(NConsoleCommands& commands, const NConsoleWords& words)
{
    // Only passes the request to the render subsystem, or reports the command as unavailable when
    // there is none.
    CallSubsystem(commands, words, commands.GetSubsystems().render,
                  &NRenderConsoleServices::RequestRenderTargetCapture);
}
