// The engine's texts on our Win32 clipboard: UTF-8 in the engine, UTF-16 on
// the clipboard, and what a paste takes from it. The clipboard is one per
// display: each case has a display of its own.

#include "app/PastedText.h"
#include "d3d9/backend/app/Win32ClipboardText.h"
#include "tests/d3d9/layer/win32/Win32TestWindows.h"
#include "tests/support/LoggingApp.h"
#include "tests/support/OwnDisplay.h"
#include "tests/support/SilentClipboardOwner.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
class Win32ClipboardTextTest : public Win32WindowTest
{
protected:
    Win32ClipboardTextTest() : Win32WindowTest(&DefWindowProcA) {}
};

TEST_F(Win32ClipboardTextTest, TheClipboardKeepsAnAccentedLetter)
{
    const HWND window = Make(WS_OVERLAPPEDWINDOW, 0, 0, 200, 200);
    const char* text = "caf\xC3\xA9 \xF0\x9D\x84\x9E";
    SetClipboardText(NString(text), window);
    const NString back = GetClipboardText(window);
    EXPECT_STREQ(back.GetText(), text);

    // The clipboard's own form is UTF-16: the letter is one unit, the clef two.
    ASSERT_TRUE(OpenClipboard(window));
    HGLOBAL block = reinterpret_cast<HGLOBAL>(GetClipboardData(CF_UNICODETEXT));
    ASSERT_NE(block, nullptr);
    const auto* wide = static_cast<const WCHAR*>(GlobalLock(block));
    EXPECT_EQ(std::u16string(wide), std::u16string(u"caf\u00E9 \U0001D11E"));
    GlobalUnlock(block);
    CloseClipboard();
}

TEST_F(Win32ClipboardTextTest, APasteTakesTheFirstLineWithText)
{
    const HWND window = Make(WS_OVERLAPPEDWINDOW, 0, 0, 200, 200);
    SetClipboardText(NString("\n  abc \nxyz"), window);
    EXPECT_STREQ(FirstPastedLine(GetClipboardText(window)).GetText(), "abc");
    SetClipboardText(NString(""), window);
    EXPECT_TRUE(FirstPastedLine(GetClipboardText(window)).IsEmpty());
}

// Another program took the clipboard and hangs: the read waits for it in vain,
// reads empty and says so in the log; the layer tells it from an empty one.
TEST_F(Win32ClipboardTextTest, AClipboardWhoseHolderDoesNotAnswerReadsEmptyAndTheLogSaysSo)
{
    TempFolder home;
    home.BecomeDataHome();
    ScopedLoggingApp app;
    const HWND window = Make(WS_OVERLAPPEDWINDOW, 0, 0, 200, 200);
    SetClipboardText(NString("mine"), window);
    // What the test's own SDL asked of the display server (its hold on the
    // clipboard) reaches it before the other program takes the clipboard.
    SDL_PumpEvents();
    {
        const SilentClipboardOwner other;
        ASSERT_TRUE(other.Owns());
        EXPECT_TRUE(GetClipboardText(window).IsEmpty());
        EXPECT_NE(ScopedLoggingApp::LogText(home).find(
                      "The clipboard could not be read (its holder did not answer in time); it reads as empty."),
                  std::string::npos)
            << ScopedLoggingApp::LogText(home);
    }

    // The layer's own answer: no data, and the time-out as the reason.
    SDL_PumpEvents();
    const SilentClipboardOwner another;
    ASSERT_TRUE(another.Owns());
    ASSERT_TRUE(OpenClipboard(window));
    SetLastError(ERROR_SUCCESS);
    EXPECT_EQ(GetClipboardData(CF_UNICODETEXT), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_TIMEOUT);
    CloseClipboard();
}

TEST_F(Win32ClipboardTextTest, AClipboardHeldOpenReadsEmptyAndKeepsItsText)
{
    const HWND window = Make(WS_OVERLAPPEDWINDOW, 0, 0, 200, 200);
    SetClipboardText(NString("kept"), window);
    ASSERT_TRUE(OpenClipboard(nullptr));
    EXPECT_TRUE(GetClipboardText(window).IsEmpty());
    SetClipboardText(NString("lost"), window);
    CloseClipboard();
    EXPECT_STREQ(GetClipboardText(window).GetText(), "kept");
}

struct ConversionCase
{
    const char* utf8;
    std::u16string utf16; // the terminator included
};

TEST_F(Win32ClipboardTextTest, Utf8AndUtf16ConvertBothWays)
{
    const ConversionCase cases[] = {
        {"a", std::u16string(u"a", 2)},
        {"\xC3\xA9", std::u16string(u"\u00E9", 2)},
        {"\xF0\x9D\x84\x9E", std::u16string(u"\U0001D11E", 3)},
    };
    for (const ConversionCase& c : cases)
    {
        WCHAR* wide = nullptr;
        EXPECT_EQ(ToWideString(c.utf8, &wide), static_cast<int>(c.utf16.size() * 2));
        EXPECT_EQ(std::u16string(wide, c.utf16.size()), c.utf16);
        char* narrow = nullptr;
        ToNarrowString(wide, &narrow);
        EXPECT_STREQ(narrow, c.utf8);
        delete[] wide;
        delete[] narrow;
    }
}
} // namespace
