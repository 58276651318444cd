// A test build of the program that shows chosen parts of a running game to
// the game's camera and saves the back buffer, so a test can compare what is
// drawn with what should be there, and counts what its frames ask of OpenGL.
// Built with VELK_SCENE_TEST_D3D9 it runs the Marrowby program's body instead
// of Marrowby_TOSK's.
//
// The script (the file named by VELK_TEST_SCRIPT) is a list of steps, one a
// line, run in order from the first frame of the engine's clock, each once
// the one before it is done:
//   "newgame"          a new game as the title menu starts it, the shared
//                      generator seeded alike in every run;
//   "frames <n>"       n frames pass;
//   "toy <kind>"       the oldest capsule toy in play (waiting for the first
//                      drop) becomes one of kind (0 cherry, 1 strawberry,
//                      2 bomb, 3 one-up) and hangs still in the air before
//                      the camera;
//   "second <kind>"    the next toy in play becomes one of kind and hangs
//                      just above the toy on show;
//   "warn <side> <age>" the toys on show, of that age, lie level off the
//                      screen's left or right side (side "left" or "right"):
//                      the camera turns a quarter away from them;
//   "battery <health>" the tree's health; the camera looks at its battery;
//   "ball"             the camera looks down at the resting ball;
//   "sky"              the camera looks level over the table into the sky;
//   "hud"              the camera looks down at the cloth;
//   "look <eye> <target>" the camera looks from the eye at the target (three
//                      numbers each);
//   "place <x> <y> <z>" logs where that point lies on the screen, the
//                      subject "point";
//   "gameover"         the game is lost, as at the third strike;
//   "title"            opens the title menu over the scene;
//   "closemenus"       closes every open menu;
//   "walk <prefix>"    walks every menu the game can open (MenuWalk.h),
//                      saving each screen as "<prefix>_<n>.bmp";
//   "shot <file>"      the back buffer of the next frame as a BMP file, then
//                      "Scene test: saved <file>" in the log;
//   "calls <n>"        counts the OpenGL calls of the n frames after the next
//                      (from which the counter learns the state) and logs
//                      "Scene test: calls <n> frames <calls> <draws>
//                      <redundant states> <redundant uniforms> <read-backs>
//                      <unit selections> <unused ones> <bytes mapped>
//                      <bytes drawn> <programs bound without a draw>" and
//                      then the calls by function;
//   anything else      a console line.
// Each view logs where its subject lies on the screen, in pixels of the back
// buffer from its top-left: "Scene test: <subject> at <x> <y>". The hud view
// logs the strikes line's box in pixels of the chosen resolution:
// "Scene test: strikes line <left> <top> <width> <height>".

#include "app/NConsoleSystem.h"
#include "components/NCamera.h"
#include "components/NHealthComponent.h"
#include "core/NLog.h"
#include "core/RichText.h"
#include "entity/ComponentAccess.h"
#include "game/BrackwinApp.h"
#include "game/BrackwinPlayer.h"
#include "game/CapsuleToy.h"
#include "game/GameFlow.h"
#include "game/WorldTree.h"
#include "physics/NSpatialComponent.h"
#include "platform/Platform.h"
#include "render/NFont.h"
#include "tests/app/e2e/program/BackBuffer.h"
#include "tests/game/e2e/program/MenuWalk.h"
#include "tests/support/ProgramGLCalls.h"
#include "tests/support/ServiceFakes.h"
#include "ui/NLocMgr.h"
#include "ui/NMenuMgr.h"
#ifdef VELK_SCENE_TEST_D3D9
#include "programs/marrowby/MarrowbyProgram.h"
#else
#include "programs/tosk/ToskProgram.h"
#endif

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

namespace
{
constexpr uint32_t kNewGameSeed = 20261213;

// Where the toy hangs: high over a corner of the table, clear of the tree.
const Vec3 kToyPlace(20.0f, 20.0f, 25.0f);

std::deque<std::string> ReadSteps(const char* path)
{
    std::deque<std::string> steps;
    std::ifstream in(path ? path : "");
    std::string line;
    while (std::getline(in, line))
    {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (!line.empty())
            steps.push_back(line);
    }
    return steps;
}

void Log(const std::string& text)
{
    WriteLogLine(("Scene test: " + text).c_str());
}

class SceneTestApp : public BrackwinApp
{
public:
    SceneTestApp() : mSteps(ReadSteps(getenv("VELK_TEST_SCRIPT"))) {}

