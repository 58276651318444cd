/*
 * Takes a game object through its running state: pause counting, the cursor, quitting, typed text,
 * presentation, console and menu keys, opened pages and the global accessors. Tests push events
 * into the fake platform, call PumpEvents and then a frame, render or dispatch call, and read back
 * what the fakes recorded. The service hooks capture nothing, so what they touch is static or
 * global and has to be set up again at the start of a run. Where a test needs a fresh or derived
 * game, it destroys the current one first and registers the settings again on the new one.
 */
#include "app/NBaseGame.h"

#include "app/EngineSettings.h"
#include "app/KeyCodes.h"
#include "app/NTextInputListener.h"
#include "platform/Platform.h"
#include "tests/app/AppTestSupport.h"
#include "tests/support/ServiceFakes.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
class NBaseGameState : public AppTest
{
protected:
    NBaseGameState() { MakeGame()->RegisterSettings(); }

    static NAppEvent Event(NAppEvent::Kind kind, uint32_t timestamp = 0, const char* text = "", int32_t key = 0)
    {
        NAppEvent event;
        event.kind = kind;
        event.timestamp = timestamp;
        // A text longer than the buffer is cut and still ends in a zero; the "%s" keeps a percent
        // sign in the text from being read as a format.
        snprintf(event.text, sizeof(event.text), "%s", text);
        event.key = key;
        return event;
    }
};

// Records the pause changes and close requests the game passes to its overridable methods.
// SetPaused still runs the base version, so the game's own state moves on, while OnCloseRequested
// counts and does nothing else.
class CountingGame : public TestGame
{
public:
    void SetPaused(bool paused) override
    {
        mCalls.push_back(paused);
        TestGame::SetPaused(paused);
    }
    void OnCloseRequested() override { ++mCloseRequests; }
    std::vector<bool> mCalls;
    int mCloseRequests = 0;
};

TEST_F(NBaseGameState, PauseIsCountedAndUnbalancedReleasesAreIgnored)
{
    // The fixture's game makes way for the counting one, so mGame must not be used after this
    // line.
    NCoreApp::DestroyInstance(false);
    CountingGame* game = new CountingGame();
    game->RegisterSettings();
    // A release with nothing held leaves the count at 0. Were it to fall to -1, the next request
    // would merely bring it back to 0 and the game would not pause.
    game->RequestPause(false);
    EXPECT_EQ(game->GetPauseCount(), 0);
    game->RequestPause(true);
    game->RequestPause(true);
    game->RequestPause(false);
    EXPECT_EQ(game->GetPauseCount(), 1);
    game->RequestPause(false);
    game->RequestPause(false);
    EXPECT_EQ(game->GetPauseCount(), 0);
    // Six requests make two calls: only the steps from 0 to 1 and from 1 to 0 reach SetPaused. The
    // second request, the release from 2 to 1 and the two surplus releases change nothing.
    EXPECT_EQ(game->mCalls, (std::vector<bool>{true, false}));
}

TEST_F(NBaseGameState, CursorShowsForBlockingMenusOnlyWithKeyboardAndMouse)
{
    static int menus = 0;
    static bool keyboard = true;
    menus = 0;
    keyboard = true;
    NAppServices& services = mGame->GetServices();
    static FakeMenus fakeMenus;
    static FakeControllers controllers;
    services.menus = fakeMenus.Use();
    services.controllers = controllers.Use();
    fakeMenus.blockingCount = [] { return menus; };
    controllers.isKeyboardMouse = [] { return keyboard; };
    mGame->OpenWindow();
    mGame->ApplyCursorVisibility(true);
    EXPECT_FALSE(mGame->mPlatformFake.mCursorShown);
    EXPECT_TRUE(mGame->mPlatformFake.mRelative);
    EXPECT_TRUE(mGame->Window()->mGrab); // a hidden cursor is kept in the window

    // One blocking menu with the keyboard in use turns all three states round: the cursor shows,
    // relative movement ends and the window lets go of the mouse.
    menus = 1;
    mGame->UpdateCursorVisibility();
    EXPECT_TRUE(mGame->mPlatformFake.mCursorShown);
    EXPECT_FALSE(mGame->mPlatformFake.mRelative);
    EXPECT_FALSE(mGame->Window()->mGrab);

    // The menu still counts as open here, so it is the change of controller alone that hides the
    // cursor.
    keyboard = false;
    mGame->UpdateCursorVisibility();
    EXPECT_FALSE(mGame->mPlatformFake.mCursorShown);
}

