/*
 * Drives the text entry buffer by writing key snapshots straight into the input handler and then
 * letting the buffer read them, so that each call stands for one frame. A press is the difference
 * between the previous and the current snapshot, which is why a key has to be released in one
 * frame before it can be pressed again. The repeat timer is run down by hand in the same step. The
 * second fixture puts a text box over the same keyboard helpers and opens it in a menu, where
 * named presses activate, commit or cancel the edit and whole menu frames carry the typing.
 */
#include "tests/ui/MenuTestSupport.h"

#include "core/NTimer.h"
#include "ui/NMenuTextBox.h"
#include "ui/NTextEntryBuffer.h"

#include <initializer_list>

namespace
{
// Key codes (SDL scancodes); the test layout types 'a' + (code - 4) for 4..29.
constexpr int kA = 4;
constexpr int kB = 5;
constexpr int kC = 6;
constexpr int kV = 25;
constexpr int kBackspace = 42;
constexpr int kDelete = 76;
constexpr int kHome = 74;
constexpr int kEnd = 77;
constexpr int kLeft = 80;
constexpr int kRight = 79;
constexpr int kLeftCtrl = 224;
constexpr int kLeftAlt = 226;

// Shift and Caps Lock are answered from these two flags and not from the key snapshot, so a test
// can set them without putting a modifier key down.
class ShiftedDevices : public FakeInputDevices
{
public:
    void GetTypingModifiers(bool& shift, bool& capsLock) override
    {
        shift = mShift;
        capsLock = mCaps;
    }
    bool mShift = false;
    bool mCaps = false;
};

class TextEntryBufferTest : public MenuTest
{
protected:
    void SetUp() override
    {
        MenuTest::SetUp();
        // The devices are replaced after the base set-up and before the key text table is built,
        // so the table is made with the replacement already in place.
        NInputHandler::SetDevices(&mShifted);
        NInputHandler::GetInstance()->BuildKeyTextTable();
    }

    // A new snapshot with exactly these keys down; the repeat timer has run
    // for `elapsed` seconds since the previous one.
    static void SetKeys(std::initializer_list<int> down, float elapsed = 0.0f)
    {
        NInputHandler* input = NInputHandler::GetInstance();
        // The old snapshot has to be saved before it is overwritten, or a held key would look
        // newly pressed and a release would go unseen.
        input->GetPrevious() = input->GetCurrent();
        NInputSnapshot& current = input->GetCurrent();
        for (uint8_t& key : current.mKeys)
            key = 0;
        for (int key : down)
            current.mKeys[key] = 1;
        NKeyRepeatState& repeat = input->GetRepeatState();
        // The timer stops at zero instead of going negative. With 0.25 s left, a frame of 0.2
        // leaves 0.05, and a further 0.06 gives 0.
        repeat.mTimer = repeat.mTimer - elapsed > 0.0f ? repeat.mTimer - elapsed : 0.0f;
    }
    // The buffer's frame with these keys.
    bool Keys(std::initializer_list<int> down, float elapsed = 0.0f)
    {
        SetKeys(down, elapsed);
        // The result is the buffer's own report for this one frame, so a caller that holds a key
        // must list it again in the next call.
        return mBuffer.HandleKeys();
    }

    // Taps each key alone (down, then up).
    void Type(std::initializer_list<int> keys)
    {
        for (int key : keys)
        {
            // The empty frame after each key lets the same key count twice in a row, as in {kLeft,
            // kLeft}.
            Keys({key});
            Keys({});
        }
    }

    std::string Text() const { return mBuffer.GetText().GetText(); }

