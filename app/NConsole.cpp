/*
 * Turns typed bytes into command lines and keeps input, output and history in fixed,
 * zero-terminated buffers. Typed text comes from OnTextInput between frames or from the keys in
 * Update, and both routes end in TypeByte, which inserts a byte or runs the line. Draw calls
 * Update first, so the layout already shows this frame's edits. A text change leads to
 * RebuildCandidates, which restarts the completion state that TabStep then steps through. Print
 * scrolls text in directly on the owner thread and queues it under a lock on other threads; Print
 * and Update empty that queue before they go on.
 */
#include "app/NConsole.h"

#include "app/ConsoleMemoryText.h"
#include "app/KeyCodes.h"
#include "app/NBaseGame.h"
#include "app/NConsoleCommands.h"
#include "app/NConsoleWords.h"
#include "app/PastedText.h"
#include "core/MathUtil.h"
#include "core/NIndexedNames.h"
#include "core/NMatrix.h"
#include "core/NTimer.h"
#include "core/UserFile.h"
#include "data/NIniFile.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

namespace
{
// True for bytes of the form 10xxxxxx, which follow the lead byte of a UTF-8 sequence.
bool IsUtf8Continuation(char byte)
{
    return (static_cast<unsigned char>(byte) & 0xC0) == 0x80;
}

// Bytes that never enter the console: control bytes, and 0x7F, which the font
// would read as the start of an inline record. A tab shows as a blank.
bool KeepByte(char& byte)
{
    // The value is taken as unsigned because char may be signed: bytes from 0x80 up would
    // otherwise compare as negative and UTF-8 text would be dropped. The argument is changed in
    // place, so callers must store the byte after this call, not before.
    const unsigned char value = static_cast<unsigned char>(byte);
    if (byte == '\t')
        byte = ' ';
    return byte == ' ' || (value >= 0x20 && value != 0x7F);
}

// Copies at most capacity - 1 kept bytes of length bytes from source into
// target and ends it with a zero; a cut never splits a UTF-8 sequence.
void CopyCleanText(char* target, size_t capacity, const char* source, size_t length)
{
    size_t used = 0;
    for (size_t i = 0; i < length && source[i] != '\0'; ++i)
    {
        char byte = source[i];
        if (!KeepByte(byte))
            continue;
        // One place stays reserved for the zero. Only a continuation byte that finds no room means
        // a sequence is being split; any other byte starts a new character, so what is already
        // stored is whole.
        if (used + 1 >= capacity)
        {
            // Steps back over the stored continuation bytes of the split sequence. With capacity 4
            // and the bytes 'a', 'b', C3, A9, the A9 finds used at 3: this loop does nothing, the
            // next test drops C3, and "ab" remains.
            while (used > 0 && IsUtf8Continuation(byte) && IsUtf8Continuation(target[used - 1]))
                --used;
            // The sequence the cut would split loses its lead byte too.
            if (IsUtf8Continuation(byte) && used > 0 &&
                (static_cast<unsigned char>(target[used - 1]) & 0xC0) == 0xC0)
                --used;
            break;
        }
        target[used++] = byte;
    }
    target[used] = '\0';
}

// A bounded copy of text that the console itself made clean.
void CopyText(char* target, size_t capacity, const char* source, size_t length)
{
    // Capacity must be at least 1, since capacity - 1 would wrap around at zero. Source and target
    // must not overlap because of the memcpy.
    const size_t count = length < capacity - 1 ? length : capacity - 1;
    memcpy(target, source, count);
    target[count] = '\0';
}

// Takes the capacity from the array type, so it fits only where the whole array may be filled.
// mInput is larger than the input limit, which is why TabStep passes its capacity by hand.
template <size_t N>
void CopyText(char (&target)[N], const char* source)
{
    CopyText(target, N, source, strlen(source));
}

const char* NameText(NHashedString name)
{
    // A name without text becomes an empty string, so callers can pass the result straight to
    // strlen and strcmp.
    const char* text = name.GetText();
    return text ? text : "";
}

// Appends text to a zero-terminated scratch buffer, cut to its room.
void Append(char* buffer, size_t capacity, const char* text)
{
    const size_t used = strlen(buffer);
    // Without room for one more byte before the zero the buffer stays as it is; otherwise snprintf
    // cuts the text and still ends it.
    if (used + 1 >= capacity)
        return;
    snprintf(buffer + used, capacity - used, "%s", text);
}

constexpr uint8_t kWhite[4] = {255, 255, 255, 255};
constexpr uint8_t kGrey[4] = {128, 128, 128, 255};
constexpr uint8_t kLightGrey[4] = {192, 192, 192, 255};
constexpr uint8_t kBlack[4] = {0, 0, 0, 255};
} // namespace

