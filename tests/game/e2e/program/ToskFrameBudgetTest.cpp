// A test build of the Marrowby_TOSK program that weighs the OpenGL work of
// its frames, counted through the device's entry points (GLCallCounter).
// Once the title menu is up it lets the title settle, lets the counter learn
// the state in one frame, counts the next frames and logs what they cost;
// then it starts a new game from a fixed seed as the title menu would, lets
// the game play a while, counts as many frames again, logs them and quits.
// One log line per moment ("title", then "game"):
//   "Frame budget: <moment> frames <n> draws <n> calls <n> redundant <n>
//    redundant uniforms <n> gets <n> unit selections <n> unused <n>
//    mapped <bytes> drawn <bytes>"
// "Frame budget: no OpenGL device" ends the run when
// the renderer draws through another device. Everything else is the
// program's.

#include "core/NLog.h"
#include "game/BrackwinApp.h"
#include "platform/Platform.h"
#include "programs/tosk/ToskProgram.h"
#include "render/NRenderer.h"
#include "render/gl/NGLDevice.h"
#include "tests/support/GLCallCounter.h"
#include "ui/NMenuMgr.h"
#include "ui/TitleMenu.h"

#include <cinttypes>
#include <cstdio>
#include <memory>

namespace
{
constexpr uint32_t kGameSeed = 20261213;
constexpr int kTitleSettleFrames = 30;
constexpr int kGameSettleFrames = 90;
constexpr int kCountedFrames = 30;

class FrameBudgetTestApp : public BrackwinApp
{
public:
    void Update() override
    {
        BrackwinApp::Update();
        if (!mStartGame)
            return;
        mStartGame = false;
        if (NMenuMgr* menus = NMenuMgr::GetExisting())
            menus->CloseAll(NMenuMgr::kForward);
        PlatformSrand(kGameSeed);
        StartNewGame();
    }

    void PostRender() override
    {
        BrackwinApp::PostRender();
        switch (mMoment)
        {
        case Moment::kStarting:
        {
            NMenuMgr* menus = NMenuMgr::GetExisting();
            if (menus != nullptr && dynamic_cast<const TitleMenu*>(menus->GetTopMenu()) != nullptr)
                mMoment = Moment::kTitle;
            break;
        }
        case Moment::kTitle:
            if (Weigh("title", kTitleSettleFrames))
            {
                mMoment = Moment::kGame;
                mStartGame = true;
            }
            break;
        case Moment::kGame:
            if (Weigh("game", kGameSettleFrames))
            {
                mMoment = Moment::kDone;
                Quit();
            }
            break;
        case Moment::kDone:
            break;
        }
    }

private:
    enum class Moment
    {
        kStarting,
        kTitle,
        kGame,
        kDone,
    };

    // One frame of a moment's weighing; true once its line is logged.
    bool Weigh(const char* moment, int settleFrames)
    {
        ++mFrame;
        if (mFrame == settleFrames)
        {
            NRenderBackend* backend = NRenderer::GetInstance()->GetBackend();
            NGLDevice* device = backend ? backend->AsGLDevice() : nullptr;
            if (device == nullptr)
            {
                WriteLogLine("Frame budget: no OpenGL device");
                mMoment = Moment::kDone;
                Quit();
                return false;
            }
            mCounter = std::make_unique<GLCallCounter>(*device);
        }
        else if (mFrame == settleFrames + 1)
            mCounter->ResetCounts();
        else if (mFrame == settleFrames + 1 + kCountedFrames)
        {
            const GLCallCounter& counter = *mCounter;
            char line[320];
            std::snprintf(line, sizeof(line),
                          "Frame budget: %s frames %d draws %" PRIu64 " calls %" PRIu64 " redundant %" PRIu64
                          " redundant uniforms %" PRIu64 " gets %" PRIu64 " unit selections %" PRIu64
                          " unused %" PRIu64 " mapped %" PRIu64 " drawn %" PRIu64,
                          moment, kCountedFrames, counter.GetDraws(), counter.GetCalls(),
                          counter.GetRedundantStates(), counter.GetRedundantUniforms(), counter.GetGets(),
                          counter.GetCalls(GLFunction::ActiveTexture), counter.GetUnusedUnitSelections(),
                          counter.GetMappedBytes(), counter.GetDrawnBytes());
            WriteLogLine(line);
            mCounter.reset();
            mFrame = 0;
            return true;
        }
        return false;
    }

    Moment mMoment = Moment::kStarting;
    int mFrame = 0;
    bool mStartGame = false;
    std::unique_ptr<GLCallCounter> mCounter;
};
} // namespace

int main(int argc, char** argv)
{
    return RunToskProgram(new FrameBudgetTestApp(), argc, argv);
}