    // The pictures show the game alone: no title menu.
    void postinit() override
    {
        mServices.menus = mTitleHeld.Use(mServices.menus);
        mTitleHeld.openTitle = [] { return false; };
        BrackwinApp::postinit();
    }

    void Update() override
    {
        BrackwinApp::Update();
        // The steps start once start-up throttling lets the engine's clock
        // run: it holds the clock for as many frames as the machine is slow,
        // and what a shot shows must follow from the steps alone.
        if (!mThrottlingEnded)
            return;
        if (mCounter && CountingCalls())
            return;
        if (mFramesLeft > 0)
        {
            --mFramesLeft;
            return;
        }
        while (!mSteps.empty() && mFramesLeft == 0 && mShot.empty() && !mCounter && RunStep(mSteps.front()))
            mSteps.pop_front();
    }

    void FixedUpdate() override
    {
        BrackwinApp::FixedUpdate();
        // The toys on show stay where they were hung.
        for (uint32_t i = 0; i < mToys.GetCount(); ++i)
        {
            auto* toy = DynamicCast<NEntity>(mToys[i].Get());
            if (NSpatialComponent* spatial = toy ? GetComponent<NSpatialComponent>(toy) : nullptr)
            {
                spatial->GetCurrent().mPosition = HangingPlace(i);
                spatial->GetCurrent().mVelocity = Vec3();
                spatial->SnapToCurrent();
            }
        }
    }

    // The view chosen overrides the follow camera for the frame drawn.
    void PreRender() override
    {
        BrackwinApp::PreRender();
        NCamera* camera = GetCamera();
        if (!mViewing || !camera)
            return;
        camera->mPosition = mEye;
        Vec3Normalize(mTarget - mEye, camera->mForward);
        camera->MarkDirty();
    }

    // The walk presses every entry: the about screen's web site is not
    // opened, and New Game starts nothing, so every menu shows over the same
    // empty scene.
    bool OpenInShell(const char* target) override
    {
        Log(std::string("would open ") + target);
        return true;
    }

    bool StartNewGame() override
    {
        if (mWalk)
        {
            Log("would start a new game");
            return false;
        }
        return BrackwinApp::StartNewGame();
    }

    void PostRender() override
    {
        BrackwinApp::PostRender();
        if (mShot.empty())
            return;
        if (SaveBackBuffer(mShot, GetDrawnWidth(), GetDrawnHeight()))
            Log("saved " + mShot);
        mShot.clear();
    }

private:
    // Runs one step; false while it waits for something.
    bool RunStep(const std::string& step)
    {
        std::istringstream words(step);
        std::string verb;
        words >> verb;
        if (verb == "newgame")
        {
            PlatformSrand(kNewGameSeed);
            StartNewGame();
        }
        else if (verb == "frames")
            words >> mFramesLeft;
        else if (verb == "toy")
        {
            int kind = 0;
            words >> kind;
            return ShowToy(kind);
        }
        else if (verb == "second")
        {
            int kind = 0;
            words >> kind;
            return ShowSecondToy(kind);
        }
        else if (verb == "warn")
        {
            std::string side;
            float age = 0.0f;
            words >> side >> age;
            return ShowWarning(side == "left", age);
        }
        else if (verb == "battery")
        {
            float health = 0.0f;
            words >> health;
            return ShowBattery(health);
        }
        else if (verb == "ball")
            return ShowBall();
        else if (verb == "sky")
            Look(Vec3(-40.0f, 0.0f, 6.0f), Vec3(0.0f, 0.0f, 30.0f));
        else if (verb == "hud")
            ShowHud();
        else if (verb == "look")
        {
            Vec3 eye;
            Vec3 target;
            words >> eye.x >> eye.y >> eye.z >> target.x >> target.y >> target.z;
            Look(eye, target);
        }
        else if (verb == "place")
        {
            Vec3 point;
            words >> point.x >> point.y >> point.z;
            LogPlace("point", point);
        }
        else if (verb == "title")
            NMenuMgr::GetInstance()->OpenMenu(CreateMenu(kTitleMenu));
        else if (verb == "closemenus")
            NMenuMgr::GetInstance()->CloseAll(NMenuMgr::kForward);
        else if (verb == "gameover")
            EnterEndState(kGameOver);
        else if (verb == "shot")
            words >> mShot;
        else if (verb == "walk")
            return Walk(words);
        else if (verb == "calls")
        {
            words >> mCountedFrames;
            mCounter = CountProgramGLCalls();
            mCountLeft = -1;
            if (!mCounter)
                Log("no OpenGL calls to count");
        }
        else if (NConsoleSystem* console = NConsoleSystem::GetInstalled())
            console->GetCommands().ExecuteConsoleLine(step.c_str());
        return true;
    }

