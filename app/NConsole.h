#pragma once
// The developer console: a drop-down text console over the game. It keeps the
// last 24 output lines, an input line of at most 96 bytes with a cursor, the
// completion candidates of the command name being typed (with grey inline
// completion and Tab cycling), and the last 24 typed lines, which survive
// between runs in "ConsoleMemory.txt". A typed line runs through the command
// registry (NConsoleCommands) where the typed text holds a line end: Return
// types one, in the order the keys were pressed. While open it has the
// keyboard; closing gives the keys back, and none pressed for it acts after.
//
// The console reaches the rest of the engine through narrow seams: the
// application object (pause requests, the text-listener stack, the clipboard
// and the banner texts), NConsoleKeys (key states of the input handler) and
// NConsoleView (the console font and the backdrop). Each may be missing: the
// console then skips what needs it.
//
// Ownership: one console per application, living as long as it; it owns only
// its candidate array and its queue of lines printed from other threads.
//
// Threads: everything runs on the thread that made the console (the main
// thread), except Print, which other threads may call: their lines wait in a
// locked queue until the main thread next prints, draws or drains.

#include "app/NKeyRepeatState.h"
#include "app/NTextInputListener.h"
#include "core/NArray.h"
#include "core/NHashedString.h"
#include "core/NString.h"
#include "platform/PlatformMutex.h"

#include <cstdint>
#include <thread>

class NBaseGame;
class NConsoleCommands;
class NMatrix;

// One completion candidate: a command whose name holds the typed word.
struct NConsoleCompletion
{
    NHashedString mName;       // the command's name
    NHashedString mHelp;       // its argument help text
    int32_t mMatchOffset = 0;  // byte position of the typed word in the name
};

// Key states of the input handler, by its key codes (SDL scancodes).
class NConsoleKeys
{
public:
    virtual ~NConsoleKeys() = default;
    virtual bool IsDown(int key) const = 0;
    // Down in the current snapshot and up in the previous one.
    virtual bool IsPressed(int key) const = 0;
    virtual NKeyRepeatState& GetRepeatState() = 0;
    // Where the window system delivers no typed text: the characters the
    // keys typed this frame, up to limit, a Return as a line end ('\r')
    // where it was pressed (NInputHandler::TypeFromKeys). Elsewhere none:
    // the text, line ends included, arrives as text-input events.
    virtual int TypeFromKeys(char* /*out*/, int /*limit*/) { return 0; }
    // The console closed: no key pressed for it acts after it, and a key held
    // across acts again only when pressed again (NInputHandler::DropKeys).
    virtual void GiveBack() {}
};

// The console font and the backdrop behind the console.
class NConsoleView
{
public:
    virtual ~NConsoleView() = default;
    // Without a font nothing is queued.
    virtual bool HasFont() const = 0;
    // The font's height plus its external leading.
    virtual float GetLineHeight() const = 0;
    virtual void MeasureText(const char* text, float& width, float& height) const = 0;
    // Queues text at scale 1, unwrapped; colours are red, green, blue, alpha.
    virtual void DrawText(const char* text, float x, float y, const uint8_t rgba[4]) = 0;
    virtual void DrawTextShadowed(const char* text, float x, float y, const uint8_t rgba[4], float shadowX,
                                  float shadowY, const uint8_t shadowRgba[4]) = 0;
    virtual void SetBackdropVisible(bool visible) = 0;
    virtual void SetBackdropTransform(const NMatrix& transform) = 0;
};

class NConsole : public NTextInputListener
{
public:
    static constexpr int kLineCount = 24;
    static constexpr int kLineBytes = 256;  // per output line, without the zero
    static constexpr int kHistoryCount = 24;
    static constexpr int kInputBytes = 96;  // input line and history slots
    static constexpr int kScratchBytes = 6427;
    // What Return types: typed text runs the line where it holds one, so keys
    // typed after a Return within one frame start the next line.
    static constexpr char kLineEnd = '\r';

    NConsole();
    ~NConsole() override;
    NConsole(const NConsole&) = delete;
    NConsole& operator=(const NConsole&) = delete;

    // The seams; any may be null.
    void SetApplication(NBaseGame* app) { mApp = app; }
    void SetCommands(NConsoleCommands* commands) { mCommands = commands; }
    void SetKeys(NConsoleKeys* keys) { mKeys = keys; }
    void SetView(NConsoleView* view) { mView = view; }

