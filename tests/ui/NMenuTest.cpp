/*
 * Checks whole menus: placing and scaling items, opening, moving the selection by keys and mouse,
 * accepting and cancelling, colours, sounds, drawing and the underlay panel. The screen tests fill
 * a menu with items, hand it to the menu manager and let the opening fade finish before they count
 * on input, because presses during the fade are dropped. They then press named actions and read
 * the selection, the sound counter, the drawn texts or a trace of the events the menu received.
 * Layout and colour tests need no opened menu and query the objects directly.
 */
#include "tests/ui/MenuTestSupport.h"

#include "render/NRenderable.h"
#include "ui/NMenuQuad.h"
#include "ui/NMenuTextBox.h"

namespace
{
class MenuScreenTest : public MenuTest
{
protected:
    // A column of three entries and a label under them, opened and settled.
    TracingMenu* OpenColumn()
    {
        auto* menu = new TracingMenu("M", nullptr);
        for (int i = 0; i < 3; ++i)
            menu->AddItem(new NMenuItem(NString(("Item" + std::to_string(i)).c_str()), 512.0f,
                                        300.0f + 56.0f * static_cast<float>(i), 0, &mFont, 1.0f, gNullNameId));
        menu->AddItem(new NMenuLabel(NString("Label"), 512.0f, 500.0f, 0, &mFont, 1.0f, gNullNameId));
        // The test doesn't delete the menu: from here the manager holds it, and the returned
        // pointer is for looking at it while it is open.
        Menus().OpenMenu(menu);
        Settle();
        return menu;
    }
};

TEST_F(MenuScreenTest, PlacementByAlignment)
{
    // A box 100 x 28 (ten glyphs at scale 1) anchored at (500, 300).
    struct Case
    {
        int32_t alignment;
        float left;
        float top;
    };
    // The number says which point of the box sits on the anchor: 1 is the top left corner, 3 the
    // top right, 6 the bottom left, 8 the bottom right, and 0 and 9 both the centre. For 8 the
    // left edge is 500 - 100 = 400 and the top 300 - 28 = 272.
    const Case cases[] = {{0, 450, 286}, {1, 500, 300}, {2, 450, 300}, {3, 400, 300}, {4, 500, 286},
                          {5, 400, 286}, {6, 500, 272}, {7, 450, 272}, {8, 400, 272}, {9, 450, 286}};
    for (const Case& c : cases)
    {
        NMenuItem item(NString("0123456789"), 500.0f, 300.0f, c.alignment, &mFont, 1.0f, gNullNameId);
        EXPECT_EQ(item.mLeft, c.left) << c.alignment;
        EXPECT_EQ(item.mTop, c.top) << c.alignment;
        EXPECT_EQ(item.mWidth, 100.0f);
        EXPECT_EQ(item.mHeight, 28.0f);
    }
    // The box is 30 wide and 28 high, so 500 - 15 = 485 and 300.5 - 14 = 286.5, of which 286 is
    // kept.
    NMenuItem odd(NString("abc"), 500.0f, 300.5f, 0, &mFont, 1.0f, gNullNameId);
    EXPECT_EQ(odd.mLeft, 485.0f) << "floored to whole units";
    EXPECT_EQ(odd.mTop, 286.0f);
    NMenuItem fontless(NString("abc"), 500.0f, 300.0f, 0, nullptr, 1.0f, gNullNameId);
    EXPECT_EQ(fontless.mWidth, 0.0f) << "without a font an item measures as nothing";
}

TEST_F(MenuScreenTest, ATextWiderThanItsRoomShrinksToFitAndGrowsBackWhenShorter)
{
    // The room: the menu space inside the panels' 80-unit margin, on the sides
    // the box grows to from its anchor. A hundred glyphs are 1000 units wide.
    struct Case
    {
        float x;
        int32_t alignment;
        float room;
    };
    // The margins leave x from 80 to 944. From 272 there are 944 - 272 = 672 units to the right;
    // centred at 600 the right side is the nearer one with 344, and twice that is 688; leftwards
    // from 316.8 there are 236.8.
    const Case cases[] = {
        {272.0f, 1, 672.0f},   // left-aligned: to the right side
        {512.0f, 0, 864.0f},   // centred in the middle: the whole width
        {600.0f, 0, 688.0f},   // centred off the middle: twice the nearer side
        {316.8f, 5, 236.8f},   // right-aligned: to the left side
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.x);
        NMenuItem item(NString(std::string(100, 'x').c_str()), c.x, 300.0f, c.alignment, &mFont, 1.0f, gNullNameId);
        EXPECT_NEAR(item.mWidth, c.room, 0.01f);
        EXPECT_NEAR(item.mTextScale, c.room / 1000.0f, 1e-5f);
        // One unit of slack, because the left edge is floored to a whole unit.
        EXPECT_GE(item.mLeft, NMenu::kPanelMargin - 1.0f);
        EXPECT_LE(item.mLeft + item.mWidth, NMenu::kMenuSpaceWidth - NMenu::kPanelMargin + 1.0f);
        item.SetText(NString("short"));
        EXPECT_EQ(item.mTextScale, 1.0f) << "a shorter text takes the full scale again";
        EXPECT_EQ(item.mWidth, 50.0f);
    }
}

