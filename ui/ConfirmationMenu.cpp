/*
 * Asks a question with two or three answers and reports the choice through callbacks. The owner
 * sets the message, the callbacks and the user data; HandleInput closes the menu and then passes
 * the matching callback to Answer.
 */
#include "ui/ConfirmationMenu.h"

#include "ui/NMenuItem.h"
#include "ui/NMenuMgr.h"
#include "ui/StockMenuItems.h"

namespace
{
constexpr NFixedNameGetter kSection = FixedName<"ConfirmationMenu">;
} // namespace

ConfirmationMenu::ConfirmationMenu(bool withCancel) : mWithCancel(withCancel)
{
    // The order of adding fixes the indexes that HandleInput compares with kYes, kNo and kCancel.
    // Without Cancel, the label takes the third place, hence the mWithCancel test there.
    AddMenuButton(*this, kSection(), FixedName<"Yes">(), withCancel ? 256.0f : 320.0f, 440.0f);
    AddMenuButton(*this, kSection(), FixedName<"No">(), withCancel ? 512.0f : 704.0f, 440.0f);
    if (withCancel)
        AddMenuButton(*this, kSection(), FixedName<"Cancel">(), 768.0f, 440.0f);
    mMessage = AddMenuLabel(*this, NString(), 512.0f, 356.0f, 7, 0.75f);
    // Centred on the screen however much wider one answer is than another.
    AddCentredUnderlay(*this, 0.0f);
}

void ConfirmationMenu::SetMessage(NString message)
{
    mMessage->SetTextWrapped(message);
    // The old panel was made for the old text, so it is replaced.
    ClearUnderlays();
    AddCentredUnderlay(*this, 0.0f);
}

void ConfirmationMenu::Answer(ConfirmationCallback callback)
{
    // Null user data silences both callbacks.
    if (mUserData && callback)
        callback(mUserData);
}

void ConfirmationMenu::HandleInput(int32_t message, const NMenuPointerEvent* pointer)
{
    NMenu::HandleInput(message, pointer);
    switch (message)
    {
    case kMenuAccept:
        if (mSelected == kYes)
        {
            // Closing first means a menu opened by the callback is not the one closed. Answer
            // still reads members, so this object must outlive the CloseMenu call.
            NMenuMgr::GetInstance()->CloseMenu();
            Answer(mOnYes);
        }
        else if (mSelected == kNo)
        {
            NMenuMgr::GetInstance()->CloseMenu();
            Answer(mOnNo);
        }
        else if (mSelected == kCancel && mWithCancel)
        {
            // Cancel runs no callback.
            NMenuMgr::GetInstance()->CloseMenu();
        }
        break;
    case kMenuCancel:
        // The base handling closed the menu already.
        if (!mWithCancel)
            Answer(mOnNo);
        break;
    case kMenuOpened:
        // Starts on the answer that changes least, so a hasty Accept does not mean Yes.
        SelectItem(mWithCancel ? kCancel : kNo);
        break;
    default:
        break;
    }
}
