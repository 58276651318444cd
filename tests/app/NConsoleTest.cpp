/*
 * Drives the console through the `ConsoleTest` fixture, which hands each test an already open
 * console with fake keys, platform and view. Typed text arrives as text events, is held until the
 * frame's key handling, and then edits the input line, runs it on Return and refreshes the
 * completion candidates. Output and history both sit in 24 slots with the newest at 23, so many
 * expectations count back from there. The memory file tests write a file, load it into a console
 * and read the history slots back. Order matters in most tests: text comes before the frame that
 * handles it, and a snapshot of the keys comes before `Update` or `Draw`.
 */
#include "app/NConsole.h"

#include "app/ConsoleMemoryText.h"
#include "app/EngineSettings.h"
#include "data/NIniFile.h"
#include "platform/Platform.h"
#include "tests/app/ConsoleTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <span>
#include <string>
#include <thread>
#include <vector>

namespace
{
using NConsoleTest = ConsoleTest;

// Copies the names out in list order, so a comparison checks the ranking as well as which commands
// are offered.
std::vector<std::string> CandidateNames(const NConsole& console)
{
    std::vector<std::string> names;
    for (const NConsoleCompletion& candidate : console.GetCandidates())
        names.emplace_back(candidate.mName.GetText());
    return names;
}

TEST_F(NConsoleTest, PrintSplitsAtLineFeeds)
{
    // A trailing line feed opens one more, empty line: "word\n" must fill two slots. An empty text
    // still takes one slot.
    struct Case
    {
        const char* text;
        std::vector<std::string> bottom; // the newest lines, oldest first
    };
    const Case cases[] = {
        {"alpha\nbeta", {"alpha", "beta"}},
        {"word\n", {"word", ""}},
        {"", {""}},
        {"a\n\nb", {"a", "", "b"}},
    };
    for (const Case& c : cases)
    {
        mConsole.ClearOutput();
        // The marker shows that no extra line was added. For "a\n\nb" three lines are expected, so
        // `first` is 24 - 3 = 21 and the marker must have moved up to slot 20 exactly.
        mConsole.Print("marker");
        mConsole.Print(c.text);
        const int first = NConsole::kLineCount - static_cast<int>(c.bottom.size());
        EXPECT_STREQ(mConsole.GetLine(first - 1), "marker") << c.text;
        for (size_t i = 0; i < c.bottom.size(); ++i)
            EXPECT_EQ(mConsole.GetLine(first + static_cast<int>(i)), c.bottom[i]) << c.text;
    }
}

TEST_F(NConsoleTest, ThirtyPrintedLinesLeaveTheLastTwentyFour)
{
    for (int i = 0; i < 30; ++i)
        mConsole.Print(("line " + std::to_string(i)).c_str());
    EXPECT_STREQ(mConsole.GetLine(0), "line 6");
    EXPECT_STREQ(mConsole.GetLine(23), "line 29");
}

TEST_F(NConsoleTest, PrintedTextIsCutAtACharacterAndCleaned)
{
    // The single-byte "a" shifts the two-byte characters to odd offsets. The text is 401 bytes
    // long, and the 255 that are kept are the "a" and 127 whole characters, so the kept line does
    // not end in half a character.
    std::string text = "a";
    for (int i = 0; i < 200; ++i)
        text += "\xC3\xA9"; // é
    mConsole.Print(text.c_str());
    EXPECT_EQ(LastLine(), text.substr(0, 255));

    // The literal is in two parts because "\x01b" would be read as one longer hex escape. The
    // bytes 0x7F and 0x01 and the carriage return are dropped, while the tab becomes a space.
    mConsole.Print("a\x7f\x01" "b\tc\r");
    EXPECT_EQ(LastLine(), "ab c");
}

TEST_F(NConsoleTest, LinesFromAnotherThreadWaitForTheMainThread)
{
    mConsole.Print("main");
    // Text printed off the main thread is queued and does not touch the output lines. It shows up
    // when `DrainPending` runs, and is split at its line feed just as a direct print would be.
    std::thread worker([this] { mConsole.Print("from worker\nsecond"); });
    // Joining first means the text has certainly been handed over, so the unchanged last line
    // proves that it waits and not that the worker was slow.
    worker.join();
    EXPECT_EQ(LastLine(), "main");
    mConsole.DrainPending();
    EXPECT_EQ(Lines(), (std::vector<std::string>{"main", "from worker", "second"}));
}

TEST_F(NConsoleTest, InputHoldsAtMostNinetySixBytes)
{
    // Four alphabets are 104 bytes, so the last one fits only in part: 78 bytes are in the line
    // after three, and 18 more fill it to 96.
    for (int i = 0; i < 4; ++i)
        Type("abcdefghijklmnopqrstuvwxyz");
    EXPECT_EQ(mConsole.GetLength(), 96);
    EXPECT_EQ(std::string(mConsole.GetInput()).size(), 96u);
    Type("\x7f\x02"); // nothing of it enters, not even on a full line
    EXPECT_EQ(mConsole.GetLength(), 96);
}

TEST_F(NConsoleTest, TheOpeningKeyDoesNotTypeButLaterTextIsKept)
{
    // The console starts open, so two toggles close it and open it again. That puts the test in an
    // opening frame, where the text of the opening key is still to come.
    mConsole.Toggle();
    mConsole.Toggle();
    // The opening frame: its text is handed over before its key handling.
    TypeEvent("`", kKeyGrave);
    mConsole.Draw();
    EXPECT_STREQ(mConsole.GetInput(), "");
    Type("ok");
    EXPECT_STREQ(mConsole.GetInput(), "ok");
}

TEST_F(NConsoleTest, OpeningWithoutTypedTextDropsNothingLater)
{
    // Guards the opposite case to the test above: when the opening key brings no text, nothing may
    // stay armed that would swallow the first character typed in a later frame.
    mConsole.Toggle();
    mConsole.Toggle();
    mConsole.Draw(); // opening frame: no text was typed
    mConsole.Draw(); // next frame
    Type("q");
    EXPECT_STREQ(mConsole.GetInput(), "q");
}

// The console's keys tapped fast, at any frame rate: a key's text may come in
// the frame whose press opened the console, a frame or more after it, twice
// in one frame (opened and closed again), or among other keys' text. It never
// types, whatever the others type around it; text no key typed (an input
// method's) always does.
TEST_F(NConsoleTest, TheConsolesKeysTypeNothingWheneverTheirTextComes)
{
    // The key that produced the text travels with it, and 0 means that no key did. This is what
    // tells a grave accent from the console's key apart from the same character sent by an input
    // method.
    struct Typed
    {
        const char* text;
        int key;
    };
    struct Row
    {
        const char* what;
        std::vector<std::vector<Typed>> frames; // each frame's text events, before its key handling
        const char* input;
    };
    // Pause, which closes the open console, bound to P as well as Escape.
    mKeys.mConsoleKeys.insert(kKeyP);
    // An empty frame in a row lets time pass without text, so "a frame after the press" delivers
    // the accent in the second frame. The last row types the same character with key 0 and must
    // keep it.
    const Row rows[] = {
        {"in the opening frame", {{{"`", kKeyGrave}}}, ""},
        {"tapped twice within one frame", {{{"`", kKeyGrave}, {"`", kKeyGrave}}}, ""},
        {"a frame after the press", {{}, {{"`", kKeyGrave}}}, ""},
        {"among other keys' text", {{}, {}, {{"a", kKeyA}, {"`", kKeyGrave}, {"d", kKeyD}}}, "ad"},
        {"Pause on a letter", {{{"q", kKeyQ}, {"p", kKeyP}}}, "q"},
        {"typed by no key", {{{"`", 0}}}, "`"},
    };
    for (const Row& row : rows)
    {
        mConsole.Toggle();
        mConsole.Toggle();
        // Closing and opening the console does not empty the input line, so what the previous row
        // left, such as "ad", has to be deleted before the next row starts.
        while (mConsole.GetLength() > 0)
            Press(kKeyBackspace);
        for (const std::vector<Typed>& frame : row.frames)
        {
            for (const Typed& typed : frame)
                TypeEvent(typed.text, typed.key);
            // Runs the frame with no key down, after its text events have been handed over. The
            // expected input is compared once all frames of the row have run.
            Frame({});
        }
        EXPECT_STREQ(mConsole.GetInput(), row.input) << row.what;
    }
}

TEST_F(NConsoleTest, EveryTextEventOfAFrameReachesTheOpenConsoleOnly)
{
    // Queues the event at the platform instead of calling the console, so the text takes the whole
    // way: `PumpEvents` collects it and `DispatchTextInput` passes it on.
    auto queue = [this](const char* text) {
        NAppEvent event;
        event.kind = NAppEvent::kTextInput;
        // All three pieces carry the same time. Telling events apart by their timestamp would lose
        // "Video " and "VSync".
        event.timestamp = 7; // one millisecond: a fast typist or a pasted word
        snprintf(event.text, sizeof(event.text), "%s", text);
        mPlatform.mEvents.push_back(event);
    };
    for (const char* piece : {"set ", "Video ", "VSync"})
        queue(piece);
    mApp->PumpEvents();
    mApp->DispatchTextInput();
    EXPECT_STREQ(mConsole.GetInput(), "set Video VSync");

    // With the console closed the "x" must not reach it. The earlier input is still there
    // unchanged, which also shows that closing keeps the line.
    mConsole.Toggle();
    queue("x");
    mApp->PumpEvents();
    mApp->DispatchTextInput();
    EXPECT_STREQ(mConsole.GetInput(), "set Video VSync");
}

TEST_F(NConsoleTest, ToggleHoldsOnePauseAndShowsTheBackdrop)
{
    // The fixture has opened the console, so one pause is already held here. Closing must give
    // back exactly that one, and opening again must lead to a count of 1, not 2, or the game would
    // stay paused after the console closes.
    EXPECT_TRUE(mConsole.IsOpen());
    EXPECT_EQ(mApp->GetPauseCount(), 1);
    EXPECT_TRUE(mView.mBackdropVisible);
    mConsole.Toggle();
    EXPECT_FALSE(mConsole.IsOpen());
    EXPECT_EQ(mApp->GetPauseCount(), 0);
    EXPECT_FALSE(mView.mBackdropVisible);
    mConsole.Toggle();
    EXPECT_EQ(mApp->GetPauseCount(), 1);
}

TEST_F(NConsoleTest, ExecutedLinesMoveToTheNewestSlotOnce)
{
    Enter("version");
    Enter("videostats");
    // Repeats the first line in other letters. The match ignores case, so the older "version"
    // leaves its slot and the new spelling goes to 23. "videostats" moves to 22, and slot 21 stays
    // empty because nothing is stored twice.
    Enter("VERSION");
    EXPECT_STREQ(mConsole.GetHistory(23), "VERSION");
    EXPECT_STREQ(mConsole.GetHistory(22), "videostats");
    EXPECT_STREQ(mConsole.GetHistory(21), "");
    EXPECT_EQ(mConsole.GetLength(), 0);
    // An index of -1 means that no history line is being recalled. Running a line resets it, so
    // the next Up starts from the newest line again.
    EXPECT_EQ(mConsole.GetHistoryIndex(), -1);
}

// Return and the keys after it typed within one frame: the line ends where
// Return was pressed, and what follows starts the next line. Text-input
// events carry Return as a line end of their own; a build that types from
// the keys hands the console the frame's keys in the order pressed.
TEST_F(NConsoleTest, AReturnAmongTheTypedKeysEndsTheLineWhereItWasPressed)
{
    // Takes the two newest history lines and the unfinished input together, so one comparison
    // covers where both Returns cut the text.
    const auto entered = [this] {
        return std::vector<std::string>{mConsole.GetHistory(22), mConsole.GetHistory(23), mConsole.GetInput()};
    };
    const std::vector<std::string> expected = {"listconfig Accessibility", "listconfig Online", "lis"};

    NAppEvent event;
    event.kind = NAppEvent::kTextInput;
    // The pieces do not match the lines: the first command is spread over two events, its Return
    // comes alone, and the last event holds a Return in its middle. After the frame two lines have
    // run and "lis" remains.
    for (const char* text : {"listconfig Accessibi", "lity", "\r", "listconfig Online\rlis"})
    {
        snprintf(event.text, sizeof(event.text), "%s", text);
        mConsole.OnTextInput(event);
    }
    Frame({});
    EXPECT_EQ(entered(), expected) << "typed text";

    // The same keys typed from the keys, "lis" already in the line.
    mConsole.ClearOutput();
    // The leftover "lis" and "tconfig Accessibility" make the first command again. Both commands
    // are already in the history, so they move to the newest slots in the order they run and the
    // same expectation holds.
    mKeys.mTyped = "tconfig Accessibility\rlistconfig Online\rlis";
    Frame({});
    EXPECT_EQ(entered(), expected) << "typed from the keys";
    const std::vector<std::string> lines = Lines();
    // The echoes in the output show the running order. If the first echo were missing, its
    // iterator would be the end and could not be less than the second, so the check below covers
    // that too.
    const auto first = std::find(lines.begin(), lines.end(), "> listconfig Accessibility");
    const auto second = std::find(lines.begin(), lines.end(), "> listconfig Online");
    EXPECT_TRUE(first < second && second != lines.end()) << "each line runs in its turn";
}

TEST_F(NConsoleTest, AFullHistoryDropsTheOldestLine)
{
    // The number makes each line different. Equal lines would replace each other instead of
    // filling the history. 25 lines into 24 slots push out "sleep 0e-9", and the tiny exponent
    // keeps the sleeps from slowing the test.
    for (int i = 0; i < 25; ++i)
        Enter(("sleep " + std::to_string(i) + "e-9").c_str());
    EXPECT_STREQ(mConsole.GetHistory(0), "sleep 1e-9");
    EXPECT_STREQ(mConsole.GetHistory(23), "sleep 24e-9");
}

TEST_F(NConsoleTest, ABlankLineIsEchoedAndRememberedAndDoesNothing)
{
    mConsole.ClearOutput();
    // The echo is the prompt "> " followed by the three typed blanks, hence four blanks after the
    // bracket. Nothing is trimmed before the line goes into the history.
    Type("   ");
    Type("\r");
    EXPECT_EQ(Lines(), (std::vector<std::string>{">    "}));
    EXPECT_STREQ(mConsole.GetHistory(23), "   ");
    EXPECT_STREQ(mConsole.GetInput(), "");
}

TEST_F(NConsoleTest, MemoryFileRoundTripKeepsSlotOrder)
{
    Enter("listconfig");
    Enter("version");
    Enter("videostats");
    const std::string path = mHome / "ConsoleMemory.txt";
    ASSERT_TRUE(mConsole.SaveMemory(path.c_str()));
    const std::string bytes = TempFolder::ReadFile(path);
    // In memory the three lines sit in slots 21 to 23, but the file numbers them from 00. Empty
    // slots are skipped in writing, so a reload keeps the order of the lines and not their slot
    // numbers.
    EXPECT_NE(bytes.find("MemoryLine00: listconfig\r\n"), std::string::npos);
    EXPECT_NE(bytes.find("MemoryLine01: version\r\n"), std::string::npos);
    EXPECT_NE(bytes.find("MemoryLine02: videostats\r\n"), std::string::npos);
    // No section header is written, which leaves the keys in the unnamed section, where the reader
    // looks for them.
    EXPECT_EQ(bytes.find('['), std::string::npos);
    // Written through a temporary file that is renamed: nothing else is left.
    for (const auto& entry : std::filesystem::directory_iterator(mHome.Path()))
    {
        if (entry.is_regular_file())
        {
            EXPECT_EQ(entry.path().filename().string(), "ConsoleMemory.txt");
        }
    }

    // A second console starts without history, so what it shows can only have come from the file.
    NConsole reloaded;
    reloaded.LoadMemory(path.c_str());
    EXPECT_STREQ(reloaded.GetHistory(0), "listconfig");
    EXPECT_STREQ(reloaded.GetHistory(1), "version");
    EXPECT_STREQ(reloaded.GetHistory(2), "videostats");
    EXPECT_STREQ(reloaded.GetHistory(23), "");
}

TEST_F(NConsoleTest, AnEmptyHistoryStillWritesTheMemoryFile)
{
    const std::string path = mHome / "ConsoleMemory.txt";
    // Leaves an old remembered line on disk. Saving an empty history must replace it with an empty
    // file, or the old line would come back at the next load.
    mHome.WriteFile("ConsoleMemory.txt", "MemoryLine00: old\r\n");
    NConsole empty;
    ASSERT_TRUE(empty.SaveMemory(path.c_str()));
    EXPECT_EQ(TempFolder::ReadFile(path), "");
}

TEST_F(NConsoleTest, ExecutingALineWritesTheMemoryFile)
{
    Enter("version");
    // No save is called here; entering the line does it. The command object's path has to go
    // through `PlatformResolvePath` before it names a file that can be read.
    const std::string bytes = TempFolder::ReadFile(PlatformResolvePath(mCommands.GetMemoryPath().GetText()));
    EXPECT_EQ(bytes, "MemoryLine00: version\r\n");
}

TEST_F(NConsoleTest, LongAndDirtyMemoryValuesAreCutToTheSlot)
{
    // A slot holds 96 bytes, so the 150 are cut there, and the 0x7F byte is dropped from the other
    // value. The literal is split before "b" to keep that letter out of the hex escape.
    mHome.WriteFile("Memory.txt", "MemoryLine05: " + std::string(150, 'm') + "\r\nMemoryLine06: a\x7f" "b\r\n");
    mConsole.LoadMemory((mHome / "Memory.txt").c_str());
    EXPECT_EQ(std::string(mConsole.GetHistory(5)), std::string(96, 'm'));
    EXPECT_STREQ(mConsole.GetHistory(6), "ab");
    // Loading a file that does not exist leaves the history as it was, so slot 6 still holds "ab".
    mConsole.LoadMemory((mHome / "missing.txt").c_str());
    EXPECT_STREQ(mConsole.GetHistory(6), "ab");
}

// The memory file is an ini file: its remembered lines are the keys
// "MemoryLine00" to "MemoryLine23" of the unnamed section, in any letter
// case and split at ':' or '=', the last of a key given twice; a key under
// another section is none of them, and a NUL byte ends the text. A header
// that names "NULL", in any case, names the unnamed section. A slot the file
// gives no key keeps what it held.
TEST_F(NConsoleTest, TheMemoryFileIsReadAsTheIniReaderReadsIt)
{
    // In the first case the blanks, the tab and the vertical tab around "quit" are trimmed, and
    // slot 2 keeps its old value for want of a key. The NUL case passes its length, 62, because
    // the string would otherwise end at the NUL. In the last case " [Null" counts as the unnamed
    // section even without its bracket, but "[ NULL ]" with inner blanks is a section of its own.
    const struct
    {
        const char* what;
        std::string file;
        std::vector<std::string> slots; // 0 to 3 after the read
    } cases[] = {
        {"keys in any case, split at '=' or ':'",
         "memoryline00 = listconfig\r\nMEMORYLINE01:version\r\n\r\nMemoryLine03 :\tquit \v\r\n",
         {"listconfig", "version", "kept", "quit"}},
        {"a key given twice", "MemoryLine01: version\r\nMemoryLine01: quit\r\n", {"kept", "quit", "kept", "kept"}},
        {"keys under a section",
         "MemoryLine00: listconfig\r\n[Other]\r\nMemoryLine01: quit\r\nMemoryLine02: version\r\n",
         {"listconfig", "kept", "kept", "kept"}},
        {"a NUL byte", std::string("MemoryLine00: version\r\nMemoryLine01: li\0st\r\nMemoryLine02: quit\r\n", 62),
         {"version", "li", "kept", "kept"}},
        {"keys under a header that names NULL",
         "[Other]\r\nMemoryLine00: listconfig\r\n[NULL]\r\nMemoryLine01: quit\r\n[Other]\r\nMemoryLine02: version\r\n"
         "[null]\r\nmemoryline03 = videostats\r\n",
         {"kept", "quit", "kept", "videostats"}},
        {"a NULL header without its bracket, and one with blanks",
         " [Null\r\nMemoryLine00: quit\r\n[ NULL ]\r\nMemoryLine01: version\r\n", {"quit", "kept", "kept", "kept"}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        mHome.WriteFile("Kept.txt", "MemoryLine00: kept\r\nMemoryLine01: kept\r\nMemoryLine02: kept\r\n"
                                    "MemoryLine03: kept\r\n");
        // Each case gets its own console, filled with "kept" first. A slot that still reads "kept"
        // afterwards was not touched by the second load, which an empty slot could not show.
        NConsole console;
        console.LoadMemory((mHome / "Kept.txt").c_str());
        mHome.WriteFile("ConsoleMemory.txt", c.file);
        // What is said of a file not read whole is the next test's.
        testing::internal::CaptureStderr();
        console.LoadMemory((mHome / "ConsoleMemory.txt").c_str());
        testing::internal::GetCapturedStderr();
        for (int slot = 0; slot < 4; ++slot)
            EXPECT_EQ(console.GetHistory(slot), c.slots[slot]) << slot;
    }
}

// The console takes as remembered lines the keys that the ini document of the
// same file keeps under the unnamed section, and only those.
TEST_F(NConsoleTest, TheMemoryReaderTakesTheUnnamedSectionOfTheIniDocument)
{
    // No expected slots are listed, because the two readers are compared with each other. A change
    // to how one of them treats headers has to be made in the other as well.
    const std::string files[] = {
        "MemoryLine00: a\r\n[NULL]\r\nMemoryLine01: b\r\n",
        "[Other]\r\nMemoryLine00: a\r\n[nUlL]\r\nMemoryLine01: b\r\n[Other]\r\nMemoryLine02: c\r\n",
        "[NULL\r\nMemoryLine02: c\r\n[ NULL ]\r\nMemoryLine03: d\r\n[NULL]x\r\nMemoryLine04: e\r\n",
        "[NU\x7fLL]\r\nMemoryLine04: e\r\n[NULL ]\r\nMemoryLine05: f\r\n[NULL] = g\r\nMemoryLine06: h\r\n",
    };
    for (const std::string& file : files)
    {
        SCOPED_TRACE(file);
        mHome.WriteFile("Memory.txt", file);
        NIniFile document;
        ASSERT_TRUE(document.Load((mHome / "Memory.txt").c_str(), true));
        // The filler differs from an empty string, so a key with an empty value is not mistaken
        // for a key that is not there.
        std::vector<std::string> fromDocument(24, "<none>");
        for (int slot = 0; slot < 24; ++slot)
        {
            char key[24];
            snprintf(key, sizeof(key), "MemoryLine%02d", slot);
            NString value;
            if (document.GetValue(gNullNameId, NHashedString::FromText(key), value))
                fromDocument[slot] = value.GetText();
        }
        std::vector<NConsoleMemoryLine> lines;
        std::string why;
        // The reader works on bytes in memory while the document reads the file, so both get the
        // same content. The text passes as a span with its length and needs no terminator.
        ReadConsoleMemoryLines(std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(file.data()), file.size()),
                               lines, why);
        std::vector<std::string> fromReader(24, "<none>");
        // Lines are applied in the order the reader gives them, so if one slot comes twice the
        // later line stands.
        for (const NConsoleMemoryLine& line : lines)
            fromReader[line.slot] = line.text;
        EXPECT_EQ(fromReader, fromDocument);
    }
}

// A memory file the console did not write, or cannot take whole, is said on
// one line and kept byte for byte under another name before the history is
// saved over it; a file of the console's own is read and written again.
TEST_F(NConsoleTest, AMemoryFileNotReadWholeIsKeptBeforeTheSaveWritesOverIt)
{
    const std::string path = mHome / "ConsoleMemory.txt";
    struct Case
    {
        const char* what;
        std::string file;
        const char* said; // after the file's name; empty: nothing said, nothing kept
        std::vector<std::string> slots; // 0, 1, 2 after the read
    };
    // Whatever can be used is still taken in most cases: with a note between two remembered lines,
    // both lines load and the file still counts as not read whole. The 4 MB text is over the limit
    // of 65536 bytes and fills no slot. The first case has a byte order mark, odd blanks, mixed
    // line ends and an empty value, and still counts as the console's own. A 0x7F byte is shown as
    // "?" in the message.
    const Case cases[] = {
        {"the console's own, as an editor may leave it",
         "\xEF\xBB\xBF  memoryline01 = version \r\n\r\n\t\nMemoryLine00: listconfig\nMemoryLine02:\r",
         "", {"listconfig", "version", ""}},
        {"a plain text",
         "Dear diary,\r\ntoday I beat the game.\r\n",
         " is not used (it holds no remembered console line: the line \"Dear diary,\" is no remembered line "
         "\"MemoryLine00: ...\" to \"MemoryLine23: ...\"); it is left as it is",
         {"", "", ""}},
        {"4 MB of text", std::string(4 * 1024 * 1024, 'x'),
         " was not read whole (it is larger than 65536 bytes); it is left as it is", {"", "", ""}},
        {"a line among remembered ones",
         "MemoryLine00: version\r\nmy note: keep this\r\nMemoryLine01: quit\r\n",
         " was not read whole (the line \"my note: keep this\" is no remembered line", {"version", "quit", ""}},
        {"a comment", "; mine\r\nMemoryLine00: version\r\n", " was not read whole (the line \"; mine\" is no",
         {"version", "", ""}},
        {"a slot past the last", "MemoryLine00: version\r\nMemoryLine24: quit\r\n",
         " was not read whole (the line \"MemoryLine24: quit\" is no", {"version", "", ""}},
        {"a slot twice", "MemoryLine01: version\r\nMemoryLine01: quit\r\n",
         " was not read whole (the line \"MemoryLine01: quit\" gives slot 1 a second time)", {"", "quit", ""}},
        {"a line longer than a slot", "MemoryLine02: " + std::string(97, 'm') + "\r\n",
         " was not read whole (MemoryLine02 holds 97 bytes, more than the 96 a remembered line keeps)",
         {"", "", std::string(96, 'm')}},
        {"a control byte", "MemoryLine00: a\x01" "b\r\n",
         " was not read whole (MemoryLine00 holds bytes the console does not keep (control bytes))", {"ab", "", ""}},
        {"a rich-text marker", "MemoryLine00: a\x7f" "b\r\n",
         " was not read whole (the line \"MemoryLine00: a?b\" holds the byte 0x7F, which the reading drops)",
         {"ab", "", ""}},
        {"a section", "MemoryLine00: version\r\n[Keys]\r\nMemoryLine01: quit\r\n",
         " was not read whole (the line \"[Keys]\" starts a section, whose keys are no remembered lines)",
         {"version", "", ""}},
        {"keys under headers that name NULL", "[NULL]\r\nMemoryLine00: version\r\n  [null] \r\nMemoryLine01: quit\r\n",
         "", {"version", "quit", ""}},
        {"text after a NULL header", "[NULL] mine\r\nMemoryLine00: version\r\n",
         " was not read whole (the line \"[NULL] mine\" holds text after its section header, which the reading "
         "skips)",
         {"version", "", ""}},
        {"a key on a NULL header's line", "[NULL]MemoryLine00: version\r\nMemoryLine01: quit\r\n",
         " was not read whole (the line \"[NULL]MemoryLine00: version\" is no remembered line", {"", "quit", ""}},
        {"a section named NULL and a blank", "MemoryLine00: version\r\n[NULL ]\r\nMemoryLine01: quit\r\n",
         " was not read whole (the line \"[NULL ]\" starts a section, whose keys are no remembered lines)",
         {"version", "", ""}},
        {"a NUL byte", std::string("MemoryLine00: version\r\nMemoryLine01: li\0st\r\nMemoryLine02: quit\r\n", 62),
         " was not read whole (a NUL byte at offset 39 ends the text)", {"version", "li", ""}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // Removes the copy the previous case may have left under ".unread", which would otherwise
        // fail the silent cases and could hide a missing copy in the others.
        std::filesystem::remove_all(mHome.Path());
        mHome.WriteFile("ConsoleMemory.txt", c.file);
        NConsole console;
        testing::internal::CaptureStderr();
        console.LoadMemory(path.c_str());
        const std::string said = testing::internal::GetCapturedStderr();
        for (int slot = 0; slot < 3; ++slot)
            EXPECT_EQ(console.GetHistory(slot), c.slots[slot]) << slot;
        EXPECT_EQ(TempFolder::ReadFile(path), c.file) << "read: left as it is";

        testing::internal::CaptureStderr();
        // The save has to succeed even after a partial read. The same console must do both steps,
        // since it is the load that finds out whether the file needs keeping.
        ASSERT_TRUE(console.SaveMemory(path.c_str()));
        const std::string saved = testing::internal::GetCapturedStderr();
        // Nothing to report means that both the load and the save stay silent and no copy is made.
        // The checks after this block are for files that were not read whole.
        if (c.said[0] == '\0')
        {
            EXPECT_EQ(said + saved, "");
            EXPECT_FALSE(std::filesystem::exists(path + ".unread"));
            continue;
        }
        // Searches for the text instead of comparing all of it, because several cases list just
        // the start of the message. The count of line feeds then makes sure that it is one line.
        EXPECT_NE(said.find(path + c.said), std::string::npos) << said;
        EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
        EXPECT_NE(saved.find("it is kept as " + path + ".unread;"), std::string::npos) << saved;
        EXPECT_EQ(TempFolder::ReadFile(path + ".unread"), c.file);
    }
}

TEST_F(NConsoleTest, UpAndDownWalkTheLoadedHistory)
{
    mHome.WriteFile("Memory.txt", "MemoryLine00: listconfig\r\nMemoryLine01: version\r\nMemoryLine02: videostats\r\n");
    mConsole.LoadMemory((mHome / "Memory.txt").c_str());
    std::vector<std::string> recalled;
    // Up starts at the newest line and goes back. After "listconfig" in slot 0 it wraps round,
    // passes over the empty slots 23 to 3 and arrives at "videostats" again. The cursor goes to
    // the end of the recalled line, which is 10 bytes long.
    for (int i = 0; i < 4; ++i)
    {
        Press(kKeyUp);
        recalled.emplace_back(mConsole.GetInput());
    }
    EXPECT_EQ(recalled, (std::vector<std::string>{"videostats", "version", "listconfig", "videostats"}));
    EXPECT_EQ(mConsole.GetCursor(), 10);

    // A console that has recalled nothing yet is needed, because Down from index -1 goes to slot
    // 0. `Update` handles the key here without any drawing.
    NConsole fresh;
    fresh.SetKeys(&mKeys);
    fresh.LoadMemory((mHome / "Memory.txt").c_str());
    mKeys.Snapshot({kKeyDown});
    fresh.Update();
    EXPECT_STREQ(fresh.GetInput(), "listconfig");
    EXPECT_EQ(fresh.GetHistoryIndex(), 0);
}

TEST_F(NConsoleTest, UpWithAnEmptyHistoryLeavesTheInputEmpty)
{
    // With no line to find, the search ends with the index at 0 and not at -1, and the input is
    // left alone.
    Press(kKeyUp);
    EXPECT_STREQ(mConsole.GetInput(), "");
    EXPECT_EQ(mConsole.GetHistoryIndex(), 0);
}

TEST_F(NConsoleTest, EditingKeysMoveTheCursorAndRemoveBytes)
{
    Type("abcd");
    // Left puts the cursor at 3, between "c" and "d", so Backspace removes "c". Home and Delete
    // then remove "a" without moving the cursor from 0, and End lets "!" go in at the end.
    Press(kKeyLeft);
    Press(kKeyBackspace);
    EXPECT_STREQ(mConsole.GetInput(), "abd");
    Press(kKeyHome);
    Press(kKeyDelete);
    EXPECT_STREQ(mConsole.GetInput(), "bd");
    EXPECT_EQ(mConsole.GetCursor(), 0);
    Press(kKeyEnd);
    Type("!");
    EXPECT_STREQ(mConsole.GetInput(), "bd!");
}

TEST_F(NConsoleTest, CompletionListsNameStartsFirstAndTabCycles)
{
    // Names that begin with the typed text come first, and "setres", which merely contains it,
    // comes last. The suffix "et" is what the leading candidate "reset" still lacks.
    Type("res");
    EXPECT_EQ(CandidateNames(mConsole),
              (std::vector<std::string>{"reset", "resetall", "resetmost", "resetrenderer", "setres"}));
    EXPECT_STREQ(mConsole.GetShownSuffix(), "et");
    EXPECT_STREQ(mConsole.GetShownPrefix(), "");

    std::vector<std::string> inputs;
    // Six presses over five candidates come back to the first. The list must stay as it was for
    // "res" while Tab rewrites the input: "reset" as typed text would not find "setres".
    for (int i = 0; i < 6; ++i)
    {
        Press(kKeyTab);
        inputs.emplace_back(mConsole.GetInput());
    }
    EXPECT_EQ(inputs, (std::vector<std::string>{"reset", "resetall", "resetmost", "resetrenderer", "setres", "reset"}));
    EXPECT_STREQ(mConsole.GetShownSuffix(), "");
}

TEST_F(NConsoleTest, TabInTheFrameOfTypingCompletesTheNewText)
{
    Type("cl"); // "cls" leads
    NAppEvent event;
    event.kind = NAppEvent::kTextInput;
    snprintf(event.text, sizeof(event.text), "e");
    // The "e" is still waiting when Tab is handled. It has to be put into the line and the
    // candidates renewed first, otherwise Tab would complete the old "cl" to "cls".
    mConsole.OnTextInput(event);
    Frame({kKeyTab}); // typed and Tab in one frame
    EXPECT_STREQ(mConsole.GetInput(), "clear");
}

TEST_F(NConsoleTest, TabKeepsTheTypedLetterCase)
{
    Type("RES");
    // Only the missing part is added, so "RES" keeps its capitals and "et" comes in the command's
    // own spelling.
    Press(kKeyTab);
    EXPECT_STREQ(mConsole.GetInput(), "RESet");
}

TEST_F(NConsoleTest, DeveloperCommandsCompleteOnlyInDevMode)
{
    // The developer command is placed after "resetrenderer" but still before "setres". Names that
    // start with the text stay ahead, and the list is not alphabetical.
    EngineSettings::kDevMode.Set(true);
    Type("res");
    EXPECT_EQ(CandidateNames(mConsole), (std::vector<std::string>{"reset", "resetall", "resetmost", "resetrenderer",
                                                                 "resetachievements", "setres"}));
}

TEST_F(NConsoleTest, ACompleteNameOffersItselfWithItsHelp)
{
    // The blank ends the command name, so "set" is matched as a whole and longer names such as
    // "setres" are no longer offered.
    Type("set ");
    ASSERT_EQ(CandidateNames(mConsole), (std::vector<std::string>{"set"}));
    EXPECT_STREQ(mConsole.GetCandidates()[0].mHelp.GetText(), "[section] variable value");
}

TEST_F(NConsoleTest, RecentlyUsedCommandsRankFirst)
{
    // The argument shows that use is recognised by the first word of a history line. The later
    // "resetmost" comes before "resetall", and the unused commands follow in their usual order.
    Enter("resetall Nothing");
    Enter("resetmost");
    Type("res");
    EXPECT_EQ(CandidateNames(mConsole),
              (std::vector<std::string>{"resetmost", "resetall", "reset", "resetrenderer", "setres"}));
}

TEST_F(NConsoleTest, CopyPutsTrimmedOutputLinesOnTheClipboard)
{
    mConsole.ClearOutput();
    mConsole.Print("  one  ");
    mConsole.Print("two");
    Type("not copied");
    // Copies the output and not the input line. Each printed line is trimmed and ends in a
    // carriage return and line feed, and the empty slots above them add nothing.
    Press(kKeyC, {kKeyLeftCtrl});
    EXPECT_STREQ(mPlatform.mClipboard.GetText(), "one\r\ntwo\r\n");
}

TEST_F(NConsoleTest, PasteInsertsTheFirstNonBlankLineUpToTheLimit)
{
    // The two blank lines are skipped and the leading blanks of the third are trimmed. With "x"
    // already in the line, 95 of the 120 bytes fit.
    mPlatform.mClipboard = NString(("\n   \n  " + std::string(120, 'p') + "\nsecond").c_str());
    Type("x");
    Press(kKeyV, {kKeyRightCtrl});
    EXPECT_EQ(std::string(mConsole.GetInput()), "x" + std::string(95, 'p'));

    mPlatform.mClipboard = NString(" \n\t\n");
    // Makes room for one byte, so a paste that wrongly inserted something from the blank clipboard
    // would show in the length.
    Press(kKeyBackspace);
    Press(kKeyV, {kKeyLeftCtrl});
    EXPECT_EQ(mConsole.GetLength(), 95);
}

TEST_F(NConsoleTest, CursorBlinksFromTheLastEdit)
{
    // The clock is set before typing because the blink counts from the edit. The cursor shows at
    // the moment of the edit and is blank 300000 later.
    gTimer.UpdateAt(2000000);
    Type("a");
    EXPECT_STREQ(mConsole.GetCursorGlyph(), "_");
    gTimer.UpdateAt(2300000);
    EXPECT_STREQ(mConsole.GetCursorGlyph(), " ");
}

TEST_F(NConsoleTest, HeldKeysRepeatAfterTheDelayThenAtTheRate)
{
    mKeys.Snapshot({kKeyLeft});
    EXPECT_TRUE(mConsole.KeyRepeat(kKeyLeft));
    EXPECT_FLOAT_EQ(mKeys.mRepeat.mTimer, 0.25f);
    // A second snapshot with the same key makes it held and no longer newly pressed. From here the
    // timer decides: at 0.1 left there is no repeat, at 0 there is one and the shorter wait of
    // 0.05 starts.
    mKeys.Snapshot({kKeyLeft});
    mKeys.mRepeat.mTimer = 0.1f;
    EXPECT_FALSE(mConsole.KeyRepeat(kKeyLeft));
    mKeys.mRepeat.mTimer = 0.0f;
    EXPECT_TRUE(mConsole.KeyRepeat(kKeyLeft));
    EXPECT_FLOAT_EQ(mKeys.mRepeat.mTimer, 0.05f);
    EXPECT_FALSE(mConsole.KeyRepeat(kKeyRight));
}

TEST_F(NConsoleTest, DrawLaysOutOutputPromptCursorAndCandidates)
{
    mConsole.ClearOutput();
    mConsole.Print("first");
    mConsole.Print("second");
    Type("res");
    Press(kKeyLeft);
    // Typing and moving the cursor have run frames of their own, so their drawing is thrown away.
    // The empty snapshot then releases Left, so that `Draw` does not move the cursor once more.
    mView.mDrawn.clear();
    mKeys.Snapshot({});
    mConsole.Draw();

    // Two output lines: the prompt row is line 3 (y 30), the backdrop 5 lines high.
    EXPECT_FLOAT_EQ(mView.mTransform.m[5], -50.0f);
    EXPECT_FLOAT_EQ(mView.mTransform.m[10], 0.0f);
    ASSERT_GE(mView.mDrawn.size(), 6u);
    EXPECT_EQ(mView.mDrawn[0].text, "first\nsecond\n");
    EXPECT_FLOAT_EQ(mView.mDrawn[0].y, 10.0f);
    EXPECT_EQ(mView.mDrawn[1].text, "> ");
    EXPECT_FLOAT_EQ(mView.mDrawn[1].y, 30.0f);
    EXPECT_EQ(mView.mDrawn[3].text, "res");
    EXPECT_FLOAT_EQ(mView.mDrawn[3].x, 10.0f + 12.0f);
    // The cursor sits after "> re": 4 bytes of 6 units.
    EXPECT_FLOAT_EQ(mView.mDrawn[4].x, 10.0f + 24.0f);
    EXPECT_EQ(mView.mDrawn[5].text, "et");
    EXPECT_EQ(mView.mDrawn[5].rgba[0], 128);
    EXPECT_FLOAT_EQ(mView.mDrawn[5].x, 10.0f + 12.0f + 18.0f);
    // Candidates: name, then its help after "name ".
    ASSERT_EQ(mView.mDrawn.size(), 6u + 2u * 5u);
    EXPECT_EQ(mView.mDrawn[6].text, "reset");
    EXPECT_TRUE(mView.mDrawn[6].shadowed);
    EXPECT_FLOAT_EQ(mView.mDrawn[6].y, 60.0f);
    EXPECT_EQ(mView.mDrawn[15].text, "width x height");
    EXPECT_FLOAT_EQ(mView.mDrawn[15].x, 10.0f + 42.0f);
    EXPECT_FLOAT_EQ(mView.mDrawn[15].y, 100.0f);
}

TEST_F(NConsoleTest, WithoutAFontKeysStillWorkAndNothingIsDrawn)
{
    mView.mHasFont = false;
    Type("ab");
    // `Draw` also handles the keys, so it must not return early for want of a font before that is
    // done. Backspace still turns "ab" into "a".
    mKeys.Snapshot({kKeyBackspace});
    mConsole.Draw();
    EXPECT_STREQ(mConsole.GetInput(), "a");
    EXPECT_TRUE(mView.mDrawn.empty());
}

TEST_F(NConsoleTest, InitWritesTheBannerIntoTheLastFourLines)
{
    mConsole.ClearOutput();
    // Printed into slot 23, where the banner goes. Slot 19 is empty afterwards, so `Init` writes
    // over the last four slots in place; had it scrolled, "kept" would now be in 19.
    mConsole.Print("kept");
    mConsole.Init();
    EXPECT_STREQ(mConsole.GetLine(19), "");
    EXPECT_EQ(std::string(mConsole.GetLine(20)), std::string("VELK Base Game 1.00.0000"));
    // A result of 0 from `rfind` with position 0 means that the line starts with this text. What
    // follows it is left open.
    EXPECT_EQ(std::string(mConsole.GetLine(21)).rfind("TOSK Game Engine ", 0), 0u);
    EXPECT_EQ(std::string(mConsole.GetLine(22)),
              std::string(mApp->GetLegalNotice()) + " " + mApp->GetAuthorName());
    EXPECT_STREQ(mConsole.GetLine(23), " ");
}
} // namespace