// The constructing thread becomes the owner: Print compares against it to choose between writing
// mLines directly and queueing.
NConsole::NConsole() : mOwnerThread(std::this_thread::get_id())
{
    mCandidates.SetMinCapacity(8);
    mCandidates.SetFixed(true);
}

NConsole::~NConsole()
{
    // The application's listener stack holds a pointer to this console, so it has to come off
    // before the object goes.
    if (mApp && mListening)
        mApp->RemoveTextInputListener(this);
}

float NConsole::Now()
{
    return static_cast<float>(gTimer.GetElapsed());
}

void NConsole::Blink()
{
    mBlinkOrigin = Now();
}

void NConsole::Init()
{
    char line[kLineBytes * 2];
    const char* title = mApp ? mApp->GetTitle() : "";
    const char* version = mApp ? mApp->GetVersionString() : "";
    const char* engine = mApp ? mApp->GetEngineName() : "";
    // Held by value so that the text GetText returns stays alive until it is formatted below.
    const NString engineVersion = mApp ? mApp->GetEngineVersionString() : NString();
    const char* legalNotice = mApp ? mApp->GetLegalNotice() : "";
    const char* author = mApp ? mApp->GetAuthorName() : "";

    snprintf(line, sizeof(line), "%s %s", title, version);
    CopyCleanText(mLines[20], sizeof(mLines[20]), line, strlen(line));
    snprintf(line, sizeof(line), "%s %s", engine, engineVersion.GetText());
    CopyCleanText(mLines[21], sizeof(mLines[21]), line, strlen(line));
    snprintf(line, sizeof(line), "%s %s", legalNotice, author);
    CopyCleanText(mLines[22], sizeof(mLines[22]), line, strlen(line));
    // A single blank, not an empty line: Draw skips empty lines but gives this one a row, which
    // sets the banner apart from the prompt.
    CopyText(mLines[23], " ");
}

void NConsole::LoadMemory(const char* path)
{
    if (!path || !path[0])
        return;
    // Far above the 24 lines the console writes (under 3 KB).
    constexpr size_t kMaxMemoryBytes = 64 * 1024;
    std::vector<uint8_t> bytes;
    if (ReadUserFile(path, kMaxMemoryBytes, bytes) != NUserFileRead::kRead)
        return;
    std::vector<NConsoleMemoryLine> lines;
    std::string problem;
    ReadConsoleMemoryLines(bytes, lines, problem);
    for (const NConsoleMemoryLine& line : lines)
    {
        char* slot = mHistory[line.slot];
        CopyCleanText(slot, sizeof(mHistory[line.slot]), line.text.data(), line.text.size());
        // A difference after the copy means that something was cut or changed, a tab turned into a
        // blank included. Only the first problem is kept, and one reported by the reader comes
        // before those found here.
        if (!problem.empty() || line.text == slot)
            continue;
        char key[24];
        snprintf(key, sizeof(key), "MemoryLine%02d", static_cast<int>(line.slot));
        problem = key + (line.text.size() > static_cast<size_t>(kInputBytes)
                             ? " holds " + std::to_string(line.text.size()) + " bytes, more than the " +
                                   std::to_string(kInputBytes) + " a remembered line keeps"
                             : std::string(" holds bytes the console does not keep (control bytes)"));
    }
    // A file the console cannot take whole is kept before the history is
    // written over it.
    if (problem.empty())
        return;
    // The history loaded so far stays in use either way; the choice depends only on whether the
    // file gave at least one line.
    if (lines.empty())
        KeepUnusedUserFile(path, ("it holds no remembered console line: " + problem).c_str());
    else
        KeepUnreadUserFile(path, problem.c_str());
}

