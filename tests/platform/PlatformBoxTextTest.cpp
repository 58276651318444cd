/*
 * Checks how PlatformWrapBoxText breaks a message into lines of at most a given number of
 * characters. A table pairs each text and width with the whole expected result, lines joined by
 * LF, so a blank kept or dropped at a break shows up as a difference.
 */
#include "platform/PlatformBoxText.h"

#include <gtest/gtest.h>

#include <cstddef>

TEST(PlatformBoxText, LinesAreBrokenToFitTheBox)
{
    // With width 9, "one two" takes 7 and adding " three" would make 13, so the line ends there;
    // "three four" is 10 and breaks too.
    const struct
    {
        const char* what;
        const char* text;
        size_t columns;
        const char* lines;
    } cases[] = {
        {"a short line stays", "Disk full", 20, "Disk full"},
        {"a line of exactly the width stays", "0123456789", 10, "0123456789"},
        {"at the last blank that fits, which is dropped", "one two three four", 9, "one two\nthree\nfour"},
        {"a blank right after the limit", "abcd efgh", 4, "abcd\nefgh"},
        {"a path breaks after its last slash that fits", "The package /home/player/games/Brackwin.npk is damaged", 24,
         "The package /home/\nplayer/games/\nBrackwin.npk is damaged"},
        {"backslashes too", "C:\\Games\\Quendle\\Engine.npk", 12, "C:\\Games\\\nQuendle\\\nEngine.npk"},
        {"a word without a place to break is cut at the limit", "abcdefghij", 4, "abcd\nefgh\nij"},
        {"CR LF and LF become LF and each line is wrapped alone", "first line\r\n\r\nsecond one here", 10,
         "first line\n\nsecond one\nhere"},
        {"characters, not bytes, are counted", "\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9 \xc3\xa9", 4,
         "\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\n\xc3\xa9"},
        {"a cut never splits a character", "\xc3\xa9\xc3\xa9\xc3\xa9", 2, "\xc3\xa9\xc3\xa9\n\xc3\xa9"},
        {"nothing", "", 10, ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(PlatformWrapBoxText(c.text, c.columns), c.lines) << c.what;
}
