// A test build of the Marrowby_TOSK program whose application runs a script
// of console lines at set frames and saves the back buffer as a BMP file at
// others, read before the swap (the test's "Config.ini" delays presentation,
// so the frame is still in the back buffer when the frame's post-render hook
// runs). The script is the file named by VELK_TEST_SCRIPT, one line a step:
// "<frame> <console line>", "<frame> @backbuffer <file>" or
// "<frame> @text <x> <y> <text>", which draws the text in white in the console
// font at pixel (x, y) of the chosen resolution and logs the box the font
// measures for it ("Picture test: text box <x> <y> <width> <height>"), or
// "<frame> @newgame", which starts a new game as the title menu would.
// Everything else is the program's. Built with VELK_PICTURE_TEST_D3D9 it runs
// the Marrowby program's body instead, so both builds' pictures compare.

#include "app/NConsoleSystem.h"
#include "core/NLog.h"
#include "game/BrackwinApp.h"
#ifdef VELK_PICTURE_TEST_D3D9
#include "game/program/MarrowbyProgram.h"
#else
#include "game/program/ToskProgram.h"
#endif
#include "render/NBmpImage.h"
#include "render/NFont.h"

#include <GL/glew.h>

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

// The back buffer of width x height as a 24-bit BMP file, top row first.
void SaveBackBuffer(const std::string& path, int width, int height)
{
    std::vector<uint8_t> pixels(size_t(width) * size_t(height) * 4);
    glReadBuffer(GL_BACK);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    NBmpImage image;
    if (!NBmpImage::Create(image, width, height, 3, 24))
        return;
    for (int y = 0; y < height; ++y)
    {
        for (int x = 0; x < width; ++x)
        {
            const uint8_t* pixel = &pixels[(size_t(height - 1 - y) * size_t(width) + size_t(x)) * 4];
            NBmpImage::SetPixel(image, x, y, uint32_t(pixel[0]) | uint32_t(pixel[1]) << 8 | uint32_t(pixel[2]) << 16);
        }
    }
    NBmpImage::Save(path.c_str(), image);
    NBmpImage::Free(image);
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

    // The pictures show the render path alone: no title menu over it, fading in.
    void postinit() override
    {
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
            else if (step.mLine == "@newgame")
                StartNewGame();
        }
    }

    void PostRender() override
    {
        BrackwinApp::PostRender();
        const std::string command = "@backbuffer ";
        for (const Step& step : mSteps)
        {
            if (step.mFrame == mFrame && step.mLine.rfind(command, 0) == 0)
                SaveBackBuffer(step.mLine.substr(command.size()), GetWindowWidth(), GetWindowHeight());
        }
    }

private:
    std::vector<Step> mSteps;
    int mFrame = 0;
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