TEST_F(MenuScreenTest, OpeningSelectsTheFirstItemAndShowsTheQuads)
{
    TracingMenu* menu = OpenColumn();
    EXPECT_EQ(menu->mSelected, 0);
    // The label is among these items, so it has a quad that shows as well.
    for (NMenuItem* item : menu->mItems)
        ASSERT_TRUE(item->mQuad && item->mQuad->IsVisible());
    for (NMenuUnderlay* underlay : menu->mUnderlays)
        EXPECT_TRUE(underlay->mInstance->IsVisible());
}

TEST_F(MenuScreenTest, VerticalNavigationSkipsLabelsAndWrapsAtBothEnds)
{
    OpenColumn();
    const char* moves[] = {"NavDown", "NavDown", "NavDown", "NavUp", "NavNext", "NavNext", "NavNext"};
    // The label is item 3: the third press down passes it and wraps to 0, and up from 0 passes it
    // again to reach 2. This array runs in parallel with the moves, and the loop's count of 7 has
    // to match both.
    const int expected[] = {1, 2, 0, 2, 0, 1, 2};
    for (int i = 0; i < 7; ++i)
    {
        Press(moves[i]);
        EXPECT_EQ(SelectedIndex(), expected[i]) << i << " " << moves[i];
    }
    const int before = sSounds;
    Press("NavDown");
    EXPECT_EQ(sSounds, before + 1) << "a move plays the menu sound";
}

TEST_F(MenuScreenTest, NeighbourLinksWinOverTheSearch)
{
    TracingMenu* menu = OpenColumn();
    // Item 1 is the nearer one below, so ending at 2 shows that the link was used.
    menu->mItems[0]->mNeighbors[NMenu::kDown] = 2;
    Press("NavDown");
    EXPECT_EQ(SelectedIndex(), 2);
}

TEST_F(MenuScreenTest, InputIsIgnoredWhileAFadeRuns)
{
    auto* menu = new TracingMenu("M", nullptr);
    for (int i = 0; i < 2; ++i)
        menu->AddItem(new NMenuItem(NString("x"), 512.0f, 300.0f + 56.0f * static_cast<float>(i), 0, &mFont, 1.0f,
                                    gNullNameId));
    Menus().OpenMenu(menu);
    Frame();
    ASSERT_EQ(Menus().GetFadeState(), NMenuMgr::kFadingIn);
    Press("NavDown");
    EXPECT_EQ(SelectedIndex(), 0);
    Settle();
    // With two entries, a press kept from the fade would have been followed by a wrap back to 0.
    Press("NavDown");
    EXPECT_EQ(SelectedIndex(), 1);
}

TEST_F(MenuScreenTest, AltEnterIsNoAcceptAndShiftTabIsNoNext)
{
    std::vector<std::string> trace;
    auto* menu = new TracingMenu("M", &trace);
    menu->AddItem(new NMenuItem(NString("a"), 512.0f, 300.0f, 0, &mFont, 1.0f, gNullNameId));
    menu->AddItem(new NMenuItem(NString("b"), 512.0f, 356.0f, 0, &mFont, 1.0f, gNullNameId));
    Menus().OpenMenu(menu);
    Settle();
    // Drops the events of opening, so the trace holds just what the keys cause.
    trace.clear();
    // The modifier is held in the raw key state while the action is pressed, and released again
    // afterwards, or it would block the plain presses at the end too.
    NInputHandler::GetInstance()->GetCurrent().mKeys[226] = 1; // left Alt
    Press("Accept");
    NInputHandler::GetInstance()->GetCurrent().mKeys[226] = 0;
    NInputHandler::GetInstance()->GetCurrent().mKeys[229] = 1; // right Shift
    Press("NavNext");
    NInputHandler::GetInstance()->GetCurrent().mKeys[229] = 0;
    EXPECT_TRUE(trace.empty());
    Press("Accept");
    Press("NavNext");
    EXPECT_EQ(trace, (std::vector<std::string>{"M 9", "M 8"}));
    Menus().DestroyAllMenus(); // while the trace lives
}

