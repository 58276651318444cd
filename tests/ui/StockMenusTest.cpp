/*
 * Runs the title, options, confirmation, pause and text entry menus against a test game that
 * counts the calls they make, and compares layout, selection, wording and side effects. Most tests
 * open a menu, settle the menu manager, press controls and then read the top menu or the game's
 * counters. Opening a menu only queues a request, so a test must settle before it looks for the
 * menu on top. A few tests build a menu on the stack instead, to check its layout or one method
 * alone.
 */
#include "tests/ui/MenuTestSupport.h"

#include "app/NAppServices.h"
#include "app/NConsoleCommands.h"
#include "ui/ConfirmationMenu.h"
#include "ui/MenuServices.h"
#include "ui/NMenuQuad.h"
#include "ui/NMenuSlider.h"
#include "ui/NMenuTextBox.h"
#include "ui/OptionsMenu.h"
#include "ui/PauseMenu.h"
#include "ui/TextEntryMenu.h"
#include "ui/TitleMenu.h"

namespace
{
class StockMenuTest : public MenuTest
{
protected:
    void SetUp() override
    {
        MenuTest::SetUp();
        NMenuEnvironment environment = NMenuMgr::GetEnvironment();
        // The environment is read back after the base set-up and passed on, so the menus are
        // installed with the one already in force, not a default one.
        InstallMenus(mGame->GetServices(), &mConsole, environment);
    }

    // The title menu as start-up opens it, settled.
    TitleMenu* OpenTitle()
    {
        // EXPECT, because a fatal ASSERT cannot be used in a function that returns a value. If the
        // title did not open, the failure is recorded and the cast below gives null.
        EXPECT_TRUE(mGame->GetServices().menus->OpenTitle());
        Settle();
        return dynamic_cast<TitleMenu*>(Menus().GetTopMenu());
    }

    // Collects the anchors in item order, so one comparison with a list checks the number of rows,
    // their order and their exact positions.
    static std::vector<float> RowsOf(const NMenu& menu)
    {
        std::vector<float> rows;
        for (const NMenuItem* item : menu.mItems)
            rows.push_back(item->mAnchorY);
        return rows;
    }

    // Gives null both when no menu is open and when the top menu is of another type, so one null
    // check covers both.
    template <class T>
    static T* Top()
    {
        return dynamic_cast<T*>(Menus().GetTopMenu());
    }

