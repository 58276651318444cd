#pragma once
// Walks every menu the running game can open, as a player pressing every
// entry would, and logs each screen's layout in menu space, so a test can
// check every text against its panel and the screen without a list of menus.
//
// The walk starts from roots: each menu the application's factory makes, kind
// after kind until it makes none (NBaseGame::CreateMenu), the game's own
// menus that its flow opens, and the console's text entry ("uitest"). On each
// screen it selects every entry in turn and sends what the player's keys
// would: Accept, Right on a spinner, and Cancel; a slider is only selected.
// A screen that an answer pushes is a new screen; so is the same screen
// showing other texts (a binding group chosen, a spinner turned) unless a
// change of texts led there already. A question's answers are not given
// (they quit, leave the game or apply settings). Screens are told apart by
// their class and texts, and each is logged once, numbered from 0:
//   "Scene test: walk <n> menu <class>"
//   "Scene test: walk <n> item <index> <left> <top> <width> <height>" for
//       each item that shows (the box the menu font measured);
//   "Scene test: walk <n> panel <left> <top> <width> <height>" for each
//       shown underlay, as drawn;
//   "Scene test: walk done <screens> in <frames> frames" at the end.
// The application saves each screen's back buffer (TakeShot). Between two
// steps the walk waits for the menus to settle (no fade, nothing queued);
// the menus it meets fade in and out at once, so a step takes a frame or two.
// It goes back up by closing the screens it pushed, or opens the root again
// and repeats the steps when an answer did something else.

#include "app/NBaseGame.h"
#include "app/NConsoleSystem.h"
#include "core/NLog.h"
#include "game/DemoIdleMenu.h"
#include "game/GameEndMenu.h"
#include "render/NRenderable.h"
#include "ui/ConfirmationMenu.h"
#include "ui/NMenu.h"
#include "ui/NMenuItem.h"
#include "ui/NMenuMgr.h"
#include "ui/NMenuQuad.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cxxabi.h>
#include <deque>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <typeinfo>
#include <vector>

class MenuWalk
{
public:
    // shots: the prefix of the screens' back buffers ("<shots>_<n>.bmp").
    MenuWalk(NBaseGame& app, std::string shots) : mApp(app), mShots(std::move(shots))
    {
        for (int kind = 0;; ++kind)
        {
            NMenu* probe = app.CreateMenu(static_cast<NBaseGame::MenuKind>(kind));
            if (!probe)
                break;
            delete probe;
            mRoots.push_back([this, kind] { return Open(mApp.CreateMenu(static_cast<NBaseGame::MenuKind>(kind))); });
        }
        mRoots.push_back([] { return Open(new GameEndMenu(true)); });
        mRoots.push_back([] { return Open(new GameEndMenu(false)); });
        mRoots.push_back([] { return Open(new DemoIdleMenu(-1.0f)); });
        mRoots.push_back([] {
            NConsoleSystem* console = NConsoleSystem::GetInstalled();
            if (console)
                console->GetCommands().ExecuteConsoleLine("uitest");
            return console != nullptr;
        });
        for (size_t root = mRoots.size(); root-- > 0;)
            mToVisit.push_back(Node{root, {}, false});
    }

    // One frame's step, in the application's update; false once the walk is over.
    bool Update()
    {
        if (mDone)
            return false;
        ++mFrames;
        NMenuMgr* menus = NMenuMgr::GetInstance();
        if (menus->GetFadeState() != NMenuMgr::kNoFade || menus->GetRequests().GetCount() > 0)
        {
            if (++mWaited > kSettleLimit)
            {
                WriteLogLine("Scene test: walk stuck: the menus never settle");
                mDone = true;
            }
            return !mDone;
        }
        mWaited = 0;
        Observe();
        if (mRoutedFromLive && !mLive && !mSteps.empty())
            Route(*mTarget); // going back up did not show what it should: from the root
        if (!mSteps.empty())
            TakeStep();
        else if (mTarget)
        {
            TakeIn(*mTarget);
            mTarget.reset();
        }
        else if (!mToVisit.empty())
        {
            mTarget = mToVisit.back();
            mToVisit.pop_back();
            Route(*mTarget);
        }
        else
        {
            char line[80];
            snprintf(line, sizeof(line), "Scene test: walk done %d in %d frames", mScreens, mFrames);
            WriteLogLine(line);
            menus->CloseAll(NMenuMgr::kBack);
            mDone = true;
        }
        return !mDone;
    }

    // The file the frame now drawn is to be saved to, once; empty for none.
    std::string TakeShot()
    {
        std::string shot;
        shot.swap(mShot);
        return shot;
    }

private:
    struct Action
    {
        int32_t mItem;    // selected first; -1 for none
        int32_t mMessage; // then sent to the top menu, unless kNoMessage

        bool operator==(const Action& other) const { return mItem == other.mItem && mMessage == other.mMessage; }
    };

    struct Node
    {
        size_t mRoot;
        std::vector<Action> mPath;
        bool mTextsChanged; // the last step changed the texts of a screen, pushing none
    };