    // Runs on the frames the counter counts; false once it has logged them.
    bool CountingCalls()
    {
        // The frame drawn since the counter came showed it the state.
        if (mCountLeft < 0)
        {
            mCounter->ResetCounts();
            mCountLeft = std::max(mCountedFrames, 1);
            return true;
        }
        if (--mCountLeft > 0)
            return true;
        const GLCallCounter& counter = *mCounter;
        Log("calls " + std::to_string(mCountedFrames) + " frames " + std::to_string(counter.GetCalls()) + " " +
            std::to_string(counter.GetDraws()) + " " + std::to_string(counter.GetRedundantStates()) + " " +
            std::to_string(counter.GetRedundantUniforms()) + " " + std::to_string(counter.GetGets()) + " " +
            std::to_string(counter.GetCalls(GLFunction::ActiveTexture)) + " " +
            std::to_string(counter.GetUnusedUnitSelections()) + " " + std::to_string(counter.GetMappedBytes()) +
            " " + std::to_string(counter.GetDrawnBytes()) + " " + std::to_string(counter.GetIdlePrograms()));
        Log("calls by function " + counter.Describe());
        mCounter.reset();
        return false;
    }

    // A frame of the walk; true once it is over.
    bool Walk(std::istringstream& words)
    {
        if (!mWalk)
        {
            std::string prefix;
            words >> prefix;
            mWalk = std::make_unique<MenuWalk>(*this, prefix);
        }
        const bool going = mWalk->Update();
        mShot = mWalk->TakeShot();
        return !going;
    }

    void Look(const Vec3& eye, const Vec3& target)
    {
        mViewing = true;
        mEye = eye;
        mTarget = target;
    }

    // The subject's place on the screen, with the camera already placed.
    void LogPlace(const char* subject, const Vec3& point)
    {
        PreRender();
        const NMatrix vp = GetViewProjectionMatrix();
        const float* m = vp.m;
        const float x = point.x * m[0] + point.y * m[4] + point.z * m[8] + m[12];
        const float y = point.x * m[1] + point.y * m[5] + point.z * m[9] + m[13];
        const float w = point.x * m[3] + point.y * m[7] + point.z * m[11] + m[15];
        char line[128];
        snprintf(line, sizeof(line), "%s at %.1f %.1f", subject, (x / w + 1.0f) * 0.5f * float(GetWindowWidth()),
                 (1.0f - y / w) * 0.5f * float(GetWindowHeight()));
        Log(line);
    }

    bool ShowToy(int kind)
    {
        CapsuleToy* toy = nullptr;
        for (NEntity* entity : GetCapsules().GetEntries())
        {
            if (!toy)
                toy = DynamicCast<CapsuleToy>(entity);
        }
        if (!toy)
            return false;
        toy->SetKind(kind);
        toy->mAge = 0.0f;
        mToys.RemoveAll();
        mToys.Add(toy->GetHandle());
        FixedUpdate();
        Look(kToyPlace - Vec3(6.0f, 0.0f, 0.0f), kToyPlace);
        LogPlace("toy", kToyPlace);
        return true;
    }

    bool ShowSecondToy(int kind)
    {
        for (NEntity* entity : GetCapsules().GetEntries())
        {
            auto* toy = DynamicCast<CapsuleToy>(entity);
            if (!toy || mToys.Contains(toy->GetHandle()))
                continue;
            toy->SetKind(kind);
            toy->mAge = 0.0f;
            mToys.Add(toy->GetHandle());
            FixedUpdate();
            return true;
        }
        return false;
    }

