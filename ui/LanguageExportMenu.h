#pragma once
// The translators' page the language menu's Help opens: how to translate the
// game, and Export, which writes the English texts into the user's
// localization folder and reports the folder in an OKConfirmationMenu. OK (or
// Cancel) on that message closes it and then this page. Main thread only.

#include "core/NString.h"
#include "ui/NMenu.h"

class NMenuItem;

class LanguageExportMenu : public NMenu
{
public:
    LanguageExportMenu();

    void HandleInput(int32_t message, const NMenuPointerEvent* pointer) override;
    // Writes the English tables; the folder written to (ending with '\'), or
    // empty when it cannot be written.
    static NString Export();

    NString helpText;
};

// A message with a single OK item; its callback runs after OK (once the
// message's own close is queued) and after Cancel.
class OKConfirmationMenu : public NMenu
{
public:
    OKConfirmationMenu();

    void HandleInput(int32_t message, const NMenuPointerEvent* pointer) override;
    // The message, broken into lines that fit the panel; the panel is made
    // again to fit it.
    void SetMessage(const NString& message);

    void (*callback)(void* context) = nullptr;
    NMenuItem* messageLabel = nullptr;
    void* callbackContext = nullptr;
};