    // A step towards a node: open its root afresh, close the top screen, or
    // take an action of its path.
    struct Step
    {
        enum Kind
        {
            kOpenRoot,
            kClose,
            kAct
        } mKind;
        Action mAction;
    };

    // The screen shown and how the walk got there.
    struct Live
    {
        size_t mRoot = 0;
        std::vector<Action> mPath;
        std::vector<bool> mPushed;          // for each action: it pushed a screen
        std::vector<std::string> mScreens;  // the signature after the root, then after each action
    };

    static constexpr int kSettleLimit = 400; // frames
    static constexpr int32_t kNoMessage = 0;  // an action that only selects

    static int32_t Depth() { return static_cast<int32_t>(NMenuMgr::GetInstance()->GetMenus().GetCount()); }

    static std::string ClassOf(const NMenu& menu)
    {
        int status = 0;
        char* name = abi::__cxa_demangle(typeid(menu).name(), nullptr, nullptr, &status);
        std::string text = status == 0 && name ? name : typeid(menu).name();
        std::free(name);
        return text;
    }

    // The top screen: its class and every item's text.
    static std::string Signature()
    {
        const NMenu* top = NMenuMgr::GetInstance()->GetTopMenu();
        if (!top)
            return "none";
        std::string signature = ClassOf(*top);
        for (const NMenuItem* item : top->mItems)
        {
            signature += '\n';
            if (item) // texts may hold records with zero bytes
                signature.append(item->mText.GetText(), static_cast<size_t>(item->mText.GetByteLength()));
        }
        return signature;
    }

    static bool Open(NMenu* menu)
    {
        if (!menu)
            return false;
        NMenuMgr::GetInstance()->OpenMenu(menu);
        return true;
    }

    // The steps from the screen shown to the node: back up over the screens
    // pushed since the node's path and the shown one's part, then on along
    // the node's path; from its root when the way back is not known.
    void Route(const Node& node)
    {
        mSteps.clear();
        mRoutedFromLive = false;
        if (mLive && !node.mPath.empty() && mLive->mRoot == node.mRoot)
        {
            const size_t parent = node.mPath.size() - 1;
            size_t common = 0;
            while (common < parent && common < mLive->mPath.size() && mLive->mPath[common] == node.mPath[common])
                ++common;
            bool pushedOnly = true;
            for (size_t i = common; i < mLive->mPath.size(); ++i)
                pushedOnly = pushedOnly && mLive->mPushed[i];
            if (pushedOnly)
            {
                for (size_t i = mLive->mPath.size(); i > common; --i)
                    mSteps.push_back(Step{Step::kClose, Action{-1, 0}});
                for (size_t i = common; i < node.mPath.size(); ++i)
                    mSteps.push_back(Step{Step::kAct, node.mPath[i]});
                mRoutedFromLive = true;
                return;
            }
        }
        mSteps.push_back(Step{Step::kOpenRoot, Action{-1, 0}});
        for (const Action& action : node.mPath)
            mSteps.push_back(Step{Step::kAct, action});
    }

    void TakeStep()
    {
        NMenuMgr* menus = NMenuMgr::GetInstance();
        const Step step = mSteps.front();
        if (step.mKind == Step::kOpenRoot && Depth() > 0)
        {
            menus->CloseAll(NMenuMgr::kBack); // the root opens on an empty stack
            mLive.reset();
            Hurry();
            return;
        }
        mSteps.pop_front();
        mLastStep = step;
        mBeforeDepth = Depth();
        mBeforeScreen = Signature();
        switch (step.mKind)
        {
        case Step::kOpenRoot:
            mRootOpened = mRoots[mTarget->mRoot]();
            break;
        case Step::kClose:
            menus->CloseMenu();
            break;
        case Step::kAct:
            if (NMenu* top = menus->GetTopMenu())
            {
                if (step.mAction.mItem >= 0)
                    top->SelectItem(step.mAction.mItem);
                if (step.mAction.mMessage != kNoMessage)
                    menus->SendToTop(step.mAction.mMessage, nullptr);
            }
            break;
        }
        Hurry();
    }

    // The menus shown and those waiting to open fade at once.
    static void Hurry()
    {
        NMenuMgr* menus = NMenuMgr::GetInstance();
        auto hurry = [](NMenu* menu) {
            if (menu)
                menu->mFadeInTime = menu->mFadeOutTime = 0.0f;
        };
        for (NMenu* menu : menus->GetMenus())
            hurry(menu);
        for (const NMenuRequest& request : menus->GetRequests())
            hurry(request.menu);
    }

