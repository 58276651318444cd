// A test build of the Marrowby_TOSK program whose application writes the
// player's ball and the camera to the log every fifth frame of a game
// ("Ball test: ball <x> <y> <z> camera <x> <y> <z>"), and saves the back
// buffer as a BMP file when asked: the file named by VELK_TEST_CAPTURE is
// written (read before the swap; the test's "Config.ini" delays
// presentation) once a file of that name plus ".request" appears, which is
// then removed, and the ball's place on the picture is logged ("Ball test:
// saved, ball at <x> <y> radius <r>" in pixels, top-left origin). It also logs
// the menus and keys as the menu test build does (MenuLog.h). Everything else
// is the program's.

#include "components/NCamera.h"
#include "core/NLog.h"
#include "entity/ComponentAccess.h"
#include "game/BrackwinApp.h"
#include "physics/NSpatialComponent.h"
#include "programs/tosk/ToskProgram.h"
#include "tests/app/e2e/program/BackBuffer.h"
#include "tests/app/e2e/program/MenuLog.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace
{
// The point through the view-projection (row vector), in pixels from the top left.
bool Project(const NMatrix& m, const Vec3& p, int width, int height, float& x, float& y)
{
    float clip[4];
    for (int j = 0; j < 4; ++j)
        clip[j] = p.x * m.m[j] + p.y * m.m[4 + j] + p.z * m.m[8 + j] + m.m[12 + j];
    if (clip[3] <= 0.0f)
        return false;
    x = (clip[0] / clip[3] + 1.0f) * 0.5f * float(width);
    y = (1.0f - clip[1] / clip[3]) * 0.5f * float(height);
    return true;
}

class BallTestApp : public BrackwinApp
{
public:
    BallTestApp()
    {
        const char* capture = getenv("VELK_TEST_CAPTURE");
        mCapture = capture ? capture : "";
    }

    void Update() override
    {
        mMenuLog.Keys();
        BrackwinApp::Update();
        mMenuLog.Menus(mServices.console && mServices.console->IsOpen());
        ++mFrame;
        NSpatialComponent* spatial = mPlayer ? GetComponent<NSpatialComponent>(mPlayer) : nullptr;
        if (!spatial || !GetCamera() || mFrame % 5 != 0)
            return;
        const Vec3 ball = spatial->GetCurrent().mPosition;
        const Vec3 camera = GetCamera()->mPosition;
        char line[160];
        snprintf(line, sizeof(line), "Ball test: ball %.3f %.3f %.3f camera %.3f %.3f %.3f", ball.x, ball.y, ball.z,
                 camera.x, camera.y, camera.z);
        WriteLogLine(line);
    }

    void PostRender() override
    {
        BrackwinApp::PostRender();
        const std::string request = mCapture + ".request";
        std::error_code error;
        if (mCapture.empty() || !std::filesystem::exists(request, error))
            return;
        std::filesystem::remove(request, error);
        NSpatialComponent* spatial = mPlayer ? GetComponent<NSpatialComponent>(mPlayer) : nullptr;
        const int width = GetDrawnWidth();
        const int height = GetDrawnHeight();
        if (!spatial || !GetCamera() || !SaveBackBuffer(mCapture, width, height))
            return;
        // Where the ball was drawn: the render state through the frame's view.
        const NMatrix view = GetViewProjectionMatrix();
        const Vec3 centre = spatial->GetRender().mPosition;
        float x = 0.0f;
        float y = 0.0f;
        float edgeX = 0.0f;
        float edgeY = 0.0f;
        if (!Project(view, centre, width, height, x, y) ||
            !Project(view, centre + GetCamera()->mUp * 1.125f, width, height, edgeX, edgeY))
            return;
        char line[160];
        snprintf(line, sizeof(line), "Ball test: saved, ball at %.1f %.1f radius %.1f", x, y,
                 std::hypot(edgeX - x, edgeY - y));
        WriteLogLine(line);
    }

private:
    MenuLog mMenuLog;
    std::string mCapture;
    int mFrame = 0;
};
} // namespace

int main(int argc, char** argv)
{
    return RunToskProgram(new BallTestApp(), argc, argv);
}