TEST_F(MenuScreenTest, AStillMouseSendsNothingAndAMoveOrClickSendsAPointerEvent)
{
    std::vector<std::string> trace;
    auto* menu = new TracingMenu("M", &trace);
    menu->AddItem(new NMenuItem(NString("0123456789"), 512.0f, 300.0f, 0, &mFont, 1.0f, gNullNameId));
    menu->AddItem(new NMenuItem(NString("0123456789"), 512.0f, 400.0f, 0, &mFont, 1.0f, gNullNameId));
    Menus().OpenMenu(menu);
    Settle();
    // The first pass takes in where the mouse stands, so that the second one sees it still.
    Menus().ProcessInput();
    trace.clear();
    Menus().ProcessInput();
    EXPECT_TRUE(trace.empty()) << "no movement, no click";

    // Onto the second entry: it becomes the selection.
    mPlatform.mMouseX = 512;
    mPlatform.mMouseY = 400;
    Menus().ProcessInput();
    EXPECT_EQ(trace, (std::vector<std::string>{"M 11"}));
    EXPECT_EQ(menu->mSelected, 1);

    // A click on a plain entry accepts it.
    trace.clear();
    Press("Click");
    // The click sends the pointer event first and the accept event after it, so the item under the
    // mouse can become the selection before it is accepted.
    EXPECT_EQ(trace, (std::vector<std::string>{"M 11", "M 9"}));
    Menus().DestroyAllMenus(); // while the trace lives
}

TEST_F(MenuScreenTest, AClickOnALabelSelectsNothing)
{
    TracingMenu* menu = OpenColumn();
    // Selects item 1 rather than the initial 0, so a click that reset the selection would show as
    // well.
    Press("NavDown");
    mPlatform.mMouseX = 512;
    mPlatform.mMouseY = 500;
    Press("Click");
    EXPECT_EQ(menu->mSelected, 1);
}

TEST_F(MenuScreenTest, ItemColoursByState)
{
    NMenu menu;
    NMenuItem* plain = menu.AddItem(new NMenuItem(NString("a"), 0, 0, 0, &mFont, 1.0f, gNullNameId));
    NMenuItem* label = menu.AddItem(new NMenuLabel(NString("b"), 0, 0, 0, &mFont, 1.0f, gNullNameId));
    auto* box = new NMenuTextBox();
    menu.AddItem(box);
    NMenuItem* disabled = menu.AddItem(new NMenuItem(NString("c"), 0, 0, 0, &mFont, 1.0f, gNullNameId));
    disabled->mEnabled = false;

    menu.mSelected = 0;
    EXPECT_EQ(menu.GetItemColor(plain), NColor32(255, 255, 255, 255));
    EXPECT_EQ(menu.GetItemColor(label), NColor32(192, 192, 192, 255));
    EXPECT_EQ(menu.GetItemColor(box), NColor32(255, 0, 0, 255));
    EXPECT_EQ(menu.GetItemColor(disabled), NColor32(64, 64, 64, 255));
    menu.mSelected = 2;
    EXPECT_EQ(menu.GetItemColor(plain), NColor32(128, 128, 128, 255));
    EXPECT_EQ(menu.GetItemColor(box), NColor32(255, 0, 255, 255));
    // Selection and activity are separate: the box is (0, 255, 255) when both selected and active,
    // and (0, 255, 0) when active but no longer selected.
    menu.mActive = 2;
    EXPECT_EQ(menu.GetItemColor(box), NColor32(0, 255, 255, 255));
    EXPECT_EQ(menu.GetItemColor(plain), NColor32(64, 64, 64, 255)) << "another item has the input";
    menu.mSelected = 0;
    EXPECT_EQ(menu.GetItemColor(box), NColor32(0, 255, 0, 255));
}

TEST_F(MenuScreenTest, ModulateColor32)
{
    EXPECT_EQ(ModulateColor32(NColor32(255, 255, 255, 255), NColor32(255, 128, 0, 102)), NColor32(255, 128, 0, 102));
    // Each channel is a product over 255: 128 * 128 / 255 is 64.25, kept as 64, and 128 * 64 / 255
    // is 32.1, kept as 32.
    EXPECT_EQ(ModulateColor32(NColor32(128, 128, 128, 255), NColor32(128, 255, 64, 255)), NColor32(64, 128, 32, 255));
}

TEST_F(MenuScreenTest, EveryFrameDrawsTheItemsInTheirColoursThroughTheFade)
{
    TracingMenu* menu = OpenColumn();
    // Cleared so that the count covers a single frame: three entries and the label. The fade is
    // over by now, so the colours keep an alpha of 255.
    mFont.mDrawn.clear();
    Frame();
    ASSERT_EQ(mFont.mDrawn.size(), 4u);
    EXPECT_EQ(mFont.mDrawn[0].text, "Item0");
    EXPECT_TRUE(mFont.mDrawn[0].shadowed);
    EXPECT_EQ(mFont.mDrawn[0].color, NColor32(255, 255, 255, 255));
    EXPECT_EQ(mFont.mDrawn[1].color, NColor32(128, 128, 128, 255));
    EXPECT_EQ(mFont.mDrawn[0].x, menu->mItems[0]->mLeft);
}