bool NConsole::SaveMemory(const char* path) const
{
    if (!path || !path[0])
        return false;
    NIniFile memory;
    NIniFile::KeyMap& lines = memory.GetSection(gNullNameId);
    int written = 0;
    for (int slot = 0; slot < kHistoryCount; ++slot)
    {
        if (mHistory[slot][0] == '\0')
            continue;
        // Numbers count the written lines, not the slots, so gaps close up while the order stays.
        // With only slots 22 and 23 filled, the keys are MemoryLine00 and MemoryLine01.
        lines.Set(IndexedName<"MemoryLine%02d">(written++), NString(mHistory[slot]));
    }
    return memory.Save(path);
}

void NConsole::Toggle()
{
    mOpen = !mOpen;
    if (mOpen)
    {
        Open();
        if (mView)
            mView->SetBackdropVisible(true);
    }
    else
    {
        // Tested through mListening rather than mOpen, because Open is public and can push the
        // listener without a Toggle.
        if (mApp && mListening)
            mApp->RemoveTextInputListener(this);
        mListening = false;
        if (mView)
            mView->SetBackdropVisible(false);
        if (mKeys)
            mKeys->GiveBack();
    }
    if (mApp)
        mApp->RequestPause(mOpen);
}

void NConsole::Open()
{
    // A line left unfinished at closing is still there on reopening, and so is its place in the
    // history; only an empty line starts browsing afresh.
    if (mLength == 0)
        mHistoryIndex = -1;
    Blink();
    // mListening keeps a second Open from pushing the same listener twice, which the single
    // removal on closing would not undo.
    if (mApp && !mListening)
    {
        mApp->PushTextInputListener(this);
        mListening = true;
    }
}

bool NConsole::KeyRepeat(int key)
{
    if (!mKeys)
        return false;
    return mKeys->GetRepeatState().Fire(key, mKeys->IsDown(key), mKeys->IsPressed(key));
}

bool NConsole::InsertByte(char byte)
{
    // The limit is kInputBytes although mInput is larger, because history slots and completion
    // texts hold no more than that.
    if (mLength >= kInputBytes || !KeepByte(byte))
        return false;
    // Opens a gap of one byte at the cursor. Inserting 'b' into "acd" at cursor 1 moves "cd" to
    // index 2 and gives "abcd" with the cursor at 2. The old zero is overwritten or left behind,
    // so it is written anew below.
    memmove(mInput + mCursor + 1, mInput + mCursor, static_cast<size_t>(mLength - mCursor));
    mInput[mCursor] = byte;
    ++mCursor;
    ++mLength;
    mInput[mLength] = '\0';
    return true;
}

void NConsole::OnTextInput(const NAppEvent& event)
{
    // Known by its key rather than by its turn: a key's text may come frames
    // after the press that opened or closed the console, behind other text.
    if (event.key != 0 && mKeys && mKeys->IsConsoleKey(event.key))
        return;
    // The bound covers a text that fills its array without a zero. TypeByte stands left of the ||
    // so that it runs for each byte even when mChanged is already true. The flag waits for the
    // next Update, which rebuilds the candidates.
    for (size_t i = 0; i < sizeof(event.text) && event.text[i] != '\0'; ++i)
        mChanged = TypeByte(event.text[i]) || mChanged;
}