TEST_F(NBaseGameState, CloseAndSystemQuitEventsEndTheLoopThroughQuit)
{
    for (NAppEvent::Kind kind : {NAppEvent::kClose, NAppEvent::kQuit})
    {
        // Each kind of event needs a game of its own, because a game that has quit goes on
        // reporting the end from PumpEvents.
        NCoreApp::DestroyInstance(false);
        CountingGame* game = new CountingGame();
        game->RegisterSettings();
        game->OpenWindow();
        game->Window()->mShown = true;
        // A pump without events comes first, so that the false below is known to come from the
        // pushed event and not from the way the game was set up.
        EXPECT_TRUE(game->PumpEvents());
        game->mPlatformFake.mEvents.push_back(Event(kind));
        EXPECT_FALSE(game->PumpEvents());
        EXPECT_EQ(game->mCloseRequests, 1);
        EXPECT_TRUE(NBaseGame::IsExiting());
        EXPECT_FALSE(game->IsRunning());
        EXPECT_FALSE(game->Window()->mShown);
        // Every later pump keeps reporting the end.
        EXPECT_FALSE(game->PumpEvents());
    }
}

TEST_F(NBaseGameState, QuitDuringAFrameEndsTheLoopAtTheNextPump)
{
    mGame->OpenWindow();
    EXPECT_TRUE(mGame->PumpEvents());
    mGame->Quit("the test");
    mGame->RenderFrame(); // the frame in progress draws nothing more
    EXPECT_EQ(mGame->mDeviceFake.mPresents, 0);
    EXPECT_FALSE(mGame->PumpEvents());
}

// Keeps texts and keys in step: entry i of mKeys belongs to entry i of mTexts. The text is copied
// into a string, so the record does not depend on the event living on.
class Listener : public NTextInputListener
{
public:
    void OnTextInput(const NAppEvent& event) override
    {
        mTexts.push_back(event.text);
        mKeys.push_back(event.key);
    }
    std::vector<std::string> mTexts;
    std::vector<int32_t> mKeys; // the key that typed each text
};

TEST_F(NBaseGameState, EveryTypedTextReachesTheTopmostListener)
{
    Listener lower;
    Listener top;
    mGame->PushTextInputListener(&lower);
    // Pushed last and therefore topmost; the one below gets nothing while this one is there.
    mGame->PushTextInputListener(&top);
    auto& events = mGame->mPlatformFake.mEvents;
    events.push_back(Event(NAppEvent::kTextInput, 10, "l", kKeyL));
    events.push_back(Event(NAppEvent::kTextInput, 10, "l", kKeyL)); // "ll" typed within one millisecond
    events.push_back(Event(NAppEvent::kTextInput, 10, "def")); // rest of a long text
    events.push_back(Event(NAppEvent::kTextInput, 11, "abc"));
    events.push_back(Event(NAppEvent::kTextInput, 11, "`", kKeyGrave));
    EXPECT_TRUE(mGame->PumpEvents());
    // Pumping only queues the text, and listeners hear of it in DispatchTextInput. Five events
    // give five entries: the two "l" agree in text, key and timestamp and still must not be merged
    // into one.
    EXPECT_EQ(mGame->GetQueuedTextCount(), 5u);
    mGame->DispatchTextInput();
    EXPECT_EQ(top.mTexts, (std::vector<std::string>{"l", "l", "def", "abc", "`"}));
    // Each with the key that typed it, for the console to know its own key's.
    EXPECT_EQ(top.mKeys, (std::vector<int32_t>{kKeyL, kKeyL, 0, 0, kKeyGrave}));
    EXPECT_TRUE(lower.mTexts.empty());
    EXPECT_EQ(mGame->GetQueuedTextCount(), 0u);

    // Without a listener the text is dropped.
    mGame->RemoveTextInputListener(&top);
    // Both listeners are locals, so removing them also keeps the game from holding pointers to
    // them once the test has returned.
    mGame->RemoveTextInputListener(&lower);
    events.push_back(Event(NAppEvent::kTextInput, 12, "x"));
    mGame->PumpEvents();
    mGame->DispatchTextInput();
    EXPECT_EQ(mGame->GetQueuedTextCount(), 0u);
}