    // What the last step did, once it settled: whether it pushed a screen or
    // changed the texts of the one shown, and so what the walk knows of the
    // screen shown.
    void Observe()
    {
        if (!mLastStep)
            return;
        const Step step = *mLastStep;
        mLastStep.reset();
        const int32_t depth = Depth();
        const std::string screen = Signature();
        switch (step.mKind)
        {
        case Step::kOpenRoot:
            mPushed = mRootOpened && depth == 1;
            mTextsChanged = false;
            if (mPushed)
                mLive = Live{mTarget->mRoot, {}, {}, {screen}};
            else
                mLive.reset();
            break;
        case Step::kClose:
            if (mLive && !mLive->mPath.empty())
            {
                mLive->mPath.pop_back();
                mLive->mPushed.pop_back();
                mLive->mScreens.pop_back();
                if (mLive->mScreens.back() != screen || depth != mBeforeDepth - 1)
                    mLive.reset();
            }
            else
                mLive.reset();
            break;
        case Step::kAct:
            mPushed = depth == mBeforeDepth + 1;
            mTextsChanged = !mPushed && depth == mBeforeDepth && screen != mBeforeScreen;
            if (mLive && (mPushed || mTextsChanged))
            {
                mLive->mPath.push_back(step.mAction);
                mLive->mPushed.push_back(mPushed);
                mLive->mScreens.push_back(screen);
            }
            else if (mLive && depth == mBeforeDepth - 1 && !mLive->mPath.empty() && mLive->mPushed.back() &&
                     mLive->mScreens[mLive->mScreens.size() - 2] == screen)
            {
                // The screen closed itself, back to the one that pushed it.
                mLive->mPath.pop_back();
                mLive->mPushed.pop_back();
                mLive->mScreens.pop_back();
            }
            else if (!mLive || depth != mBeforeDepth || screen != mBeforeScreen)
                mLive.reset(); // else nothing showed a change: the screen is still the one the walk knows
            break;
        }
    }

    // The node's last step has settled: a new screen is logged and its entries
    // become nodes to visit.
    void TakeIn(const Node& node)
    {
        const bool textsChanged = !node.mPath.empty() && mTextsChanged && !node.mTextsChanged;
        if (!mPushed && !textsChanged)
            return;
        if (!mScreensSeen.insert(Signature()).second)
            return;
        Log();
        Expand(node, textsChanged);
    }

    void Log()
    {
        const NMenu* top = NMenuMgr::GetInstance()->GetTopMenu();
        const int n = mScreens++;
        char line[192];
        snprintf(line, sizeof(line), "Scene test: walk %d menu %s", n, ClassOf(*top).c_str());
        WriteLogLine(line);
        for (int32_t i = 0; i < top->GetItemCount(); ++i)
        {
            const NMenuItem* item = top->GetItem(i);
            if (!item || item->mWidth <= 0.0f || item->mHeight <= 0.0f)
                continue;
            snprintf(line, sizeof(line), "Scene test: walk %d item %d %.1f %.1f %.1f %.1f", n, i, item->mLeft,
                     item->mTop, item->mWidth, item->mHeight);
            WriteLogLine(line);
        }
        for (const NMenuUnderlay* underlay : top->GetUnderlays())
        {
            if (!underlay->mInstance || !underlay->mInstance->IsVisible())
                continue;
            float box[4];
            underlay->GetShownBox(box);
            snprintf(line, sizeof(line), "Scene test: walk %d panel %.1f %.1f %.1f %.1f", n, box[0], box[1], box[2],
                     box[3]);
            WriteLogLine(line);
        }
        mShot = mShots + "_" + std::to_string(n) + ".bmp";
    }

    // The entries of the screen shown as nodes to visit, in item order.
    void Expand(const Node& node, bool textsChanged)
    {
        const NMenu* top = NMenuMgr::GetInstance()->GetTopMenu();
        if (dynamic_cast<const ConfirmationMenu*>(top))
            return;
        std::vector<Node> children;
        auto add = [&](int32_t item, int32_t message) {
            Node child{node.mRoot, node.mPath, textsChanged};
            child.mPath.push_back(Action{item, message});
            children.push_back(child);
        };
        for (int32_t i = 0; i < top->GetItemCount(); ++i)
        {
            const NMenuItem* item = top->GetItem(i);
            if (!item || !item->IsSelectable())
                continue;
            // A slider is only selected (it may show its help); its steps
            // change a setting, never the screen.
            if (item->IsHorizontalValue() || item->IsVerticalValue())
            {
                add(i, kNoMessage);
                continue;
            }
            add(i, kMenuAccept);
            if (item->mClickKind == NMenuItem::kClickLeftRight)
                add(i, kMenuRight);
        }
        add(-1, kMenuCancel);
        for (auto child = children.rbegin(); child != children.rend(); ++child)
            mToVisit.push_back(*child);
    }

    NBaseGame& mApp;
    std::string mShots;
    std::vector<std::function<bool()>> mRoots;
    std::vector<Node> mToVisit;    // a stack: the last is visited next
    std::optional<Node> mTarget;   // the node being reached
    std::deque<Step> mSteps;       // the steps left to reach it
    bool mRoutedFromLive = false;  // the steps go back up from the screen shown
    std::optional<Live> mLive;     // the screen shown, when the walk knows how it got there
    std::optional<Step> mLastStep; // taken, not yet observed
    int32_t mBeforeDepth = 0;      // before the last step
    std::string mBeforeScreen;
    bool mRootOpened = false;
    bool mPushed = false;          // the last step pushed a screen
    bool mTextsChanged = false;    // it changed the texts of the screen shown instead
    std::set<std::string> mScreensSeen;
    int mScreens = 0;
    int mFrames = 0;
    int mWaited = 0;
    std::string mShot;
    bool mDone = false;
};
