#pragma once
// A yes/no question, optionally with a third answer Cancel, that calls back
// into the menu that asked it. The asker makes it with
// NBaseGame::CreateConfirmationMenu, sets the message, its user data and the
// callbacks it needs, and opens it. Accept queues the confirmation's own close
// before the callback runs, so a callback's requests come after it (a
// callback that closes a menu closes the one under the confirmation). It opens
// with Cancel selected, or No: never on Yes. Without a Cancel item the Cancel
// control counts as No.
//
// The callbacks run only with user data set; it is the asking menu, alive
// under the confirmation while the callbacks run. Main thread only.

#include "core/NString.h"
#include "ui/NMenu.h"

class NMenuItem;

using ConfirmationCallback = void (*)(void* userData);

class ConfirmationMenu : public NMenu
{
public:
    static constexpr int32_t kYes = 0;
    static constexpr int32_t kNo = 1;
    static constexpr int32_t kCancel = 2;

    explicit ConfirmationMenu(bool withCancel);

    void HandleInput(int32_t message, const NMenuPointerEvent* pointer) override;
    // The question, broken into lines that fit the panel; the underlay is
    // made again to fit it.
    void SetMessage(NString message);

    ConfirmationCallback mOnYes = nullptr;
    ConfirmationCallback mOnNo = nullptr; // also Cancel without a Cancel item
    NMenuItem* mMessage = nullptr;
    void* mUserData = nullptr;
    bool mWithCancel = false;

private:
    void Answer(ConfirmationCallback callback);
};