    // Handed to InstallMenus by address; the text entry test then calls through its menus pointer.
    NConsoleSubsystems mConsole;
};

// ---- Title menu ----

TEST_F(StockMenuTest, TheTitleListsItsEntriesAndStartsSelectedOnNewGame)
{
    TitleMenu* title = OpenTitle();
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(RowsOf(*title), (std::vector<float>{520.0f, 576.0f, 632.0f}));
    EXPECT_EQ(SelectedText(), "New Game");
    EXPECT_EQ(mGame->mTitleScreens, 1);
    EXPECT_EQ(title->mFadesToSkip, 0) << "start-up shows it without fading in";
    EXPECT_TRUE(title->mCancelLocked);
}

TEST_F(StockMenuTest, TitleNavigationWrapsAtTheBottom)
{
    OpenTitle();
    Press("NavDown");
    EXPECT_EQ(SelectedText(), "Options");
    Press("NavDown");
    EXPECT_EQ(SelectedText(), "Exit");
    Press("NavDown");
    EXPECT_EQ(SelectedText(), "New Game");
    // Going up from the first entry wraps too, which later tests use to reach the last entry in
    // one press.
    Press("NavUp");
    EXPECT_EQ(SelectedText(), "Exit");
}

TEST_F(StockMenuTest, CancelOnTheTitleDoesNothing)
{
    TitleMenu* title = OpenTitle();
    PressAndSettle("Cancel");
    EXPECT_EQ(Menus().GetTopMenu(), title);
}

TEST_F(StockMenuTest, ExitAsksWithNoSelectedAndNoLeavesTheTitleAsItWas)
{
    TitleMenu* title = OpenTitle();
    Press("NavUp");
    PressAndSettle("Accept");
    ConfirmationMenu* question = Top<ConfirmationMenu>();
    ASSERT_NE(question, nullptr);
    EXPECT_EQ(SelectedText(), "No");
    EXPECT_EQ(question->mMessage->mText, "Leave the game?");
    PressAndSettle("Accept");
    EXPECT_EQ(Menus().GetTopMenu(), title);
    EXPECT_EQ(mGame->mQuits, 0);
    // The top menu and the quit count would not reveal a request still pending on the title.
    EXPECT_FALSE(title->mExitRequested);
}

TEST_F(StockMenuTest, ExitThenYesQuitsOnce)
{
    OpenTitle();
    Press("NavUp");
    PressAndSettle("Accept");
    // Yes stands left of No, which is selected when the question opens.
    Press("NavLeft");
    EXPECT_EQ(SelectedText(), "Yes");
    PressAndSettle("Accept");
    EXPECT_EQ(mGame->mQuits, 1);
    EXPECT_EQ(Menus().GetTopMenu(), nullptr) << "then every menu closes";
    // Runs further updates after the menus have closed, so a quit repeated on a later one would be
    // counted.
    Settle();
    EXPECT_EQ(mGame->mQuits, 1);
}

TEST_F(StockMenuTest, NewGameLeavesAndStartsAndClosesTheTitle)
{
    OpenTitle();
    PressAndSettle("Accept");
    // Comparing the whole list checks both that the game was left once and that the argument was
    // false; leaving from the pause menu passes true.
    EXPECT_EQ(mGame->mLeaves, (std::vector<bool>{false}));
    EXPECT_EQ(mGame->mNewGames, 1);
    EXPECT_EQ(Menus().GetTopMenu(), nullptr);
}

TEST_F(StockMenuTest, OptionsFromTheTitleStopTheFadeAndBackShowsTheTitleAgain)
{
    TitleMenu* title = OpenTitle();
    // The fade must still be unfinished here, or finding it at 1 after the options open would
    // prove nothing.
    EXPECT_LT(mGame->GetFadeValue(), 1.0f) << "the screen fade-in of 1.5 s is running";
    Press("NavDown");
    PressAndSettle("Accept");
    ASSERT_NE(Top<OptionsMenu>(), nullptr);
    EXPECT_EQ(title->mIntroTime, -1.0f);
    EXPECT_EQ(mGame->GetFadeValue(), 1.0f);
    PressAndSettle("Cancel");
    EXPECT_EQ(Menus().GetTopMenu(), title);
}

TEST_F(StockMenuTest, TheTitleFadesTheScreenInOverOneAndAHalfSeconds)
{
    TitleMenu title;
    // The fade advances by this clock delta, not by the frame time passed to HandleInput: 0.75 of
    // 1.5 s gives 0.5. The next step brings the total to 1.75 s, past the end, and the value stops
    // at 1.
    mGame->GetClock().mEngineDelta = 0.75f;
    title.HandleInput(kMenuFrame, nullptr);
    EXPECT_FLOAT_EQ(mGame->GetFadeValue(), 0.5f) << "halfway, eased in and out";
    mGame->GetClock().mEngineDelta = 1.0f;
    title.HandleInput(kMenuFrame, nullptr);
    EXPECT_EQ(mGame->GetFadeValue(), 1.0f);
}

TEST_F(StockMenuTest, InDemoModeTheTitleShowsNewGameAlone)
{
    // Set before the title is built. The entry left keeps its usual first row at 520 and is not
    // centred again.
    EngineSettings::kDemoMode.Set(true);
    TitleMenu* title = OpenTitle();
    EXPECT_EQ(RowsOf(*title), (std::vector<float>{520.0f}));
}

// ---- Options menu ----

TEST_F(StockMenuTest, OptionsRowsAreCentredOn384AndBackCloses)
{
    Menus().OpenMenu(mGame->CreateOptionsMenu());
    Settle();
    auto* options = Top<OptionsMenu>();
    ASSERT_NE(options, nullptr);
    // Four rows 56 apart span 168, so the first lies 84 above 384, at 300, and the last 84 below,
    // at 468.
    EXPECT_EQ(RowsOf(*options), (std::vector<float>{300.0f, 356.0f, 412.0f, 468.0f}));
    EXPECT_EQ(options->mItems[3]->mText, "Back");
    EXPECT_EQ(options->mItems[1]->mId, NHashedString::FromText("Audio"));
    Press("NavUp");
    PressAndSettle("Accept");
    EXPECT_EQ(Menus().GetTopMenu(), nullptr);
}

TEST_F(StockMenuTest, OptionsChoicesOpenTheApplicationsMenusAndOthersAreRefused)
{
    OptionsMenu options;
    EXPECT_FALSE(options.OnChoose(NHashedString::FromText("Nothing")));
    EXPECT_FALSE(options.OnChoose(gNullNameId));
    EXPECT_EQ(Menus().GetRequests().GetCount(), 0u);
    // Nothing settles the manager in this test, so the request stays in the queue to be counted.
    EXPECT_TRUE(options.OnChoose(NHashedString::FromText("Language")));
    EXPECT_EQ(Menus().GetRequests().GetCount(), 1u) << "what the factory made is opened";
}

// ---- Confirmation menu ----

TEST_F(StockMenuTest, ConfirmationLayoutsWithAndWithoutCancel)
{
    ConfirmationMenu two(false);
    ConfirmationMenu three(true);
    // Leaves out the final item: the two-button menu holds three items and yields two columns.
    auto columns = [](const NMenu& menu) {
        std::vector<float> xs;
        for (int i = 0; i < menu.GetItemCount() - 1; ++i)
            xs.push_back(menu.GetItem(i)->mAnchorX);
        return xs;
    };
    EXPECT_EQ(columns(two), (std::vector<float>{320.0f, 704.0f}));
    EXPECT_EQ(columns(three), (std::vector<float>{256.0f, 512.0f, 768.0f}));
    EXPECT_EQ(two.mMessage->mAnchorY, 356.0f);
    EXPECT_EQ(two.mMessage->mAlignment, 7);
}

// The callbacks are static and receive only a pointer, so the counts are static as well. They
// outlast a case and must be zeroed before the next.
struct Answers
{
    static inline int yes = 0;
    static inline int no = 0;
    static void Yes(void*) { ++yes; }
    static void No(void*) { ++no; }
};

TEST_F(StockMenuTest, ConfirmationAnswersByCancelAndItsUserData)
{
    struct Case
    {
        bool withCancel;
        bool userData;
        const char* press;
        int selectedOnOpen;
        int yes;
        int no;
    };
    // The last button is the one selected on opening: index 1 with two buttons, index 2 when
    // Cancel is added. Accept on that Cancel button calls neither callback.
    const Case cases[] = {
        {false, true, "Cancel", 1, 0, 1}, // Cancel counts as No
        {true, true, "Cancel", 2, 0, 0},  // a Cancel item: no callback
        {false, true, "Accept", 1, 0, 1}, // No is the default
        {true, true, "Accept", 2, 0, 0},
        {false, false, "Cancel", 1, 0, 0}, // without user data nothing is called
    };
    for (const Case& c : cases)
    {
        Answers::yes = Answers::no = 0;
        auto* question = mGame->CreateConfirmationMenu(c.withCancel);
        question->mOnYes = &Answers::Yes;
        question->mOnNo = &Answers::No;
        // Any non-null pointer will do, as the callbacks ignore it. With null, neither is called
        // although both are set.
        question->mUserData = c.userData ? this : nullptr;
        Menus().OpenMenu(question);
        Settle();
        // Read before the press, which closes the menu; the pointer is not used after that.
        EXPECT_EQ(question->mSelected, c.selectedOnOpen);
        PressAndSettle(c.press);
        EXPECT_EQ(Menus().GetTopMenu(), nullptr) << c.press;
        EXPECT_EQ(Answers::yes, c.yes);
        EXPECT_EQ(Answers::no, c.no);
    }
}

TEST_F(StockMenuTest, SetMessageRefitsTheUnderlay)
{
    ConfirmationMenu question(false);
    const float narrow = question.GetUnderlays()[0]->mWidth;
    question.SetMessage(NString("A question much wider than both of the buttons together"));
    // The underlay is fetched again after the message changes, and the count shows that refitting
    // does not add a second panel.
    ASSERT_EQ(question.GetUnderlays().GetCount(), 1u);
    EXPECT_GT(question.GetUnderlays()[0]->mWidth, narrow);
}

TEST_F(StockMenuTest, ALongQuestionIsBrokenIntoLinesThatFitThePanel)
{
    ConfirmationMenu question(false);
    question.SetMessage(NString("Quit to the title screen? The game in progress will be lost."));
    // 15 units a glyph at the question's scale: 57 of them fill its 864 units.
    const NMenuItem& message = *question.mMessage;
    // The text up to "be" is 54 glyphs, 810 units. With " lost." it would be 60 glyphs, 900 units,
    // which is over 864, so the newline takes the place of that space.
    EXPECT_EQ(message.mText, "Quit to the title screen? The game in progress will be\nlost.");
    EXPECT_EQ(message.mTextScale, message.mFullScale) << "broken, not shrunk";
    EXPECT_EQ(message.mHeight, 2.0f * 28.0f * 1.5f);
    // Two lines are 84 units high, so the top moves up to 272 while the bottom stays at 356.
    EXPECT_EQ(message.mTop + message.mHeight, 356.0f) << "the lines end where one line would";
    const NMenuUnderlay& panel = *question.GetUnderlays()[0];
    EXPECT_GE(panel.mLeft, 0.0f);
    EXPECT_LE(panel.mLeft + panel.mWidth, NMenu::kMenuSpaceWidth) << "the panel is not cut by the screen's sides";
    // A word longer than a line stays whole and the text shrinks to fit.
    question.SetMessage(NString(std::string(70, 'x').c_str()));
    // Unbroken, 70 glyphs would take 1050 units, so the scale drops by about 0.823. The reference
    // taken earlier still serves because SetMessage changes the same item.
    EXPECT_NEAR(message.mWidth, 864.0f, 0.01f);
}

// ---- Pause menu ----

TEST_F(StockMenuTest, PauseMenuRowsInAndOutOfDemoMode)
{
    PauseMenu normal;
    EXPECT_EQ(RowsOf(normal), (std::vector<float>{328.0f, 384.0f, 440.0f}));
    // Set between the two constructions so that each menu is built under its own mode. In demo
    // mode Title moves up from 440 to 384, and the rows are not centred again.
    EngineSettings::kDemoMode.Set(true);
    PauseMenu demo;
    EXPECT_EQ(RowsOf(demo), (std::vector<float>{328.0f, 384.0f}));
    EXPECT_EQ(demo.mItems[1]->mText, "Title");
    EXPECT_TRUE(demo.AllowsIdleTimer());
}

TEST_F(StockMenuTest, ThePauseControlOpensThePauseMenuAndResumeClosesIt)
{
    EXPECT_TRUE(mGame->GetServices().menus->OpenPause());
    Settle();
    ASSERT_NE(Top<PauseMenu>(), nullptr);
    EXPECT_EQ(mGame->GetPauseCount(), 1);
    PressAndSettle("Accept");
    EXPECT_EQ(Menus().GetTopMenu(), nullptr);
    // The pause taken on opening must be given back on closing, or the game would stay paused with
    // no menu shown.
    EXPECT_EQ(mGame->GetPauseCount(), 0);
}

TEST_F(StockMenuTest, TitleFromPauseConfirmsThenLeavesAndReopensTheTitleInPlace)
{
    // Set before the question is created, because its text is appended to the message after a
    // blank line.
    mGame->mExtraText = "X";
    Menus().OpenMenu(mGame->CreatePauseMenu());
    Settle();
    Press("NavUp");
    PressAndSettle("Accept");
    auto* question = Top<ConfirmationMenu>();
    ASSERT_NE(question, nullptr);
    EXPECT_EQ(question->mMessage->mText, "Back to the title?\n\nX");
    Press("NavLeft");
    // Pressed without settling, so that the requests it queues can be examined before the manager
    // works through them.
    Press("Accept");
    EXPECT_EQ(mGame->mLeaves, (std::vector<bool>{true}));
    // The queued title menu skips its backdrop fade and slides in.
    const NMenuRequest& last = Menus().GetRequests()[Menus().GetRequests().GetCount() - 1];
    ASSERT_NE(last.menu, nullptr);
    EXPECT_TRUE(last.menu->IsTitleMenu());
    EXPECT_TRUE(last.menu->mSkipBackdropFade);
    EXPECT_TRUE(last.menu->mForceSlide);
    // The reference above points into the request queue, which is processed here, so it must not
    // be read afterwards.
    Settle();
    ASSERT_NE(Top<TitleMenu>(), nullptr);
    // A count of one shows that the title replaced the pause menu and the question and was not
    // stacked on them.
    EXPECT_EQ(Menus().GetMenus().GetCount(), 1u);
}

// ---- Text entry page ----

TEST_F(StockMenuTest, TheUiTestCommandOpensTheTextEntryPage)
{
    mConsole.menus->OpenTextEntryMenu("Test Menu");
    Settle();
    auto* page = Top<TextEntryMenu>();
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->mPrompt->mText, "Test Menu");
    EXPECT_EQ(page->mItems[0]->mAnchorX, 512.0f);
    EXPECT_EQ(page->mItems[0]->mAnchorY, 440.0f);
    EXPECT_EQ(page->mTextBox->mText, "Text Entry");
    PressAndSettle("Cancel");
    EXPECT_EQ(Menus().GetTopMenu(), page) << "the Cancel control does not close it";
    // Starts at full opacity so that the zero below can only come from the page writing through
    // the reference.
    float opacity = 1.0f;
    page->AdjustBackdropOpacity(opacity, 0);
    EXPECT_EQ(opacity, 0.0f);
    EXPECT_EQ(Menus().GetBackdropOpacity(), 0.0f);
    PressAndSettle("Accept");
    EXPECT_EQ(Menus().GetTopMenu(), nullptr);
}