bool NConsole::TypeByte(char byte)
{
    if (byte == kLineEnd)
        return EnterLine();
    if (!InsertByte(byte))
        return false;
    Blink();
    return true;
}

bool NConsole::EnterLine()
{
    if (mLength < 1)
        return false;
    // The line enters the history before it runs, so a command that reads or saves the history
    // already finds it there.
    RememberInput();
    // The command works on a copy, so the text it was given holds still whatever it does to the
    // console. The input is emptied only after it returns, which also discards input set by the
    // command itself.
    char line[kInputBytes + 1];
    CopyText(line, mInput);
    if (mCommands)
        mCommands->ExecuteConsoleLine(line);
    mInput[0] = '\0';
    mCursor = 0;
    mLength = 0;
    mHistoryIndex = -1;
    Blink();
    return true;
}

void NConsole::Print(const char* text)
{
    if (!text)
        text = "";
    if (std::this_thread::get_id() != mOwnerThread)
    {
        // The copy is needed because the caller's text may be gone by the time the owner thread
        // prints it. It is made before the lock is taken, to hold the lock briefly.
        NString copy = NString::FromOutsideText(text, static_cast<int>(strlen(text)));
        NMutexLock lock(mPendingLock);
        mPending.Add(copy);
        return;
    }
    // Lines already waiting from other threads go first, so they stay ahead of text printed after
    // them.
    DrainPending();
    PrintOnOwnerThread(text);
}

void NConsole::DrainPending()
{
    // The queue is moved out under the lock and printed after its release, so other threads do not
    // wait for the printing. This relies on the move leaving mPending empty; otherwise lines would
    // print twice.
    NArray<NString> pending;
    {
        NMutexLock lock(mPendingLock);
        if (mPending.GetCount() == 0)
            return;
        pending = std::move(mPending);
    }
    for (const NString& text : pending)
        PrintOnOwnerThread(text.GetText());
}

void NConsole::PrintOnOwnerThread(const char* text)
{
    const char* piece = text;
    while (true)
    {
        const char* end = strchr(piece, '\n');
        const size_t length = end ? static_cast<size_t>(end - piece) : strlen(piece);
        // Each piece scrolls the buffer by one line and the oldest falls out. "a\nb" takes two
        // lines, while "a\n" takes one for "a" and an empty one, which Draw does not show. Empty
        // text scrolls in one empty line.
        memmove(mLines[0], mLines[1], sizeof(mLines[0]) * (kLineCount - 1));
        CopyCleanText(mLines[kLineCount - 1], sizeof(mLines[0]), piece, length);
        if (!end)
            break;
        piece = end + 1;
    }
}

void NConsole::ClearOutput()
{
    for (auto& line : mLines)
        line[0] = '\0';
}

void NConsole::CopyToClipboard()
{
    NString text;
    for (const auto& line : mLines)
    {
        // Lines that take no row on screen are left out of the copy as well. If nothing is left,
        // the clipboard is still set, to an empty text.
        if (line[0] == '\0')
            continue;
        text += NString(line).Trim();
        text += "\r\n";
    }
    if (mApp && mApp->GetPlatform())
        mApp->GetPlatform()->SetClipboardText(text);
}

void NConsole::PasteFromClipboard()
{
    if (!mApp || !mApp->GetPlatform())
        return;
    const NString line = FirstPastedLine(mApp->GetPlatform()->GetClipboardText());
    if (line.IsEmpty())
        return;
    // Uses InsertByte rather than TypeByte, so pasted text can never run a command; that takes a
    // typed line end. Bytes beyond the room left in the input line are dropped.
    for (int i = 0; i < line.GetByteLength(); ++i)
        InsertByte(line.GetText()[i]);
    Blink();
}

