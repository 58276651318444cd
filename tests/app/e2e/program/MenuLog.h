#pragma once
// What the test builds of the programs log of the menus and keys, once a
// frame, so that an end-to-end test driving the real keyboard can wait for
// each key to act (the keys before the application's update, which may start
// the input handler anew, the menus after it):
//   "Menu test: top is TitleMenu" (..., "none") when the top menu changes;
//   "Menu test: TitleMenu takes input" once its fade-in is over (keys before
//   that go to the fade, which ignores them);
//   "Menu test: TitleMenu selects 2" when its selected item changes;
//   "Menu test: item <text>" for each item of the settings screens whenever
//   their texts change;
//   "Menu test: pressed Return" for each key that went down since the
//   previous frame, by SDL's names, and "Menu test: keys up" when the last
//   key down is up (a key shown down in two frames in a row is one press, so
//   a test taps a key again only after this);
//   "Menu test: console opened" and "... closed";
//   "Menu test: focus lost" when no window of the program's has the
//   keyboard focus any more, and "Menu test: focus gained" when one has it
//   again, as SDL last heard from the window system.

#include "core/NLog.h"
#include "game/DemoIdleMenu.h"
#include "game/GameEndMenu.h"
#include "input/NInputHandler.h"
#include "ui/BindingsMenu.h"
#include "ui/ConfirmationMenu.h"
#include "ui/ControlGroupsMenu.h"
#include "ui/ControlsMenu.h"
#include "ui/NMenuItem.h"
#include "ui/NMenuMgr.h"
#include "ui/OptionsMenu.h"
#include "ui/PauseMenu.h"
#include "ui/TitleMenu.h"
#include "ui/VideoMenu.h"

#include <SDL.h>

#include <string>

inline const char* MenuNameOf(const NMenu* menu)
{
    if (!menu)
        return "none";
    if (dynamic_cast<const TitleMenu*>(menu))
        return "TitleMenu";
    if (dynamic_cast<const OptionsMenu*>(menu))
        return "OptionsMenu";
    if (dynamic_cast<const ConfirmationMenu*>(menu))
        return "ConfirmationMenu";
    if (dynamic_cast<const PauseMenu*>(menu))
        return "PauseMenu";
    if (dynamic_cast<const GameEndMenu*>(menu))
        return "GameEndMenu";
    if (dynamic_cast<const DemoIdleMenu*>(menu))
        return "DemoIdleMenu";
    if (dynamic_cast<const VideoMenu*>(menu))
        return "VideoMenu";
    if (dynamic_cast<const ControlsMenu*>(menu))
        return "ControlsMenu";
    if (dynamic_cast<const ControlGroupsMenu*>(menu))
        return "ControlGroupsMenu";
    if (dynamic_cast<const BindingsMenu*>(menu))
        return "BindingsMenu";
    return "another menu";
}

class MenuLog
{
public:
    // The frame's keys, before the application's update.
    void Keys()
    {
        const NInputHandler* input = NInputHandler::GetInstance();
        bool anyDown = false;
        for (int scancode = 1; scancode < 256; ++scancode)
        {
            const int32_t code = input->KeyCodeOf(scancode);
            if (code <= 0)
                continue;
            anyDown = anyDown || input->IsKeyDown(code);
            if (input->IsKeyPressed(code))
                WriteLogLine((std::string("Menu test: pressed ") +
                              SDL_GetScancodeName(static_cast<SDL_Scancode>(scancode)))
                                 .c_str());
        }
        if (mAnyKeyDown && !anyDown)
            WriteLogLine("Menu test: keys up");
        mAnyKeyDown = anyDown;
        const bool focused = SDL_GetKeyboardFocus() != nullptr;
        if (focused != mFocused)
            WriteLogLine(focused ? "Menu test: focus gained" : "Menu test: focus lost");
        mFocused = focused;
    }

    // The frame's menus and console, after the application's update;
    // consoleOpen: whether the console is open now.
    void Menus(bool consoleOpen)
    {
        LogMenus();
        if (consoleOpen != mConsoleOpen)
            WriteLogLine(consoleOpen ? "Menu test: console opened" : "Menu test: console closed");
        mConsoleOpen = consoleOpen;
    }

private:
    static bool ListsItems(const NMenu* menu)
    {
        return dynamic_cast<const VideoMenu*>(menu) || dynamic_cast<const ControlGroupsMenu*>(menu);
    }

    void LogMenus()
    {
        const NMenuMgr* manager = NMenuMgr::GetExisting();
        const NMenu* top = manager ? manager->GetTopMenu() : nullptr;
        if (top != mTop || !mSeen)
        {
            mSeen = true;
            mTop = top;
            mTakesInput = false;
            mSelected = -1;
            mItems.clear();
            WriteLogLine((std::string("Menu test: top is ") + MenuNameOf(top)).c_str());
        }
        if (!top)
            return;
        if (ListsItems(top))
        {
            std::string items;
            for (const NMenuItem* item : top->mItems)
                items += std::string("Menu test: item ") + item->mText.GetText() + "\n";
            if (items != mItems)
            {
                mItems = items;
                for (size_t at = 0, end = items.find('\n'); end != std::string::npos;
                     at = end + 1, end = items.find('\n', at))
                    WriteLogLine(items.substr(at, end - at).c_str());
            }
        }
        if (!mTakesInput && manager->GetFadeState() == NMenuMgr::kNoFade)
        {
            mTakesInput = true;
            WriteLogLine((std::string("Menu test: ") + MenuNameOf(top) + " takes input").c_str());
        }
        if (top->mSelected != mSelected)
        {
            mSelected = top->mSelected;
            WriteLogLine(
                (std::string("Menu test: ") + MenuNameOf(top) + " selects " + std::to_string(mSelected)).c_str());
        }
    }

    const NMenu* mTop = nullptr;
    bool mSeen = false;
    bool mTakesInput = false;
    int32_t mSelected = -1;
    std::string mItems; // the item lines last logged, each ending in a line feed
    bool mConsoleOpen = false;
    bool mAnyKeyDown = false;
    bool mFocused = false;
};