    // Writes the four banner lines into lines 20 to 23.
    void Init();
    // The memory file: a missing file or key leaves the slots as they are. A
    // file with lines the console does not take whole is said and kept aside
    // before the next save writes over it (core/UserFile.h).
    void LoadMemory(const char* path);
    // Written through a temporary file renamed over the old one; false when
    // it cannot be written (the old file stays).
    bool SaveMemory(const char* path) const;

    void Toggle();
    void Open();
    bool IsOpen() const { return mOpen; }
    // Per frame while open: key handling, then layout and text queueing.
    void Draw();
    void Update();

    // Adds text as output lines, split at line feeds. Any thread.
    void Print(const char* text);
    // Prints the lines other threads queued. Main thread.
    void DrainPending();
    // Empties every output line.
    void ClearOutput();

    void OnTextInput(const NAppEvent& event) override;
    void CopyToClipboard();
    void PasteFromClipboard();
    bool KeyRepeat(int key);

    // Negative when a goes first.
    static int CompareCompletions(const NConsoleCompletion& a, const NConsoleCompletion& b, const NConsole& console);
    static void SortCompletions(NConsoleCompletion* items, uint32_t count, const NConsole& console);

    // ---- State, as drawn ----
    const char* GetLine(int index) const { return mLines[index]; }
    const char* GetHistory(int slot) const { return mHistory[slot]; }
    const char* GetHistoryFirstWord(int slot) const { return mHistoryFirstWords[slot]; }
    const char* GetInput() const { return mInput; }
    int32_t GetCursor() const { return mCursor; }
    int32_t GetLength() const { return mLength; }
    int32_t GetHistoryIndex() const { return mHistoryIndex; }
    const NArray<NConsoleCompletion>& GetCandidates() const { return mCandidates; }
    const char* GetShownPrefix() const { return mShownPrefix; }
    const char* GetShownSuffix() const { return mShownSuffix; }
    // "_" or " ": the cursor as it blinks now.
    const char* GetCursorGlyph() const;

private:
    // Inserts one byte at the cursor while the line has room.
    bool InsertByte(char byte);
    // One typed byte: a line end runs the line, any other byte is inserted;
    // whether the line changed.
    bool TypeByte(char byte);
    // Return: the line is remembered, run and emptied; nothing on an empty line.
    bool EnterLine();
    void RememberInput();
    void RecallHistory(int step);
    void TabStep();
    void RebuildCandidates();
    void PrintOnOwnerThread(const char* text);
    void Blink();
    static float Now();

    // Console state, in the order the engine keeps it.
    bool mSkipNextText = true;   // drops the text of the key press that opened the console
    bool mSkipArmed = false;     // the opening frame's keys acted: its text is in
    bool mOpen = false;
    char mLines[kLineCount][kLineBytes + 1] = {};           // 0 = oldest, 23 = newest
    char mHistory[kHistoryCount][kInputBytes + 1] = {};     // 23 receives the newest line
    char mInput[kLineBytes + 1] = {};                       // at most kInputBytes are used
    int32_t mCursor = 0;                                     // 0..mLength
    int32_t mLength = 0;                                     // 0..kInputBytes
    NArray<NConsoleCompletion> mCandidates;                  // display order; fixed, minimum 8
    char mTabBase[kInputBytes + 1] = {};
    char mShownSuffix[kInputBytes + 1] = {};
    char mTabSuffix[kInputBytes + 1] = {};
    char mShownPrefix[kInputBytes + 1] = {};
    char mTabPrefix[kInputBytes + 1] = {};
    int32_t mCycleIndex = 0;
    char mHistoryFirstWords[kHistoryCount][kInputBytes + 1] = {};
    float mBlinkOrigin = 0.0f;   // seconds of gTimer at the last edit, cursor move or opening
    int32_t mHistoryIndex = -1;  // slot last recalled, -1 when not browsing
    bool mChanged = false;       // typed text changed the input since the last key handling
    bool mListening = false;     // pushed onto the application's text-listener stack

    NBaseGame* mApp = nullptr;
    NConsoleCommands* mCommands = nullptr;
    NConsoleKeys* mKeys = nullptr;
    NConsoleView* mView = nullptr;

    char mOutputText[kScratchBytes] = {}; // drawing scratch: the output lines
    char mCursorText[kScratchBytes] = {}; // drawing scratch: text up to the cursor

    std::thread::id mOwnerThread; // the thread that prints directly
    NMutex mPendingLock;
    NArray<NString> mPending;    // lines printed by other threads, oldest first
};