TEST_F(MenuScreenTest, CancelClosesUnlessLocked)
{
    TracingMenu* menu = OpenColumn();
    menu->mCancelLocked = true;
    // The menu may leave through a fade, so the top menu is read after settling.
    PressAndSettle("Cancel");
    EXPECT_EQ(Menus().GetTopMenu(), menu);
    menu->mCancelLocked = false;
    PressAndSettle("Cancel");
    EXPECT_EQ(Menus().GetTopMenu(), nullptr);
}

TEST_F(MenuScreenTest, SoundsToSkipSilenceAccept)
{
    TracingMenu* menu = OpenColumn();
    // One skip is used up by the first accept, which leaves the second to play its sound.
    menu->mSoundsToSkip = 1;
    const int before = sSounds;
    Press("Accept");
    EXPECT_EQ(sSounds, before);
    EXPECT_EQ(menu->mSoundsToSkip, 0);
    Press("Accept");
    EXPECT_EQ(sSounds, before + 1);
}

TEST_F(MenuScreenTest, TheUnderlayFramesEveryItemWithItsMargins)
{
    NMenu menu;
    menu.AddItem(new NMenuItem(NString("0123456789"), 512.0f, 300.0f, 0, &mFont, 1.0f, gNullNameId));
    menu.AddItem(new NMenuItem(NString("01234"), 512.0f, 400.0f, 0, &mFont, 1.0f, gNullNameId));
    // Items span x 462..562 and y 286..414.
    NMenuUnderlay* underlay = menu.AddUnderlay(80.0f, 64.0f);
    // The margins count on both sides: 100 + 2 * 80 = 260 and 128 + 2 * 64 = 256. The corner is
    // 462 - 80 = 382 and 286 - 64 = 222.
    EXPECT_EQ(underlay->mWidth, 260.0f);
    EXPECT_EQ(underlay->mHeight, 256.0f);
    EXPECT_EQ(underlay->mLeft, 382.0f);
    EXPECT_EQ(underlay->mTop, 222.0f);
    EXPECT_FALSE(underlay->mInstance->IsVisible()) << "hidden until the menu opens";
    menu.ClearUnderlays();
    EXPECT_EQ(menu.GetUnderlays().GetCount(), 0u);
}

TEST_F(MenuScreenTest, TheUnderlayIsDrawnWithinTheMenuSpaceLessAMarginWhenItemsReachItsEdges)
{
    // A screen laid out from corner to corner, as the control groups screen is:
    // items from (48, 48) to (1000, 720), whose margins reach past the edges.
    NMenu menu;
    menu.AddItem(new NMenuItem(NString("0"), 48.0f, 48.0f, 1, &mFont, 1.0f, gNullNameId));
    menu.AddItem(new NMenuItem(NString("0"), 1000.0f, 720.0f, 8, &mFont, 1.0f, gNullNameId));
    const NMenuUnderlay* underlay = menu.AddUnderlay(80.0f, 64.0f);
    // 48 - 64 = -16: the layout keeps the part beyond the edge, and the drawn box alone is held 16
    // units inside the menu space.
    EXPECT_EQ(underlay->mTop, -16.0f);
    float box[4];
    underlay->GetShownBox(box);
    EXPECT_EQ(box[0], 16.0f);
    EXPECT_EQ(box[1], 16.0f);
    // The box holds left, top, width and height, so its far edges are sums.
    EXPECT_EQ(box[0] + box[2], NMenu::kMenuSpaceWidth - 16.0f);
    EXPECT_EQ(box[1] + box[3], NMenu::kMenuSpaceHeight - 16.0f);
    // A panel inside the menu space is drawn as laid out.
    NMenu inside;
    // The item spans x 487 to 537 and y 386 to 414, so its panel runs from (407, 322) to (617,
    // 478), clear of the edges, and nothing is cut.
    inside.AddItem(new NMenuItem(NString("01234"), 512.0f, 400.0f, 0, &mFont, 1.0f, gNullNameId));
    const NMenuUnderlay* centred = inside.AddUnderlay(80.0f, 64.0f);
    centred->GetShownBox(box);
    EXPECT_EQ(box[0], centred->mLeft);
    EXPECT_EQ(box[1], centred->mTop);
    EXPECT_EQ(box[2], centred->mWidth);
    EXPECT_EQ(box[3], centred->mHeight);
}
} // namespace
