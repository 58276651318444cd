// A test build of the Marrowby_TOSK program whose application runs a script
// of console lines at set frames and saves the back buffer as a BMP file at
// others, read before the swap (the test's "Config.ini" delays presentation,
// so the frame is still in the back buffer when the frame's post-render hook
// runs). Frames are those of the engine's clock: frame 1 is the one in which
// start-up throttling lets the clock run, however many frames it held it on
// a slow machine, so a frame shows the same moment on every machine; frame 0
// is the first frame drawn (which may also be frame 1). The script is the
// file named by VELK_TEST_SCRIPT, one line a step:
// "<frame> <console line>", "<frame> @backbuffer <file>",
// "<frame> @hold <trigger>", which stops the program after the frame is
// presented ("Picture test: holding after frame <frame>") until the file
// <trigger> appears, so that a test can read the screen as that frame left it,
// "<frame> @text <x> <y> <text>", which draws the text in white in the console
// font at pixel (x, y) of the chosen resolution and logs the box the font
// measures for it ("Picture test: text box <x> <y> <width> <height>"), or
// "<frame> @title", which opens the title menu as the program does after its
// start-up cinematics, "<frame> @dialog <definition>", which spawns an entity of the definition
// file and runs "initdialog" on it, the entity being both the dialog's
// provider and its consumer, and logs the consumer's copy ("Picture test:
// dialog "<text>", <count> visible options, option <index> selected"), or
// "<frame> @watch <trigger>": from then on,
// whenever the file <trigger> appears holding "<count> <prefix>", count back
// buffers are saved as "<prefix>_<n>.bmp", each after the first showing the
// console's cursor the other way from the one before (shown, hidden), and the
// trigger is removed (a test typing real keys picks its moments that way).
// The first frame logs the console font's line height ("Picture test: console
// line height <height>"); the console's opening and closing and its input line
// are logged as they change ("Picture test: console opened", "Picture test:
// console input <text>"), so a test typing real keys can wait for them; what
// a scripted console line prints is logged line by line ("Picture test:
// console output <text>"). "<frame> @consolelog" writes each line the console
// shows to the log ("Picture test: console shows <line>"), so a test can read
// what an earlier command printed while logging was off.
// A line "@logosplash" plays the engine's logo splash at start, which the game
// itself leaves out. "<frame> @newgame" starts a new game as the title menu
// would, with the shared generator seeded alike in every run, so both builds
// spawn the same toys in the same places. "<frame> @brightness <value>" sets
// [Video] Brightness as code sets it, past the ends a line read is held at.
// Everything else is the program's.
// Built with VELK_PICTURE_TEST_D3D9 it runs the Marrowby program's body
// instead, so both builds' pictures compare.