// The open console's keys act in the frame's update, after a slow frame's
// events brought both a line's last characters and its Return: the text must
// be in by then, not handed over at the frame's end.
TEST_F(NBaseGameState, TheOpenConsoleHasTheFramesTypedTextBeforeItsKeysAct)
{
    // The draw hook captures nothing and so reaches the local listener through this pointer, which
    // is set again on each run.
    static Listener* console = nullptr;
    static std::vector<std::string> inBeforeKeys;
    Listener listener;
    console = &listener;
    inBeforeKeys.clear();
    NAppServices& services = mGame->GetServices();
    FakeConsole fake;
    // The fake console is a local, unlike the static fakes of other tests, so the former pointer
    // is kept and put back before the fake goes out of scope.
    NConsoleServices* const before = services.console;
    services.console = fake.Use();
    fake.isOpen = [] { return true; };
    // Takes a copy of what the listener has at the moment the console is drawn within the frame.
    // Text that came later in the frame would be missing from this copy.
    fake.draw = [] { inBeforeKeys = console->mTexts; };
    mGame->PushTextInputListener(&listener);
    mGame->mPlatformFake.mEvents.push_back(Event(NAppEvent::kTextInput, 10, "fal"));
    mGame->mPlatformFake.mEvents.push_back(Event(NAppEvent::kTextInput, 11, "se"));
    EXPECT_TRUE(mGame->PumpEvents());
    mGame->RunFrame(0.5);
    // A second dispatch after the frame's own finds the queue empty. If the frame had left the
    // text queued, it would show up in the listener here but not in the copy taken by the draw
    // hook.
    mGame->DispatchTextInput();
    EXPECT_EQ(inBeforeKeys, (std::vector<std::string>{"fal", "se"}));
    EXPECT_EQ(listener.mTexts, (std::vector<std::string>{"fal", "se"})) << "each text once";
    mGame->RemoveTextInputListener(&listener);
    services.console = before;
}

TEST_F(NBaseGameState, RenderFrameClearsToTheBackgroundColourAndPresents)
{
    mGame->OpenWindow();
    NConfigVarMgr::GetInstance().SetFromText(NHashedString::FromText("Video"), NHashedString::FromText("BackgroundColor"),
                                             "1,0.5,0,1");
    mGame->RenderFrame();
    EXPECT_EQ(mGame->mDeviceFake.mPresents, 1);
    // Half of 255 is 127.5; the expected 128 shows that the channel is not simply cut down to 127.
    const uint8_t expected[4] = {255, 128, 0, 255};
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(mGame->mDeviceFake.mLastClear[i], expected[i]);
}

int gPassTrees = 0;

