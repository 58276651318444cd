#pragma once
// What the menu tests run on: a font whose glyphs are all 10 units wide at
// scale 1 and whose size is 28 (so menu texts are scaled by 2), recording what
// it is asked to draw; an application object that records the game-state
// calls the menus make; the engine's controls, whose values the test sets
// directly; the "Menus" string file; and a fresh menu manager. Every message a
// menu of the test receives is written down by TracingMenu.

#include "app/EngineSettings.h"
#include "audio/NAudioMgr.h"
#include "app/NBaseGame.h"
#include "core/NTaskList.h"
#include "data/NConfigVar.h"
#include "data/NStreamMgr.h"
#include "input/EngineControls.h"
#include "input/NControlMgr.h"
#include "input/NInputHandler.h"
#include "tests/app/AppTestSupport.h"
#include "tests/input/InputTestSupport.h"
#include "tests/support/TempFolder.h"
#include "ui/MenuServices.h"
#include "ui/NLocMgr.h"
#include "ui/NMenu.h"
#include "ui/NMenuFont.h"
#include "ui/NMenuItem.h"
#include "ui/NMenuMgr.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

class FakeMenuFont : public NMenuFont
{
public:
    static constexpr float kSize = 28.0f;
    static constexpr float kGlyphWidth = 10.0f;

    struct Drawn
    {
        std::string text;
        float x = 0.0f;
        float y = 0.0f;
        NColor32 color;
        bool shadowed = false;
    };

    float GetSize() const override { return kSize; }
    // One glyph per character (a record counts its glyphs), line by line.
    void MeasureText(const NString& text, float scaleX, float scaleY, float& width, float& height) override
    {
        const std::string whole(text.GetText(), static_cast<size_t>(text.GetByteLength()));
        if (whole.find('\n') == std::string::npos)
        {
            width = kGlyphWidth * scaleX * static_cast<float>(text.CountChars(-1));
            height = kSize * scaleY;
            return;
        }
        width = 0.0f;
        height = 0.0f;
        for (size_t at = 0;; at = whole.find('\n', at) + 1)
        {
            const size_t end = whole.find('\n', at);
            const NString line(whole.substr(at, end == std::string::npos ? std::string::npos : end - at).c_str());
            width = std::max(width, kGlyphWidth * scaleX * static_cast<float>(line.CountChars(-1)));
            height += kSize * scaleY;
            if (end == std::string::npos)
                break;
        }
    }
    // Greedy, by whole words of plain text.
    NString WrapText(const NString& text, float scale, float width) override
    {
        std::string wrapped = text.GetText();
        float line = 0.0f;
        size_t word = 0;
        for (size_t at = 0; at <= wrapped.size(); ++at)
        {
            if (at < wrapped.size() && wrapped[at] != ' ' && wrapped[at] != '\n')
                continue;
            const float wordWidth = kGlyphWidth * scale * static_cast<float>(at - word);
            const float blank = line > 0.0f ? kGlyphWidth * scale : 0.0f;
            if (line > 0.0f && line + blank + wordWidth > width)
            {
                wrapped[word - 1] = '\n';
                line = wordWidth;
            }
            else
                line += blank + wordWidth;
            if (at < wrapped.size() && wrapped[at] == '\n')
                line = 0.0f;
            word = at + 1;
        }
        return NString(wrapped.c_str());
    }
    void DrawText(const NString& text, float x, float y, float, float, NColor32 top, NColor32, bool) override
    {
        mDrawn.push_back(Drawn{text.GetText(), x, y, top, false});
    }
    void DrawTextShadowed(const NString& text, float x, float y, float, float, NColor32 top, NColor32, bool, float,
                          float, NColor32) override
    {
        mDrawn.push_back(Drawn{text.GetText(), x, y, top, true});
    }

    // The first drawn string equal to text, or null.
    const Drawn* Find(const std::string& text) const
    {
        for (const Drawn& drawn : mDrawn)
        {
            if (drawn.text == text)
                return &drawn;
        }
        return nullptr;
    }

    std::vector<Drawn> mDrawn;
};

// The application as the menus see it: game-state calls are counted, not done.
class MenuGame : public NBaseGame
{
public:
    MenuGame()
    {
        NConfigVarMgr& vars = NConfigVarMgr::GetInstance();
        vars.SetDeferCallbacks(true);
        registerConfigVars();
        vars.SetDeferCallbacks(false);
    }

    void Quit(const char*) override { ++mQuits; }
    bool StartNewGame() override
    {
        ++mNewGames;
        return mNewGameStarts;
    }
    void LeaveGame(bool deferred) override { mLeaves.push_back(deferred); }
    void EnterTitleScreen(int) override { ++mTitleScreens; }
    NString GetPauseMenuExtraText() const override { return mExtraText; }
    bool OpenInShell(const char* target) override
    {
        return mOpenInShell ? mOpenInShell(target) : NBaseGame::OpenInShell(target);
    }
    ~MenuGame() override { mWindow = nullptr; }
    // The layout of a window of that size (1024 x 768: menu units are pixels).
    void SetLayout(int32_t width, int32_t height) { mLayout = NVideoLayout::Compute(width, height); }
    // The test's window: the mouse is read through it, it is never deleted.
    void UseWindow(NWindow* window) { mWindow = window; }

    int mQuits = 0;
    int mNewGames = 0;
    bool mNewGameStarts = true;
    std::vector<bool> mLeaves;
    int mTitleScreens = 0;
    NString mExtraText;
    std::function<bool(const char*)> mOpenInShell;
};

// The test's window system with a clipboard.
class ClipboardPlatform : public FakePlatform
{
public:
    NString GetClipboardText() override { return mClipboard; }
    void SetClipboardText(const NString& text) override { mClipboard = text; }

    NString mClipboard;
};