    ShiftedDevices mShifted;
    NTextEntryBuffer mBuffer;
};

TEST_F(TextEntryBufferTest, TypingInsertsAtTheCursor)
{
    Type({kA, kB, kC});
    EXPECT_EQ(Text(), "abc");
    // The cursor stands at 3 after three letters, and two steps left bring it to 1, between "a"
    // and "bc".
    Type({kLeft, kLeft});
    EXPECT_EQ(mBuffer.GetCursor(), 1);
    Type({kB});
    EXPECT_EQ(Text(), "abbc") << "the rest moves right";
    EXPECT_EQ(mBuffer.GetCursor(), 2);
    Type({kHome});
    EXPECT_EQ(mBuffer.GetCursor(), 0);
    // Delete removes the character at the cursor and Backspace the one before it: "abbc" loses its
    // "a" at 0, then "bbc" loses its "c" at the end.
    Type({kDelete});
    EXPECT_EQ(Text(), "bbc");
    Type({kEnd, kBackspace});
    EXPECT_EQ(Text(), "bb");
}

TEST_F(TextEntryBufferTest, WhatReportsAChange)
{
    EXPECT_TRUE(Keys({kA}));
    EXPECT_FALSE(Keys({}));
    EXPECT_FALSE(Keys({kLeft})) << "cursor moves alone change no text";
    EXPECT_FALSE(Keys({}));
    // The step left put the cursor at 0 in front of the "a", so Backspace finds nothing while
    // Delete below still has the "a" to remove.
    EXPECT_FALSE(Keys({kBackspace})) << "nothing before the cursor";
    EXPECT_FALSE(Keys({}));
    EXPECT_TRUE(Keys({kDelete}));
}

TEST_F(TextEntryBufferTest, ShiftAndCapsLockChooseTheCharacter)
{
    mShifted.mShift = true;
    Type({kA});
    mShifted.mShift = false;
    mShifted.mCaps = true;
    Type({kB});
    // Caps Lock is still on here, and Shift with it cancels out, so the third letter is lower
    // case.
    mShifted.mShift = true;
    Type({kC});
    EXPECT_EQ(Text(), "ABc");
}

TEST_F(TextEntryBufferTest, CtrlOrAltHeldTypesNothing)
{
    EXPECT_FALSE(Keys({kLeftCtrl, kA}));
    EXPECT_FALSE(Keys({}));
    EXPECT_FALSE(Keys({kLeftAlt, kB}));
    EXPECT_EQ(Text(), "");
}

// A slow frame sees several keys go down: each types, in the order the
// device layer saw them (by key code when it cannot tell).
TEST_F(TextEntryBufferTest, KeysOfOneFrameAllTypeInTheOrderTheyWentDown)
{
    // With no press order from the devices the lower key code goes first: kA is 4 and kC is 6,
    // giving "ac" although kC is listed first.
    EXPECT_TRUE(Keys({kC, kA}));
    EXPECT_EQ(Text(), "ac");
    Keys({});
    mShifted.mTellsPresses = true;
    // The presses are listed in the order they happened, with kB twice, and only the first carries
    // the flag that makes it a capital. They add "Cbab" to the "ac" already there.
    mShifted.mPresses = {NKeyPress{kC, true, false, false}, NKeyPress{kB, false, false, false},
                         NKeyPress{kA, false, false, false}, NKeyPress{kB, false, false, false}};
    // This time the keys are set on the devices and Frame() polls them, because the press list
    // reaches the handler that way and not through SetKeys.
    mShifted.mKeys[kA] = mShifted.mKeys[kB] = mShifted.mKeys[kC] = 1;
    NInputHandler::GetInstance()->Frame(0.1f);
    EXPECT_TRUE(mBuffer.HandleKeys());
    EXPECT_EQ(Text(), "acCbab");
}

TEST_F(TextEntryBufferTest, AHeldKeyRepeatsAfterAQuarterSecondThenEveryTwentiethSecond)
{
    // The press itself types the first "a". After 0.2 s the quarter second is not over; 0.06 more
    // makes 0.26 and types the second. Then 0.03 is short of 0.05, and another 0.03 makes 0.06 and
    // types the third.
    Keys({kA});
    Keys({kA}, 0.2f);
    EXPECT_EQ(Text(), "a");
    Keys({kA}, 0.06f);
    EXPECT_EQ(Text(), "aa");
    Keys({kA}, 0.03f);
    EXPECT_EQ(Text(), "aa");
    Keys({kA}, 0.03f);
    EXPECT_EQ(Text(), "aaa");
}

TEST_F(TextEntryBufferTest, AFullBufferRefusesTypingAndPastingButBackspaceWorks)
{
    // Of 26 letters the first 24 stay, "a" to "x". The cursor ends up behind them, so the
    // Backspace below removes the "x".
    mBuffer.SetText(NString("abcdefghijklmnopqrstuvwxyz"));
    EXPECT_EQ(mBuffer.GetLength(), 24) << "cut to the capacity";
    EXPECT_FALSE(Keys({kA}));
    EXPECT_FALSE(Keys({}));
    mPlatform.mClipboard = "xyz";
    EXPECT_FALSE(Keys({kLeftCtrl, kV}));
    EXPECT_FALSE(Keys({}));
    EXPECT_EQ(mBuffer.GetLength(), 24);
    EXPECT_TRUE(Keys({kBackspace}));
    EXPECT_EQ(Text(), "abcdefghijklmnopqrstuvw");
}

TEST_F(TextEntryBufferTest, PasteTakesTheFirstLineThatIsNotBlankTrimmed)
{
    // The first line holds only blanks and is skipped, the second loses the spaces at both ends,
    // and the third is ignored.
    mPlatform.mClipboard = "  \t\r\n  word one \r\nthird line";
    EXPECT_TRUE(Keys({kLeftCtrl, kV}));
    EXPECT_EQ(Text(), "word one");
    mBuffer.SetText(NString());
    // The literal is split because a hex escape takes in every hex digit that follows, and "b" and
    // "c" are hex digits. Paste() returns 3, the characters that went in.
    mPlatform.mClipboard = NString::FromOutsideText("a\x7F" "b\x01" "c", 6);
    EXPECT_EQ(mBuffer.Paste(), 3);
    EXPECT_EQ(Text(), "abc") << "no control byte or record marker enters the line";
}

TEST_F(TextEntryBufferTest, CtrlCCopiesTheLineAndCountsAsAChange)
{
    Type({kA, kB});
    // The result is true although the text stays "ab", so a true from HandleKeys() does not prove
    // that the text differs.
    EXPECT_TRUE(Keys({kLeftCtrl, kC}));
    EXPECT_EQ(mPlatform.mClipboard, "ab");
    EXPECT_EQ(Text(), "ab");
}

TEST_F(TextEntryBufferTest, EditsRememberTheirTime)
{
    // The clock runs at 1000 ticks a second, so tick 2500 is 2.5 s.
    gTimer.ResetAt(0, 1000);
    gTimer.UpdateAt(2500);
    Type({kA});
    EXPECT_FLOAT_EQ(mBuffer.GetLastEditTime(), 2.5f);
}

// ---- The text box around it ----

class MenuTextBoxTest : public TextEntryBufferTest
{
protected:
    void SetUp() override
    {
        TextEntryBufferTest::SetUp();
        mMenu = new TracingMenu("M", &mTrace);
        mBox = new NMenuTextBox();
        mBox->Place(512.0f, 328.0f, 0, &mFont, 1.0f);
        mBox->SetText(NString("Text"));
        mMenu->AddItem(mBox);
        Menus().OpenMenu(mMenu);
        // Opening the menu leaves entries in the trace, so it is cleared once the menu has settled
        // and a test sees just its own calls.
        Settle();
        mTrace.clear();
    }