TEST_F(NBaseGameState, RenderFrameClearsUntilARendererRunsThePassTree)
{
    mGame->OpenWindow();
    gPassTrees = 0;
    mGame->RenderFrame();
    EXPECT_EQ(mGame->mDeviceFake.mClears, 1);
    // Once render paths load, the final clear is the path's own.
    static FakeRender render;
    mGame->GetServices().render = render.Use();
    render.renderPasses = [] { ++gPassTrees; };
    mGame->RenderFrame();
    EXPECT_EQ(gPassTrees, 1);
    // Still the single clear of the first frame, while the presents have gone up to 2: the second
    // frame ran the pass tree and added no clear of its own.
    EXPECT_EQ(mGame->mDeviceFake.mClears, 1);
    EXPECT_EQ(mGame->mDeviceFake.mPresents, 2);
}

// Points at the fake device's log while a test runs, so that the passes hook writes into the same
// list as the device and their order can be compared. The log belongs to the game's device, so the
// pointer is set back to null at the end.
std::vector<std::string>* gFrame = nullptr;

TEST_F(NBaseGameState, TheFramesPassesAreDrawnInsideAScenePresentedAfterOrBeforeByDelayPresentation)
{
    mGame->OpenWindow();
    static FakeRender render;
    mGame->GetServices().render = render.Use();
    render.renderPasses = [] { gFrame->push_back("passes"); };
    std::vector<std::string>& frame = mGame->mDeviceFake.mFrame;
    gFrame = &frame;
    struct Case
    {
        bool delay;
        std::vector<std::string> order;
    };
    // The order of these cases matters. The window is taken up once, in the first, and the delayed
    // case has a previous frame to present because the first case drew one.
    const Case cases[] = {
        // The first frame takes the window up.
        {false, {"take up window", "begin scene", "passes", "end scene", "present"}},
        // The previous frame is shown first.
        {true, {"present", "begin scene", "passes", "end scene"}},
    };
    for (const Case& test : cases)
    {
        EngineSettings::kDelayPresentation.Set(test.delay);
        frame.clear();
        mGame->RenderFrame();
        EXPECT_EQ(frame, test.order) << test.delay;
    }
    gFrame = nullptr;
}

// The window system sizes the window anew after a frame's look at it, and
// the next frame's look resets the drawing to the window's size. The drawing
// context takes the resized window up before the next frame is drawn, after
// the frame drawn before it is shown; a frame drawn for another size than the
// window's is withheld, and the device hears of it.
TEST_F(NBaseGameState, AResizedWindowIsTakenUpBeforeTheNextDrawingAndAFrameForAnotherSizeIsWithheld)
{
    static FakeRender render;
    const std::vector<std::string> drawn = {"begin scene", "passes", "end scene"};
    // Builds the expected log of one frame: what precedes the drawing, the three drawing steps,
    // then what follows. For example, "take up window" and "present" give five entries. The lists
    // come by value, so the first can be extended and returned.
    const auto with = [&drawn](std::vector<std::string> before, std::vector<std::string> after) {
        before.insert(before.end(), drawn.begin(), drawn.end());
        before.insert(before.end(), after.begin(), after.end());
        return before;
    };
    struct Case
    {
        bool delay;
        // The frames: as opened, the window sized anew, the drawing reset to
        // it, one more.
        std::vector<std::vector<std::string>> frames;
    };
    // Presented at once, frame 2 is withheld: the window has grown, but the drawing still has the
    // old size. Delayed, a frame's fate shows at the start of the next one. Frame 1 is withheld at
    // the start of frame 2, as the window grew in between; frame 2, drawn at the old size, is
    // withheld at the start of frame 3; frame 3 fits and is presented by frame 4.
    const Case cases[] = {
        {false,
         {with({"take up window"}, {"present"}), with({"take up window"}, {"withhold"}), with({}, {"present"}),
          with({}, {"present"})}},
        {true,
         {with({"take up window"}, {}), with({"withhold", "take up window"}, {}), with({"withhold"}, {}),
          with({"present"}, {})}},
    };
    for (const Case& test : cases)
    {
        SCOPED_TRACE(test.delay ? "presentation delayed" : "presented at once");
        // The sequence has to start from a newly opened window, so each case gets a new game and a
        // new settings store.
        NCoreApp::DestroyInstance(false);
        NConfigVarMgr::DestroyInstance();
        MakeGame()->RegisterSettings();
        mGame->GetServices().render = render.Use();
        render.renderPasses = [] { gFrame->push_back("passes"); };
        std::vector<std::string>& frame = mGame->mDeviceFake.mFrame;
        gFrame = &frame;
        // Comes after the settings store was replaced; a value set before that would have gone
        // with the old store.
        EngineSettings::kDelayPresentation.Set(test.delay);
        mGame->OpenWindow();
        std::vector<std::vector<std::string>> frames;
        for (int step = 0; step < 4; ++step)
        {
            if (step == 1)
            {
                // Changes the window directly and without a pump, so the game draws step 1 before
                // it has looked at the new size.
                mGame->Window()->mWidth += 160;
                mGame->Window()->mHeight += 90;
            }
            // The pump is where the drawing is reset to the window's size. Steps 0 and 1 go
            // without it, which is what leaves the second frame at the old size.
            if (step >= 2)
            {
                ASSERT_TRUE(mGame->PumpEvents());
            }
            frame.clear();
            mGame->RenderFrame();
            frames.push_back(frame);
        }
        EXPECT_EQ(frames, test.frames);
    }
    gFrame = nullptr;
}