// A menu that writes down the kinds of the messages it receives.
class TracingMenu : public NMenu
{
public:
    TracingMenu(std::string name, std::vector<std::string>* trace) : mName(std::move(name)), mTrace(trace) {}
    ~TracingMenu() override
    {
        if (mTrace)
            mTrace->push_back(mName + " deleted");
    }

    void HandleInput(int32_t message, const NMenuPointerEvent* pointer) override
    {
        if (mTrace && message != kMenuFrame && message != kMenuInputBegin && message != kMenuInputEnd)
            mTrace->push_back(mName + " " + std::to_string(message));
        if (mOnMessage)
            mOnMessage(message);
        NMenu::HandleInput(message, pointer);
    }
    bool FadesBackdropIn() const override { return mFadesBackdrop; }
    bool FadesBackdropOut() const override { return mFadesBackdrop; }

    std::string mName;
    std::vector<std::string>* mTrace;
    void (*mOnMessage)(int32_t message) = nullptr;
    bool mFadesBackdrop = false;
};

class MenuTest : public ::testing::Test
{
protected:
    static constexpr float kFrame = 1.0f / 60.0f;

    void SetUp() override
    {
        sFont = &mFont;
        sSounds = 0;
        mFolder.BecomeDataHome();
        NStreamMgr::GetInstance()->AddDirectorySource((mFolder / "data").c_str());
        mFolder.WriteFile("data/Menus.txt", kMenusText);
        NLocMgr::GetInstance()->AddStringFile("Menus.txt");
        NLocMgr::GetInstance()->SetDefaultPath(false);
        mGame = new MenuGame();
        mGame->SetLayout(1024, 768);
        mWindow.mWidth = 1024;
        mWindow.mHeight = 768;
        mGame->SetPlatform(&mPlatform);
        mGame->UseWindow(&mWindow);
        NInputHandler::SetDevices(&mDevices);
        CreateEngineControls();
        NMenuEnvironment environment;
        environment.menuFont = [] { return static_cast<NMenuFont*>(sFont); };
        environment.playSound = [](NHashedString, NHashedString) { ++sSounds; };
        InstallMenus(mGame->GetServices(), nullptr, environment);
    }

    void TearDown() override
    {
        // Ending a cinematic may open the title menu: tasks go first.
        NTaskList::GetInstance()->Clear();
        NMenuMgr::DestroyInstance();
        NMenuMgr::SetEnvironment(NMenuEnvironment());
        NAudioMgr::DestroyInstance();
        NControlMgr::DestroyInstance();
        NInputHandler::DestroyInstance();
        NInputHandler::SetDevices(nullptr);
        NLocMgr::DestroyInstance();
        NStreamMgr::DestroyInstance();
        NCoreApp::DestroyInstance(false);
        NConfigVarMgr::DestroyInstance();
        sFont = nullptr;
    }

    static NMenuMgr& Menus() { return *NMenuMgr::GetInstance(); }

    // One frame of the menu manager at the next engine time.
    void Frame(float seconds = kFrame)
    {
        mTime += seconds;
        Menus().Update(mTime);
    }
    // Frames until the fades are over (half a second).
    void Settle()
    {
        for (int i = 0; i < 40; ++i)
            Frame();
    }

    // The control is pressed this frame (and released in the previous one).
    static void SetControl(const char* control, float value, float previous, const char* group = "Menus")
    {
        NControl* entry =
            NControlMgr::GetInstance()->GetControl(NHashedString::FromText(group), NHashedString::FromText(control));
        ASSERT_NE(entry, nullptr) << control;
        entry->mValue = value;
        entry->mPreviousValue = previous;
    }
    // The control goes down, the manager's input runs, and it comes up again.
    void Press(const char* control)
    {
        SetControl(control, 1.0f, 0.0f);
        Menus().ProcessInput();
        SetControl(control, 0.0f, 0.0f);
    }
    // Press, then enough frames for the fades to end.
    void PressAndSettle(const char* control)
    {
        Press(control);
        Settle();
    }

    static int SelectedIndex() { return Menus().GetTopMenu() ? Menus().GetTopMenu()->mSelected : -2; }
    static std::string SelectedText()
    {
        const NMenuItem* item = Menus().GetTopMenu() ? Menus().GetTopMenu()->GetSelectedItem() : nullptr;
        return item ? item->mText.GetText() : std::string();
    }

    static constexpr const char* kMenusText = "[TitleMenu]\n"
                                              "NewGame = New Game\n"
                                              "Options = Options\n"
                                              "Exit = Exit\n"
                                              "ConfirmExit = Leave the game?\n"
                                              "[ConfirmationMenu]\n"
                                              "Yes = Yes\n"
                                              "No = No\n"
                                              "Cancel = Cancel\n"
                                              "[OptionsMenu]\n"
                                              "Video = Video\n"
                                              "Audio = Audio\n"
                                              "Controls = Controls\n"
                                              "Back = Back\n"
                                              "[PauseMenu]\n"
                                              "Resume = Resume\n"
                                              "Options = Options\n"
                                              "Title = Title\n"
                                              "ConfirmReset = Back to the title?\n"
                                              "[TextEntryMenu]\n"
                                              "Accept = Accept\n"
                                              "Cancel = Cancel\n"
                                              "[AudioMenu]\n"
                                              "VolumeSFX = Sounds\n"
                                              "VolumeSFXDesc = How loud\\nthe sounds are\n";

    static inline FakeMenuFont* sFont = nullptr;
    static inline int sSounds = 0;

    TempFolder mFolder;
    FakeMenuFont mFont;
    FakeInputDevices mDevices;
    ClipboardPlatform mPlatform;
    FakeWindow mWindow;
    MenuGame* mGame = nullptr;
    float mTime = 0.0f;
};