void NConsole::RememberInput()
{
    int firstEmpty = -1;
    int equal = -1;
    // Looks for an earlier copy of the line and notes the first empty slot on the way. The search
    // ends at the first match, since a match decides the slot to drop.
    for (int slot = 0; slot < kHistoryCount && equal < 0; ++slot)
    {
        if (mHistory[slot][0] == '\0')
        {
            if (firstEmpty < 0)
                firstEmpty = slot;
            continue;
        }
        if (ConsoleWordEquals(mHistory[slot], mInput))
            equal = slot;
    }
    // Drops the equal line, else the first empty slot, else the oldest line. If slot 5 equals the
    // input, slots 6 to 23 move down to 5 to 22 and the input goes into 23, so the line becomes
    // the newest without appearing twice.
    const int dropped = equal >= 0 ? equal : (firstEmpty >= 0 ? firstEmpty : 0);
    for (int slot = dropped; slot < kHistoryCount - 1; ++slot)
        memcpy(mHistory[slot], mHistory[slot + 1], sizeof(mHistory[slot]));
    CopyText(mHistory[kHistoryCount - 1], mInput);
}

void NConsole::RecallHistory(int step)
{
    // When not browsing, start is the slot visited last, so a full round passes each slot once.
    // Going up from -1 gives -2, which wraps to 23, the newest line, and start is 0; going down
    // begins at slot 0 and start is 23.
    const int start = mHistoryIndex == -1 ? (step < 0 ? 0 : kHistoryCount - 1) : mHistoryIndex;
    // Skips empty slots and stops at start after a full round. With an empty history that ends on
    // an empty slot, so the input becomes empty.
    do
    {
        mHistoryIndex += step;
        if (mHistoryIndex < 0)
            mHistoryIndex = kHistoryCount - 1;
        else if (mHistoryIndex >= kHistoryCount)
            mHistoryIndex = 0;
    } while (mHistory[mHistoryIndex][0] == '\0' && mHistoryIndex != start);
    CopyText(mInput, mHistory[mHistoryIndex]);
    mLength = static_cast<int32_t>(strlen(mInput));
    mCursor = mLength;
    Blink();
}

void NConsole::Update()
{
    // Comes before the test for keys, so queued lines appear even in a console without them.
    DrainPending();

    // The flag is taken and cleared at once, so text events count for exactly one Update.
    bool changed = mChanged;
    mChanged = false;
    if (!mKeys)
    {
        if (changed)
            RebuildCandidates();
        return;
    }

    // Without text-input events the keys type, in the order pressed: a
    // Return among them ends the line there.
    char typed[kLineBytes];
    const int count = mKeys->TypeFromKeys(typed, kLineBytes);
    for (int i = 0; i < count; ++i)
        changed = TypeByte(typed[i]) || changed;

    // KeyRepeat is asked first here and below, so the repeat state sees the key even when the
    // cursor leaves nothing to do.
    if (KeyRepeat(kKeyBackspace) && mCursor >= 1)
    {
        memmove(mInput + mCursor - 1, mInput + mCursor, static_cast<size_t>(mLength - mCursor));
        --mLength;
        --mCursor;
        mInput[mLength] = '\0';
        Blink();
        changed = true;
    }
    if (KeyRepeat(kKeyDelete) && mCursor < mLength)
    {
        // The count includes the closing zero. In "abcd" with the cursor at 1, three bytes move
        // down, 'c', 'd' and the zero, which gives "acd".
        memmove(mInput + mCursor, mInput + mCursor + 1, static_cast<size_t>(mLength - mCursor));
        --mLength;
        mInput[mLength] = '\0';
        Blink();
        changed = true;
    }
    if (KeyRepeat(kKeyUp))
    {
        RecallHistory(-1);
        changed = true;
    }
    if (KeyRepeat(kKeyDown))
    {
        RecallHistory(+1);
        changed = true;
    }
    if (KeyRepeat(kKeyLeft))
    {
        if (mCursor > 0)
            --mCursor;
        Blink();
    }
    if (KeyRepeat(kKeyRight))
    {
        if (mCursor < mLength)
            ++mCursor;
        Blink();
    }
    if (mKeys->IsPressed(kKeyHome))
    {
        mCursor = 0;
        Blink();
    }
    if (mKeys->IsPressed(kKeyEnd))
    {
        mCursor = mLength;
        Blink();
    }
    const bool ctrl = mKeys->IsDown(kKeyLeftCtrl) || mKeys->IsDown(kKeyRightCtrl);
    // Copies the output lines, not the input line.
    if (ctrl && mKeys->IsPressed(kKeyC))
        CopyToClipboard();
    if (ctrl && KeyRepeat(kKeyV))
    {
        PasteFromClipboard();
        changed = true;
    }
    if (KeyRepeat(kKeyTab))
    {
        // Text typed since the last frame is completed too, not the stale word.
        if (changed)
            RebuildCandidates();
        // Has to return before the rebuild below: that would empty mTabBase and reset mCycleIndex,
        // so repeated Tabs could not move on to the next candidate.
        TabStep();
        return;
    }
    if (changed)
        RebuildCandidates();
}