#include "app/EngineSettings.h"
#include "app/NConsoleSystem.h"
#include "core/NLog.h"
#include "entity/CommandText.h"
#include "entity/ComponentAccess.h"
#include "entity/EntitySpawn.h"
#include "game/BrackwinApp.h"
#include "platform/Platform.h"
#ifdef VELK_PICTURE_TEST_D3D9
#include "programs/marrowby/MarrowbyProgram.h"
#else
#include "programs/tosk/ToskProgram.h"
#endif
#include "render/NFont.h"
#include "tests/app/e2e/program/BackBuffer.h"
#include "tests/support/ServiceFakes.h"
#include "ui/NDialogConsumerComponent.h"

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace
{
constexpr uint32_t kNewGameSeed = 20261213;

struct Step
{
    int mFrame = 0;
    std::string mLine;
};

std::vector<Step> ReadScript(const char* path)
{
    std::vector<Step> steps;
    std::ifstream in(path ? path : "");
    std::string line;
    while (std::getline(in, line))
    {
        std::istringstream words(line);
        Step step;
        if (words >> step.mFrame && std::getline(words >> std::ws, step.mLine))
            steps.push_back(step);
    }
    return steps;
}

// The back buffer saved, and a line in the log saying so.
void SaveAndLogBackBuffer(const std::string& path, int width, int height)
{
    if (SaveBackBuffer(path, width, height))
        WriteLogLine(("Picture test: back buffer saved to " + path).c_str());
}

// "<x> <y> <text>" in the console font, and its measured box to the log.
void DrawTestText(NFont* font, const std::string& arguments)
{
    std::istringstream words(arguments);
    float x = 0.0f;
    float y = 0.0f;
    std::string text;
    if (!font || !(words >> x >> y) || !std::getline(words >> std::ws, text))
        return;
    const int32_t length = int32_t(text.size());
    float width = 0.0f;
    float height = 0.0f;
    font->MeasureText(text.c_str(), length, width, height);
    font->DrawText(text.c_str(), length, x, y, 1.0f, 1.0f, 0xFFFFFFFFu, 0xFFFFFFFFu);
    char line[128];
    snprintf(line, sizeof(line), "Picture test: text box %g %g %g %g", x, y, width, height);
    WriteLogLine(line);
}

// The entity of the definition, talking to itself.
void StartTestDialog(NBaseGame& app, const std::string& definition)
{
    NEntity* speaker = SpawnEntityFromDefinition<NEntity>(NHashedString::FromText(definition.c_str()), NHandle(),
                                                           kNoSpawnGuid);
    if (!speaker)
    {
        WriteLogLine(("Picture test: no entity from " + definition).c_str());
        return;
    }
    app.AddObject(speaker);
    ExecuteCommandText(NString("initdialog"), speaker->GetHandle(), speaker->GetHandle());
    const NDialogConsumerComponent* consumer = GetComponent<NDialogConsumerComponent>(speaker);
    if (!consumer)
        return;
    char line[256];
    snprintf(line, sizeof(line), "Picture test: dialog \"%s\", %d visible options, option %d selected",
             consumer->GetText().GetText(), consumer->CountVisibleOptions(), consumer->GetSelected());
    WriteLogLine(line);
}

class PictureTestApp : public BrackwinApp
{
public:
    PictureTestApp() : mSteps(ReadScript(getenv("VELK_TEST_SCRIPT"))) {}

    void PlayIntroSplash() override
    {
        for (const Step& step : mSteps)
        {
            if (step.mLine == "@logosplash")
                NBaseGame::PlayIntroSplash();
        }
    }

    // The pictures show the render path alone: no title menu over it, fading
    // in, unless the script opens it.
    void postinit() override
    {
        mOpenTitle = mServices.menus;
        mServices.menus = mTitleHeld.Use(mOpenTitle);
        mTitleHeld.openTitle = [] { return false; };
        BrackwinApp::postinit();
    }

    void Update() override
    {
        BrackwinApp::Update();
        ++mDrawn;
        if (mThrottlingEnded)
            ++mFrame;
        if (mDrawn == 1 && GetConsoleFont())
        {
            char line[96];
            snprintf(line, sizeof(line), "Picture test: console line height %g", GetConsoleFont()->GetLineHeight());
            WriteLogLine(line);
        }
        NConsoleSystem* console = NConsoleSystem::GetInstalled();
        if (console)
            LogConsole(console->GetConsole());
        const std::string text = "@text ";
        const std::string dialog = "@dialog ";
        const std::string brightness = "@brightness ";
        for (const Step& step : mSteps)
        {
            if (!IsDue(step))
                continue;
            if (step.mLine[0] != '@' && console)
                RunConsoleLine(console->GetConsole(), console->GetCommands(), step.mLine);
            else if (step.mLine.rfind(text, 0) == 0)
                DrawTestText(GetConsoleFont(), step.mLine.substr(text.size()));
            else if (step.mLine == "@consolelog" && console)
                LogConsoleLines(console->GetConsole());
            else if (step.mLine == "@title" && mOpenTitle)
                mOpenTitle->OpenTitle();
            else if (step.mLine.rfind(dialog, 0) == 0)
                StartTestDialog(*this, step.mLine.substr(dialog.size()));
            else if (step.mLine.rfind(brightness, 0) == 0)
                EngineSettings::kBrightness.Set(std::stof(step.mLine.substr(brightness.size())));
            else if (step.mLine == "@newgame")
            {
                PlatformSrand(kNewGameSeed);
                StartNewGame();
            }
        }
    }

    void PostRender() override
    {
        BrackwinApp::PostRender();
        const std::string command = "@backbuffer ";
        const std::string watch = "@watch ";
        const std::string hold = "@hold ";
        for (const Step& step : mSteps)
        {
            if (!IsDue(step))
                continue;
            if (step.mLine.rfind(command, 0) == 0)
                SaveAndLogBackBuffer(step.mLine.substr(command.size()), GetDrawnWidth(), GetDrawnHeight());
            else if (step.mLine.rfind(watch, 0) == 0)
                mTrigger = step.mLine.substr(watch.size());
            else if (step.mLine.rfind(hold, 0) == 0)
                Hold(step, step.mLine.substr(hold.size()));
        }
        Watch();
    }

private:
    // Whether the step's frame is this one.
    bool IsDue(const Step& step) const
    {
        return step.mFrame == 0 ? mDrawn == 1 : mThrottlingEnded && step.mFrame == mFrame;
    }

    // Runs line as the console does and logs what it printed: the lines the
    // output scrolled in.
    static void RunConsoleLine(NConsole& console, NConsoleCommands& commands, const std::string& line)
    {
        std::vector<std::string> before;
        for (int i = 0; i < NConsole::kLineCount; ++i)
            before.emplace_back(console.GetLine(i));
        commands.ExecuteConsoleLine(line.c_str());
        int added = 0;
        while (added < NConsole::kLineCount)
        {
            bool scrolled = true;
            for (int i = 0; i + added < NConsole::kLineCount && scrolled; ++i)
                scrolled = before[size_t(i + added)] == console.GetLine(i);
            if (scrolled)
                break;
            ++added;
        }
        for (int i = NConsole::kLineCount - added; i < NConsole::kLineCount; ++i)
            WriteLogLine((std::string("Picture test: console output ") + console.GetLine(i)).c_str());
    }

    // Waits for trigger to appear, a minute at most: the test reads the
    // screen meanwhile.
    void Hold(const Step& step, const std::string& trigger)
    {
        WriteLogLine(("Picture test: holding after frame " + std::to_string(step.mFrame)).c_str());
        const auto end = std::chrono::steady_clock::now() + std::chrono::minutes(1);
        while (!std::filesystem::exists(trigger) && std::chrono::steady_clock::now() < end)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }

    void LogConsole(const NConsole& console)
    {
        if (console.IsOpen() != mConsoleOpen)
            WriteLogLine(console.IsOpen() ? "Picture test: console opened" : "Picture test: console closed");
        mConsoleOpen = console.IsOpen();
        if (mConsoleInput != console.GetInput())
            WriteLogLine(("Picture test: console input " + std::string(console.GetInput())).c_str());
        mConsoleInput = console.GetInput();
    }

    static void LogConsoleLines(const NConsole& console)
    {
        for (int i = 0; i < NConsole::kLineCount; ++i)
        {
            if (console.GetLine(i)[0] != '\0')
                WriteLogLine((std::string("Picture test: console shows ") + console.GetLine(i)).c_str());
        }
    }

    // The captures a trigger file asks for, one a frame: the first at once,
    // each other one once the console's cursor shows the other way. The
    // cursor blinks on the wall clock, which gives the frames nothing to
    // count on; its state drawn in the frame does.
    void Watch()
    {
        if (mTrigger.empty())
            return;
        if (mCapturesLeft == 0)
        {
            std::ifstream request(mTrigger);
            if (!(request >> mCapturesLeft >> mCapturePrefix) || mCapturesLeft <= 0)
            {
                mCapturesLeft = 0;
                return;
            }
            mCaptureIndex = 0;
        }
        NConsoleSystem* console = NConsoleSystem::GetInstalled();
        const std::string cursor = console ? console->GetConsole().GetCursorGlyph() : "";
        if (mCaptureIndex > 0 && cursor == mCapturedCursor)
            return;
        mCapturedCursor = cursor;
        SaveAndLogBackBuffer(mCapturePrefix + "_" + std::to_string(mCaptureIndex++) + ".bmp", GetDrawnWidth(),
                             GetDrawnHeight());
        if (--mCapturesLeft == 0)
            std::filesystem::remove(mTrigger);
    }

    std::vector<Step> mSteps;
    int mDrawn = 0; // frames drawn
    int mFrame = 0; // frames of the engine's clock
    bool mConsoleOpen = false;
    std::string mConsoleInput;
    NMenuServices* mOpenTitle = nullptr;
    FakeMenus mTitleHeld;
    std::string mTrigger;
    int mCapturesLeft = 0;
    int mCaptureIndex = 0;
    std::string mCapturePrefix;
    std::string mCapturedCursor; // the console's cursor in the last capture
};
} // namespace

int main(int argc, char** argv)
{
#ifdef VELK_PICTURE_TEST_D3D9
    return RunMarrowbyProgram(new PictureTestApp(), argc, argv);
#else
    return RunToskProgram(new PictureTestApp(), argc, argv);
#endif
}