TEST_F(StockMenuTest, TheTestSliderShowsItsHelpInThePrompt)
{
    TextEntryMenu page(true);
    // Selecting the slider is what puts its help into the prompt; the page need not be open for
    // this.
    page.SelectItem(page.IndexOf(page.mTestSlider));
    EXPECT_EQ(page.mPrompt->mText, "How loud\nthe sounds are");
    EXPECT_EQ(page.mTestSlider->mLabelItem->mText, "Sounds");
}

// ---- Cinematic and menu services ----

TEST_F(StockMenuTest, NoTitleMenuFromTheGameMeansNothingOpens)
{
    struct NoTitleGame : MenuGame
    {
        NMenu* CreateTitleMenu(bool) override { return nullptr; }
    };
    // The fixture's game goes first so that the new one can take its place as the application.
    // From here on the test uses game, not mGame.
    NCoreApp::DestroyInstance(false);
    auto* game = new NoTitleGame();
    // The services belong to the new game, so the menus are installed again, this time without
    // console subsystems.
    InstallMenus(game->GetServices(), nullptr, NMenuMgr::GetEnvironment());
    EXPECT_FALSE(game->GetServices().menus->OpenTitle());
    EXPECT_EQ(Menus().CountBlockingMenus(), 0);
}
} // namespace