// The first four fields are what the hooks answer with, the last three are what they count.
// Assigning a case's four inputs in this order also puts the counters back to 0 through their
// defaults, so a new input field must not be placed among the counters.
struct KeyState
{
    bool consolePressed = false;
    bool pausePressed = false;
    bool consoleOpen = false;
    int32_t menus = 0;
    int toggles = 0;
    int pauseMenus = 0;
    int menuInputs = 0;
} gKeys;

TEST_F(NBaseGameState, ConsoleAndPauseKeysFollowTheConsoleMenusAndDemoMode)
{
    NAppServices& services = mGame->GetServices();
    static FakeControls controls;
    static FakeConsole console;
    static FakeMenus menus;
    services.controls = controls.Use();
    services.console = console.Use();
    services.menus = menus.Use();
    // Answers for two controls; any other reads as not pressed, so a further key the game may ask
    // about cannot disturb a case.
    controls.pressed = [](NHashedString group, NHashedString control) {
        if (group == FixedName<"Utility">() && control == FixedName<"OpenConsole">())
            return gKeys.consolePressed;
        return group == FixedName<"General">() && control == FixedName<"Pause">() && gKeys.pausePressed;
    };
    console.isOpen = [] { return gKeys.consoleOpen; };
    console.toggle = [] { ++gKeys.toggles; };
    menus.blockingCount = [] { return gKeys.menus; };
    // Counts the call and reports success: after the increment the count is at least 1.
    menus.openPause = [] { return ++gKeys.pauseMenus > 0; };
    menus.handleInput = [] { ++gKeys.menuInputs; };
    mGame->OpenWindow();

    struct Case
    {
        const char* name;
        bool console, pause, open;
        int32_t menus;
        bool capture, demo;
        int toggles, pauseMenus, menuInputs;
    };
    // The rows show who gets a key first. With the console open, the pause key closes it and opens
    // no pause menu. With a blocking menu, the input goes to the menu and the pause key opens
    // nothing. A menu that captures input keeps the console key too, so the toggles stay at 0.
    const Case cases[] = {
        {"console key opens", true, false, false, 0, false, false, 1, 0, 0},
        {"console key closes", true, false, true, 0, false, false, 1, 0, 0},
        {"pause closes the open console", false, true, true, 0, false, false, 1, 0, 0},
        {"pause opens the pause menu", false, true, false, 0, false, false, 0, 1, 0},
        {"a blocking menu takes the input", false, true, false, 1, false, false, 0, 0, 1},
        {"a capturing menu keeps the console key", true, false, false, 1, true, false, 0, 0, 1},
        {"no console in demo mode", true, false, false, 0, false, true, 0, 0, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        gKeys = KeyState{c.console, c.pause, c.open, c.menus};
        mGame->SetInputCaptureMenuOpen(c.capture);
        // Set for every row, since the rows share one game and one settings store and a former
        // row's value would otherwise carry over.
        EngineSettings::kDemoMode.Set(c.demo);
        mGame->Update();
        EXPECT_EQ(gKeys.toggles, c.toggles);
        EXPECT_EQ(gKeys.pauseMenus, c.pauseMenus);
        EXPECT_EQ(gKeys.menuInputs, c.menuInputs);
    }
}

std::vector<std::string> gOpenedUrls;

// Takes the place of the shell: it notes the target and reports success, so the test opens no real
// page.
bool RecordUrl(const char* target)
{
    gOpenedUrls.emplace_back(target);
    return true;
}

TEST_F(NBaseGameState, OpeningAPageLeavesFullscreenFirstAndKeepsTheWindow)
{
    gOpenedUrls.clear();
    mGame->mOpenInShell = &RecordUrl;
    mGame->OpenWindow();
    EngineSettings::kFullscreen.Set(true);
    mGame->OpenUrl(NString("https://example.org/a page?x=1&y=2"));
    EXPECT_FALSE(EngineSettings::kFullscreen.Get());
    // Reads the file back, because leaving fullscreen has to be saved as well as changed in
    // memory.
    const std::string config = TempFolder::ReadFile(PlatformResolvePath(mGame->BuildUserFilePath("Config.ini").GetText()));
    EXPECT_NE(config.find("Fullscreen: false"), std::string::npos) << config;
    // Already windowed: stays so.
    mGame->OpenUrl(NString("https://example.org/"));
    EXPECT_FALSE(EngineSettings::kFullscreen.Get());
    // The address arrives as it was given: the space and the ampersand are neither escaped nor
    // cut.
    EXPECT_EQ(gOpenedUrls, (std::vector<std::string>{"https://example.org/a page?x=1&y=2", "https://example.org/"}));
}

// The libraries above the framework reach the application through its faces:
// each is the game's own object, so its overrides answer.
TEST_F(NBaseGameState, TheApplicationsFacesAreTheApplicationObject)
{
    // With several base classes, a face's address can differ from that of the game object, so each
    // is compared as the face's own type.
    EXPECT_EQ(NAppScreen::Get(), static_cast<NAppScreen*>(mGame));
    EXPECT_EQ(NAppNames::Get(), static_cast<NAppNames*>(mGame));
    EXPECT_EQ(NAppDrawing::Get(), static_cast<NAppDrawing*>(mGame));
    EXPECT_EQ(NAppFrame::Get(), static_cast<NAppFrame*>(mGame));
    EXPECT_EQ(NAppFlow::Get(), static_cast<NAppFlow*>(mGame));
    EXPECT_EQ(NAppServices::Get(), &mGame->GetServices());
}

TEST_F(NBaseGameState, NoObjectIsMadeOnceTheApplicationIsGone)
{
    mGame->Quit("the test");
    // The object behind mGame is gone from here on, so the checks use static accessors alone.
    // These must answer null rather than make a new object on demand.
    NCoreApp::DestroyInstance(true);
    EXPECT_EQ(NBaseGame::GetInstance(), nullptr);
    EXPECT_EQ(NAppScreen::Get(), nullptr);
    EXPECT_EQ(NAppNames::Get(), nullptr);
    EXPECT_EQ(NAppDrawing::Get(), nullptr);
    EXPECT_EQ(NAppFrame::Get(), nullptr);
    EXPECT_EQ(NAppFlow::Get(), nullptr);
    EXPECT_EQ(NAppServices::Get(), nullptr);
    EXPECT_EQ(NCoreApp::GetInstance(), nullptr);
    EXPECT_FALSE(NCoreApp::ShouldLog());
    // The next test's application object starts a new run.
    NCoreApp::DestroyInstance(false);
}
} // namespace