    std::vector<std::string> mTrace;
    TracingMenu* mMenu = nullptr;
    NMenuTextBox* mBox = nullptr;
};

TEST_F(MenuTextBoxTest, AcceptEditsAndAcceptAgainCommits)
{
    // Sounds are counted from this value, because the set-up may already have played some.
    const int before = sSounds;
    Press("Accept");
    EXPECT_TRUE(mBox->mIsActive);
    EXPECT_EQ(mMenu->mActive, 0);
    EXPECT_EQ(sSounds, before + 1);
    // The key is put down before the menu's frame, in which the active box reads it; mText then
    // changes at once while the committed text waits for Accept.
    SetKeys({kA});
    Frame();
    EXPECT_EQ(mBox->mText, "Texta");
    EXPECT_EQ(mBox->GetCommitted(), "Text") << "not committed yet";
    SetKeys({});
    Press("NavDown");
    EXPECT_TRUE(mBox->mIsActive) << "navigation does not leave an active box";
    Press("Accept");
    EXPECT_FALSE(mBox->mIsActive);
    EXPECT_EQ(mBox->GetCommitted(), "Texta");
    EXPECT_EQ(sSounds, before + 2) << "the sound plays when the box is released";
}

TEST_F(MenuTextBoxTest, CancelRestoresTheLastCommittedText)
{
    Press("Accept");
    SetKeys({kB});
    Frame();
    EXPECT_EQ(mBox->mText, "Textb");
    Press("Cancel");
    EXPECT_FALSE(mBox->mIsActive);
    EXPECT_EQ(mBox->mText, "Text");
    EXPECT_EQ(Menus().GetTopMenu(), mMenu) << "Cancel went to the box, not the menu";
}

TEST_F(MenuTextBoxTest, TheBoxMeasuresItsBracketsCursorAndText)
{
    // Eight characters make 80 units, so the test font is 10 units wide per character; the cursor
    // is a ninth and makes 90.
    EXPECT_EQ(mBox->mWidth, 80.0f) << "\"[ \" + \"Text\" + \" ]\"";
    mBox->SetActive(true);
    EXPECT_EQ(mBox->mWidth, 90.0f) << "with the cursor";
    mBox->SetActive(false);
    mBox->SetText(NString());
    mBox->SetPlaceholder(NString("name"));
    EXPECT_EQ(mBox->GetDisplayText(), "name");
    mBox->mMaxWidth = 40.0f;
    // "[ long text ]" has 13 characters, 130 units at full scale, so the scale must fall to about
    // 0.31 to fit into 40.
    mBox->SetText(NString("long text"));
    EXPECT_NEAR(mBox->mWidth, 40.0f, 0.01f) << "the scale shrinks to fit";
}

TEST_F(MenuTextBoxTest, TheCursorShowsAtOnceAfterAnEdit)
{
    gTimer.ResetAt(0, 1000);
    gTimer.UpdateAt(1000);
    Press("Accept");
    SetKeys({kA});
    Frame();
    mFont.mDrawn.clear();
    mBox->Draw(NColor32(255, 255, 255, 255), NColor32(255, 255, 255, 255), false);
    ASSERT_EQ(mFont.mDrawn.size(), 4u);
    // The cursor is the third of the four pieces drawn. When it is hidden a space is drawn in its
    // place, so the number of pieces stays the same.
    EXPECT_EQ(mFont.mDrawn[2].text, "_");
    // The 0.3 s add 2.4 rad, which is 8 rad a second. The phase goes from 1.57, where a sine is at
    // its peak, to about 3.97, where it is negative and the cursor is off.
    gTimer.UpdateAt(1000 + 300); // a quarter period later: pi/2 + 2.4 rad
    mFont.mDrawn.clear();
    mBox->Draw(NColor32(255, 255, 255, 255), NColor32(255, 255, 255, 255), false);
    EXPECT_EQ(mFont.mDrawn[2].text, " ");
}

TEST_F(MenuTextBoxTest, AnActiveBoxIsTheTopmostTextListener)
{
    Press("Accept");
    EXPECT_TRUE(mBox->mIsActive);
    Press("Accept");
    EXPECT_FALSE(mBox->mIsActive);
    // The listener left the list: deleting the box leaves nothing dangling.
    Menus().DestroyAllMenus();
}
} // namespace