void NConsole::TabStep()
{
    // The first Tab after an edit keeps the input as the base, and later Tabs build on it instead
    // of on the completed text. With "lo" typed and candidates "load" and "reload", the first Tab
    // gives "load" and prepares "re" and "ad"; the second gives "reload" and prepares "load"
    // again.
    if (mTabBase[0] == '\0')
        CopyText(mTabBase, mInput);
    char composed[kInputBytes * 3 + 1];
    snprintf(composed, sizeof(composed), "%s%s%s", mTabPrefix, mTabBase, mTabSuffix);
    // Three full texts fit into composed, but the input may hold only kInputBytes, so the capacity
    // is given here instead of the size of mInput.
    CopyText(mInput, kInputBytes + 1, composed, strlen(composed));
    mLength = static_cast<int32_t>(strlen(mInput));
    mCursor = mLength;
    Blink();
    // The grey parts have become real input, so they must no longer be drawn beside it. The Tab
    // parts are cleared too, so a candidate that does not fit leaves the bare base for the next
    // Tab.
    mShownSuffix[0] = '\0';
    mTabSuffix[0] = '\0';
    mShownPrefix[0] = '\0';
    mTabPrefix[0] = '\0';

    // Also guards the remainder below against a division by zero.
    const uint32_t count = mCandidates.GetCount();
    if (count == 0)
        return;
    mCycleIndex = static_cast<int32_t>((static_cast<uint32_t>(mCycleIndex) + 1) % count);
    const NConsoleCompletion& candidate = mCandidates[static_cast<uint32_t>(mCycleIndex)];
    const char* name = NameText(candidate.mName);
    const int32_t n = static_cast<int32_t>(strlen(name));
    const int32_t m = candidate.mMatchOffset;
    const int32_t b = static_cast<int32_t>(strlen(mTabBase));
    // The base is the whole input, so it can be longer than what the name holds from the match on.
    // The difference would then be negative and turn into a huge size in the cast.
    if (n - m - b >= 0)
    {
        CopyText(mTabSuffix, sizeof(mTabSuffix), name + m + b, static_cast<size_t>(n - m - b));
        CopyText(mTabPrefix, sizeof(mTabPrefix), name, static_cast<size_t>(m));
    }
}

