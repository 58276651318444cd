/*
 * Draws the translators' instructions over a full panel and runs the export when asked. The
 * constructor prepares helpText once, with the title filled in and its lines wrapped, and
 * HandleInput draws it on each frame message. Accepting Export writes the tables, then opens an
 * OKConfirmationMenu whose callback closes this page too, so the result message and the page end
 * together.
 */
#include "ui/LanguageExportMenu.h"

#include "app/NAppFlow.h"
#include "core/FileUtil.h"
#include "ui/NLocMgr.h"
#include "ui/NMenuFont.h"
#include "ui/NMenuItem.h"
#include "ui/NMenuMgr.h"
#include "ui/NMenuQuad.h"
#include "ui/StockMenuItems.h"

namespace
{
constexpr NFixedNameGetter kSection = FixedName<"LanguageMenu">;
// Where the help text starts, on both axes, and its scale.
constexpr float kHelpX = 64.0f;
constexpr float kHelpScale = 0.5f;

void CloseTop(void*)
{
    NMenuMgr::GetInstance()->CloseMenu();
}
} // namespace

LanguageExportMenu::LanguageExportMenu()
{
    AddMenuButton(*this, kSection(), FixedName<"Export">(), 320.0f, 640.0f, 0, 0.65f);
    AddMenuButton(*this, kSection(), FixedName<"Back">(), 704.0f, 640.0f, 0, 0.65f);
    NMenuUnderlay* underlay = AddUnderlay(80.0f, 64.0f);
    // Covers 1024 by 768 around its middle instead of fitting the two buttons, because the help
    // text is drawn by HandleInput and is not an item the panel could measure.
    underlay->mCenterX = 512.0f;
    underlay->mCenterY = 384.0f;
    underlay->mWidth = 1024.0f;
    underlay->mHeight = 768.0f;
    underlay->UpdateLayout();
    const NAppFlow* game = NAppFlow::Get();
    // The title goes in by replacement: the text is never a printf format.
    helpText = GetMenuText(kSection(), FixedName<"ExportHelp">())
                   .Replace(NString("%s"), NString(game ? game->GetTitle() : ""))
                   .ExpandNewlineEscapes();
    // Its lines keep the margin they start at on the right as well.
    if (NMenuFont* font = NMenuMgr::GetMenuFont())
        helpText = font->WrapText(helpText, GetMenuTextScale(kHelpScale), NMenu::kMenuSpaceWidth - 2.0f * kHelpX);
}

NString LanguageExportMenu::Export()
{
    NLocMgr* loc = NLocMgr::GetInstance();
    // Either step failing gives an empty string, which HandleInput takes as the sign to show
    // ExportFailed.
    if (!loc->ExportCsv())
        return NString();
    char folder[kMaxPathBytes];
    if (!NLocMgr::GetLocalizationFolder(folder, true))
        return NString();
    // Shown to the player: the folder as the system names it.
    return NString(ShownPath((NString(folder) + "English\\").GetText()).c_str());
}

void LanguageExportMenu::HandleInput(int32_t message, const NMenuPointerEvent* pointer)
{
    NMenu::HandleInput(message, pointer);
    if (message == kMenuFrame)
    {
        if (NMenuFont* font = NMenuMgr::GetMenuFont())
        {
            const float scale = GetMenuTextScale(kHelpScale);
            const NColor32 white{255, 255, 255, 255};
            font->DrawTextShadowed(helpText, kHelpX, kHelpX, scale, scale, white, white, false, 1.0f, 1.0f,
                                   NColor32{0, 0, 0, 255});
        }
        return;
    }
    if (message != kMenuAccept)
        return;
    const NMenuItem* selected = GetSelectedItem();
    if (!selected)
        return;
    if (selected->mId == FixedName<"Back">())
    {
        NMenuMgr::GetInstance()->CloseMenu();
        return;
    }
    if (selected->mId != FixedName<"Export">())
        return;
    const NString folder = Export();
    // The placeholder is filled after the newline escapes are expanded, so a folder such as
    // C:\names keeps its backslash and n instead of being broken there.
    auto* report = new OKConfirmationMenu();
    // The folder goes in by replacement: neither text is a printf format.
    report->SetMessage(
        folder.IsEmpty()
            ? GetMenuText(kSection(), FixedName<"ExportFailed">()).ExpandNewlineEscapes()
            : GetMenuText(kSection(), FixedName<"Exported">()).ExpandNewlineEscapes().Replace(NString("%s"), folder));
    report->callback = &CloseTop;
    // CloseTop ignores its context, but OKConfirmationMenu runs a callback only when the context
    // is set too, so null here would leave this page open.
    report->callbackContext = this;
    NMenuMgr::GetInstance()->OpenMenu(report);
}

OKConfirmationMenu::OKConfirmationMenu()
{
    // Added first so that OK is item 0, the index HandleInput tests and selects on opening.
    AddItem(new NMenuItem(GetMenuText(FixedName<"ConfirmationMenu">(), FixedName<"OK">()), 512.0f, 496.0f, 0,
                          NMenuMgr::GetMenuFont(), GetMenuTextScale(0.65f), gNullNameId));
    messageLabel = AddMenuLabel(*this, NString(), 512.0f, 328.0f, 0, 0.5f);
    AddUnderlay(80.0f, 64.0f);
}

void OKConfirmationMenu::SetMessage(const NString& message)
{
    messageLabel->SetTextWrapped(message);
    ClearUnderlays();
    AddUnderlay(80.0f, 64.0f);
}

void OKConfirmationMenu::HandleInput(int32_t message, const NMenuPointerEvent* pointer)
{
    NMenu::HandleInput(message, pointer);
    switch (message)
    {
    case kMenuAccept:
        if (mSelected == 0)
        {
            NMenuMgr::GetInstance()->CloseMenu();
            // The message asks for its own close first, so that the callback's CloseMenu applies
            // to the menu beneath it.
            if (callback && callbackContext)
                callback(callbackContext);
        }
        break;
    case kMenuCancel:
        if (callback && callbackContext)
            callback(callbackContext);
        break;
    case kMenuOpened:
        SelectItem(0);
        break;
    default:
        break;
    }
}
