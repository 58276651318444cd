#pragma once
// A console wired to a test application: key states the test sets frame by
// frame, a clipboard, a view that records what was queued, and the engine's
// command table registered.

#include "app/ConsoleCommands.h"
#include "app/KeyCodes.h"
#include "app/NConsole.h"
#include "app/NConsoleCommands.h"
#include "core/NMatrix.h"
#include "tests/app/AppTestSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>
#include <vector>

class ClipboardPlatform : public FakePlatform
{
public:
    NString GetClipboardText() override { return mClipboard; }
    void SetClipboardText(const NString& text) override { mClipboard = text; }
    NString mClipboard;
};

class TestKeys : public NConsoleKeys
{
public:
    bool IsDown(int key) const override { return mDown.count(key) > 0; }
    bool IsPressed(int key) const override { return mDown.count(key) > 0 && mWasDown.count(key) == 0; }
    NKeyRepeatState& GetRepeatState() override { return mRepeat; }
    // What the keys typed, as a build without text-input events has them:
    // handed over once.
    int TypeFromKeys(char* out, int limit) override
    {
        const int count = static_cast<int>(mTyped.size()) < limit ? static_cast<int>(mTyped.size()) : limit;
        memcpy(out, mTyped.data(), static_cast<size_t>(count));
        mTyped.clear();
        return count;
    }

    bool IsConsoleKey(int key) const override { return mConsoleKeys.count(key) > 0; }

    // The next snapshot: the given keys down, the current ones become the previous.
    void Snapshot(std::set<int> down)
    {
        mWasDown = mDown;
        mDown = std::move(down);
    }

    std::set<int> mDown;
    std::set<int> mWasDown;
    NKeyRepeatState mRepeat;
    std::string mTyped; // Return types NConsole::kLineEnd
    std::set<int> mConsoleKeys{kKeyGrave, kKeyEscape};
};

struct DrawnText
{
    std::string text;
    float x;
    float y;
    uint8_t rgba[4];
    bool shadowed;
};

class RecordingView : public NConsoleView
{
public:
    bool HasFont() const override { return mHasFont; }
    float GetLineHeight() const override { return 10.0f; }
    // Every byte is 6 units wide; each line feed adds a line.
    void MeasureText(const char* text, float& width, float& height) const override
    {
        float lineWidth = 0.0f;
        width = 0.0f;
        height = 10.0f;
        for (const char* c = text; *c; ++c)
        {
            if (*c == '\n')
            {
                height += 10.0f;
                lineWidth = 0.0f;
                continue;
            }
            lineWidth += 6.0f;
            width = lineWidth > width ? lineWidth : width;
        }
    }
    void DrawText(const char* text, float x, float y, const uint8_t rgba[4]) override
    {
        mDrawn.push_back({text, x, y, {rgba[0], rgba[1], rgba[2], rgba[3]}, false});
    }
    void DrawTextShadowed(const char* text, float x, float y, const uint8_t rgba[4], float, float,
                          const uint8_t*) override
    {
        mDrawn.push_back({text, x, y, {rgba[0], rgba[1], rgba[2], rgba[3]}, true});
    }
    void SetBackdropVisible(bool visible) override { mBackdropVisible = visible; }
    void SetBackdropTransform(const NMatrix& transform) override { mTransform = transform; }

    bool mHasFont = true;
    bool mBackdropVisible = false;
    NMatrix mTransform;
    std::vector<DrawnText> mDrawn;
};

class ConsoleTest : public AppTest
{
protected:
    ConsoleTest()
    {
        mApp = MakeGame();
        mApp->SetPlatform(&mPlatform);
        mApp->RegisterSettings();
        mCommands.SetApplication(mApp);
        mConsole.SetApplication(mApp);
        mConsole.SetCommands(&mCommands);
        mConsole.SetKeys(&mKeys);
        mConsole.SetView(&mView);
        mCommands.RegisterConsoleCommands();
        // Opened as the player opens it; the opening frame passes with no text.
        mConsole.Toggle();
        Frame({});
        Frame({});
    }

    // Types text as one text event (typed by key, 0: by no key), then runs
    // the next frame's key handling.
    void Type(const char* text, int key = 0)
    {
        TypeEvent(text, key);
        Frame({});
    }

    // Hands the console one text event typed by key, as the frame loop does.
    void TypeEvent(const char* text, int key)
    {
        NAppEvent event;
        event.kind = NAppEvent::kTextInput;
        snprintf(event.text, sizeof(event.text), "%s", text);
        event.key = key;
        mConsole.OnTextInput(event);
    }

    // One frame of key handling with the given keys down.
    void Frame(std::set<int> down)
    {
        mKeys.Snapshot(std::move(down));
        mConsole.Update();
    }

    // A key pressed for one frame, then released.
    void Press(int key, std::set<int> held = {})
    {
        held.insert(key);
        Frame(held);
        Frame({});
    }

    // Types line, then Return.
    void Enter(const char* line)
    {
        Type(line);
        Type("\r");
    }

    // What the console shows, oldest first, empty lines left out.
    std::vector<std::string> Lines() const
    {
        std::vector<std::string> lines;
        for (int i = 0; i < NConsole::kLineCount; ++i)
        {
            if (mConsole.GetLine(i)[0])
                lines.emplace_back(mConsole.GetLine(i));
        }
        return lines;
    }

    std::string LastLine() const { return mConsole.GetLine(NConsole::kLineCount - 1); }

    // Runs a line as the console does and returns the lines it printed.
    std::vector<std::string> Run(const char* line)
    {
        mConsole.ClearOutput();
        mCommands.ExecuteConsoleLine(line);
        std::vector<std::string> lines = Lines();
        if (!lines.empty())
            lines.erase(lines.begin()); // the echo
        return lines;
    }

    TestGame* mApp = nullptr;
    ClipboardPlatform mPlatform;
    TestKeys mKeys;
    RecordingView mView;
    NConsole mConsole;
    NConsoleCommands mCommands{nullptr, mConsole};
};