void NConsole::RebuildCandidates()
{
    // An empty base tells TabStep to take the input afresh. Index 0 stands for the best candidate,
    // the one shown in grey and taken by the first Tab.
    mTabBase[0] = '\0';
    mCycleIndex = 0;
    int32_t wordLength = 0;
    if (mCommands)
        wordLength = mCommands->FindConsoleCompletions(mInput, mCandidates);
    else
        mCandidates.SetCount(0);
    mShownSuffix[0] = '\0';
    mTabSuffix[0] = '\0';
    mShownPrefix[0] = '\0';
    mTabPrefix[0] = '\0';

    // The first words of the history must be current before the sort, because CompareCompletions
    // ranks by them. They are refreshed even when there are no candidates.
    NConsoleWords words;
    for (int slot = 0; slot < kHistoryCount; ++slot)
    {
        SplitConsoleWords(words, mHistory[slot]);
        CopyText(mHistoryFirstWords[slot], words.Get(0));
    }

    if (mCandidates.GetCount() == 0)
        return;
    SortCompletions(mCandidates.GetItems(), mCandidates.GetCount(), *this);
    const NConsoleCompletion& best = mCandidates[0];
    const char* name = NameText(best.mName);
    const int32_t n = static_cast<int32_t>(strlen(name));
    const int32_t m = best.mMatchOffset;
    // Splits the best name around the typed word. For "lo" in "reload", n is 6, m is 2 and
    // wordLength is 2, so the prefix is "re" and the suffix "ad". The Tab parts get the same text,
    // so the first Tab fills in what is shown.
    if (n - m - wordLength >= 0)
    {
        CopyText(mShownSuffix, sizeof(mShownSuffix), name + m + wordLength, static_cast<size_t>(n - m - wordLength));
        CopyText(mTabSuffix, mShownSuffix);
        CopyText(mShownPrefix, sizeof(mShownPrefix), name, static_cast<size_t>(m));
        CopyText(mTabPrefix, mShownPrefix);
    }
}

int NConsole::CompareCompletions(const NConsoleCompletion& a, const NConsoleCompletion& b, const NConsole& console)
{
    // Ranks in four steps: names that start with the typed word, then the more recently used, then
    // the shorter, then byte order. The result is 0 only for names with the same text.
    const bool aStarts = a.mMatchOffset == 0;
    const bool bStarts = b.mMatchOffset == 0;
    if (aStarts != bStarts)
        return aStarts ? -1 : 1;

    const char* aName = NameText(a.mName);
    const char* bName = NameText(b.mName);
    int aSlot = -1;
    int bSlot = -1;
    // Runs from the newest slot down and keeps the first hit for each name, so a higher slot means
    // later use. If "load" was last used in slot 20 and "loop" in slot 22, "loop" goes first. A
    // name not in the history keeps -1 and loses to one that is.
    for (int slot = kHistoryCount - 1; slot >= 0 && (aSlot < 0 || bSlot < 0); --slot)
    {
        const char* word = console.mHistoryFirstWords[slot];
        if (word[0] == '\0')
            continue;
        if (aSlot < 0 && ConsoleWordEquals(word, aName))
            aSlot = slot;
        if (bSlot < 0 && ConsoleWordEquals(word, bName))
            bSlot = slot;
    }
    if (aSlot != bSlot)
        return aSlot > bSlot ? -1 : 1;

    const size_t aLength = strlen(aName);
    const size_t bLength = strlen(bName);
    if (aLength != bLength)
        return aLength < bLength ? -1 : 1;
    return strcmp(aName, bName) < 0 ? -1 : (strcmp(aName, bName) > 0 ? 1 : 0);
}

void NConsole::SortCompletions(NConsoleCompletion* items, uint32_t count, const NConsole& console)
{
    // The sort hands its context on as a plain void pointer, hence the const_cast; the callback
    // turns it back to const and only reads the console.
    QuickSort<NConsoleCompletion>(
        items, count,
        [](const NConsoleCompletion* a, const NConsoleCompletion* b, void* user) {
            return CompareCompletions(*a, *b, *static_cast<const NConsole*>(user));
        },
        const_cast<NConsole*>(&console));
}

const char* NConsole::GetCursorGlyph() const
{
    // The added quarter turn starts the sine at its peak, so the underscore shows right after
    // Blink and stays visible while typing goes on. At 8 radians a second a full blink lasts about
    // 0.79 seconds.
    return TableSin(8.0f * (Now() - mBlinkOrigin) + 1.5707964f) > 0.0f ? "_" : " ";
}

