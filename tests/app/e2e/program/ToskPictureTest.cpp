// A test build of the Marrowby_TOSK program whose application runs a script
// of console lines at set frames and saves the back buffer as a BMP file at
// others, read before the swap (the test's "Config.ini" delays presentation,
// so the frame is still in the back buffer when the frame's post-render hook
// runs). The script is the file named by VELK_TEST_SCRIPT, one line a step:
// "<frame> <console line>" or "<frame> @backbuffer <file>". Everything else
// is the program's.

#include "app/NConsoleSystem.h"
#include "core/NLog.h"
#include "game/BrackwinApp.h"
#include "game/program/ToskProgram.h"
#include "render/NBmpImage.h"

#include <GL/glew.h>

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

class PictureTestApp : public BrackwinApp
{
public:
    PictureTestApp() : mSteps(ReadScript(getenv("VELK_TEST_SCRIPT"))) {}

    void Update() override
    {
        BrackwinApp::Update();
        ++mFrame;
        NConsoleSystem* console = NConsoleSystem::GetInstalled();
        for (const Step& step : mSteps)
        {
            if (step.mFrame == mFrame && step.mLine[0] != '@' && console)
                console->GetCommands().ExecuteConsoleLine(step.mLine.c_str());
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
    return RunToskProgram(new PictureTestApp(), argc, argv);
}
