// A test build of the Marrowby_TOSK program whose application runs a script
// of console lines at set frames and saves the back buffer as a BMP file at
// others, read before the swap (the test's "Config.ini" delays presentation,
// so the frame is still in the back buffer when the frame's post-render hook
// runs). The script is the file named by VELK_TEST_SCRIPT, one line a step:
// "<frame> <console line>", "<frame> @backbuffer <file>",
// "<frame> @text <x> <y> <text>", which draws the text in white in the console
// font at pixel (x, y) of the chosen resolution and logs the box the font
// measures for it ("Picture test: text box <x> <y> <width> <height>"), or
// "<frame> @title", which opens the title menu as the program does after its
// start-up cinematics.
// Everything else is the program's.

#include "app/NConsoleSystem.h"
#include "core/NLog.h"
#include "game/BrackwinApp.h"
#include "game/program/ToskProgram.h"
#include "render/NFont.h"
#include "tests/app/e2e/program/BackBuffer.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace
{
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

class PictureTestApp : public BrackwinApp
{
public:
    PictureTestApp() : mSteps(ReadScript(getenv("VELK_TEST_SCRIPT"))) {}

    // The pictures show the render path alone: no title menu over it, fading
    // in, unless the script opens it.
    void postinit() override
    {
        mOpenTitle = mServices.menuOpenTitle;
        mServices.menuOpenTitle = nullptr;
        BrackwinApp::postinit();
    }

    void Update() override
    {
        BrackwinApp::Update();
        ++mFrame;
        NConsoleSystem* console = NConsoleSystem::GetInstalled();
        const std::string text = "@text ";
        for (const Step& step : mSteps)
        {
            if (step.mFrame != mFrame)
                continue;
            if (step.mLine[0] != '@' && console)
                console->GetCommands().ExecuteConsoleLine(step.mLine.c_str());
            else if (step.mLine.rfind(text, 0) == 0)
                DrawTestText(GetConsoleFont(), step.mLine.substr(text.size()));
            else if (step.mLine == "@title" && mOpenTitle)
                mOpenTitle();
        }
    }

    void PostRender() override
    {
        BrackwinApp::PostRender();
        const std::string command = "@backbuffer ";
        for (const Step& step : mSteps)
        {
            if (step.mFrame == mFrame && step.mLine.rfind(command, 0) == 0)
                SaveAndLogBackBuffer(step.mLine.substr(command.size()), GetWindowWidth(), GetWindowHeight());
        }
    }

private:
    std::vector<Step> mSteps;
    int mFrame = 0;
    bool (*mOpenTitle)() = nullptr;
};
} // namespace

int main(int argc, char** argv)
{
    return RunToskProgram(new PictureTestApp(), argc, argv);
}