void NConsole::Draw()
{
    Update();

    mOutputText[0] = '\0';
    mCursorText[0] = '\0';
    int visibleLines = 0;
    for (const auto& line : mLines)
    {
        if (line[0] == '\0')
            continue;
        Append(mOutputText, sizeof(mOutputText), line);
        Append(mOutputText, sizeof(mOutputText), "\n");
        // One line feed per visible line gives this text as many rows as the output, so its
        // measured height places the input row and its width the cursor.
        Append(mCursorText, sizeof(mCursorText), "\n");
        ++visibleLines;
    }
    const size_t promptStart = strlen(mCursorText);
    // With two visible lines, grey prefix "re", input "lo" and the cursor at 1, the text is two
    // line feeds and "> relo". The cut at 2 + 2 + 2 + 1 = 7 leaves "> rel" on the last row.
    snprintf(mCursorText + promptStart, sizeof(mCursorText) - promptStart, "> %s%s", mShownPrefix, mInput);
    // The cursor text ends at the cursor: prompt, grey prefix, typed bytes.
    const size_t cut = promptStart + 2 + strlen(mShownPrefix) + static_cast<size_t>(mCursor);
    if (cut < sizeof(mCursorText))
        mCursorText[cut] = '\0';

    // Keys and text are handled before this point, so a console without a view or font still takes
    // input and runs commands.
    if (!mView || !mView->HasFont())
        return;
    const float lineHeight = mView->GetLineHeight();
    // Three rows more than the output has. With 4 visible lines of height 20 this is 140, and the
    // first candidate below is drawn at (4 + 4) * 20 = 160.
    const float height = static_cast<float>(visibleLines + 3) * lineHeight;
    NMatrix transform;
    transform.m[0] = 1.0f;
    transform.m[5] = -height;
    transform.m[10] = 0.0f;
    transform.m[15] = 1.0f;
    mView->SetBackdropTransform(transform);

    float cursorWidth = 0.0f;
    float cursorHeight = 0.0f;
    float promptWidth = 0.0f;
    float inputWidth = 0.0f;
    float prefixWidth = 0.0f;
    float unused = 0.0f;
    mView->MeasureText(mCursorText, cursorWidth, cursorHeight);
    mView->MeasureText("> ", promptWidth, unused);
    mView->MeasureText(mInput, inputWidth, unused);
    mView->MeasureText(mShownPrefix, prefixWidth, unused);

    // The input row is laid out from left to right as prompt, grey prefix, typed text and grey
    // suffix, each starting at the summed widths before it. The left margin is one line height.
    const float left = lineHeight;
    mView->DrawText(mOutputText, left, lineHeight, kWhite);
    mView->DrawText("> ", left, cursorHeight, kWhite);
    mView->DrawText(mShownPrefix, left + promptWidth, cursorHeight, kGrey);
    mView->DrawText(mInput, left + promptWidth + prefixWidth, cursorHeight, kWhite);
    mView->DrawText(GetCursorGlyph(), left + cursorWidth, cursorHeight, kWhite);
    mView->DrawText(mShownSuffix, left + promptWidth + prefixWidth + inputWidth, cursorHeight, kGrey);

    for (uint32_t i = 0; i < mCandidates.GetCount(); ++i)
    {
        const NConsoleCompletion& candidate = mCandidates[i];
        const float y = static_cast<float>(visibleLines + 4 + static_cast<int>(i)) * lineHeight;
        const char* name = NameText(candidate.mName);
        mView->DrawTextShadowed(name, left, y, kLightGrey, 1.0f, 1.0f, kBlack);
        // The name is measured with a blank after it, so the help text starts one blank behind the
        // name.
        char named[kLineBytes + 2];
        snprintf(named, sizeof(named), "%s ", name);
        float nameWidth = 0.0f;
        mView->MeasureText(named, nameWidth, unused);
        mView->DrawTextShadowed(NameText(candidate.mHelp), left + nameWidth, y, kGrey, 1.0f, 1.0f, kBlack);
    }
}