    // The i-th toy on show hangs a little above the one before it.
    static Vec3 HangingPlace(uint32_t i) { return kToyPlace + Vec3(0.0f, 0.0f, 1.5f * float(i)); }

    bool ShowWarning(bool left, float age)
    {
        bool shown = false;
        for (const NHandle& handle : mToys)
        {
            if (auto* toy = DynamicCast<CapsuleToy>(handle.Get()))
            {
                toy->mAge = age;
                shown = true;
            }
        }
        if (!shown)
            return false;
        // The camera's left is up x forward: looking down -y, +x is to the left.
        const Vec3 eye = kToyPlace - Vec3(6.0f, 0.0f, 0.0f);
        Look(eye, eye + Vec3(0.0f, left ? -1.0f : 1.0f, 0.0f));
        return true;
    }

    bool ShowBattery(float health)
    {
        for (NEntity* object : GetObjects())
        {
            auto* tree = DynamicCast<WorldTree>(object);
            NHealthComponent* life = tree ? GetComponent<NHealthComponent>(tree) : nullptr;
            NSpatialComponent* spatial = tree ? GetComponent<NSpatialComponent>(tree) : nullptr;
            if (!life || !spatial)
                continue;
            life->Health = health;
            const Vec3 battery = spatial->GetRender().mPosition;
            Look(battery + Vec3(-4.0f, -1.0f, 0.5f), battery);
            LogPlace("battery", battery);
            return true;
        }
        return false;
    }

    bool ShowBall()
    {
        NSpatialComponent* spatial = mPlayer ? GetComponent<NSpatialComponent>(mPlayer) : nullptr;
        if (!spatial)
            return false;
        const Vec3 ball = spatial->GetRender().mPosition;
        Look(ball + Vec3(-1.5f, 0.0f, 7.0f), ball);
        LogPlace("ball", ball);
        return true;
    }

    // Down at the cloth, so the HUD's white text stands out; the strikes
    // line's box as the player's HUD lays it out (1080 units high).
    void ShowHud()
    {
        Look(Vec3(-15.0f, 8.0f, 10.0f), Vec3(-14.99f, 8.0f, 0.0f));
        NFont* font = GetGameFont();
        auto* player = DynamicCast<BrackwinPlayer>(mPlayer);
        if (!font || !player || GetChosenHeight() <= 0)
            return;
        const NLocMgr* loc = NLocMgr::GetInstance();
        auto text = [loc](const char* key) {
            return ParseMarkupText(loc->GetString(NHashedString::FromText("BrackwinGame"), gNullNameId,
                                                  NHashedString::FromText(key)));
        };
        NTextItem item;
        item.mText = BrackwinPlayer::StrikesLine(player->mStrikes, text("Strikes"), text("StrikeEmpty"),
                                                 text("StrikeFilled"));
        float width = 0.0f;
        float height = 0.0f;
        font->MeasureTextItem(item, width, height);
        const float pixels = float(GetChosenHeight()) / BrackwinPlayer::kHudHeight;
        const float top = BrackwinPlayer::kHudHeight - 32.0f - 4.0f * font->GetLineHeight();
        char line[128];
        snprintf(line, sizeof(line), "strikes line %.1f %.1f %.1f %.1f", 32.0f * pixels, top * pixels, width * pixels,
                 height * pixels);
        Log(line);
    }

    std::deque<std::string> mSteps;
    int mFramesLeft = 0;
    std::string mShot;
    std::unique_ptr<GLCallCounter> mCounter; // while the "calls" step counts
    int mCountedFrames = 0;
    int mCountLeft = 0; // frames still counted; -1 on the frame the counter learns
    bool mViewing = false;
    Vec3 mEye;
    Vec3 mTarget;
    NArray<NHandle> mToys; // the toys on show, hung one above the other
    FakeMenus mTitleHeld;
    std::unique_ptr<MenuWalk> mWalk;
};
} // namespace

int main(int argc, char** argv)
{
#ifdef VELK_SCENE_TEST_D3D9
    return RunMarrowbyProgram(new SceneTestApp(), argc, argv);
#else
    return RunToskProgram(new SceneTestApp(), argc, argv);
#endif
}
