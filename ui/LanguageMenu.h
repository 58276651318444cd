#pragma once
// Chooses the program's language: English, every registered language and
// every language folder of the user's localization folder, each shown by its
// own name, with a sample text in the language under the cursor. A choice
// applies at once (setting, tables, text holders) and rebuilds the title
// menu in the new language when it was open. Help opens the export screen
// for translators. Main thread only.

#include "core/NString.h"
#include "core/NTreeMap.h"
#include "ui/NMenu.h"

#include <cstdint>

class NMenuItem;
class NMenuUnderlay;

class LanguageMenu : public NMenu
{
public:
    static constexpr float kRow = 36.4f;
    static constexpr int32_t kNoneShown = -10000;

    LanguageMenu();

    void HandleInput(int32_t message, const NMenuPointerEvent* pointer) override;
    // Sets the language, tells every text holder and reopens the title menu
    // (without its entry effects) when one was open.
    static void ApplyLanguage(const NString& language);

    NMenuItem* mSplashLabel = nullptr;
    NMenuUnderlay* mSplashUnderlay = nullptr;
    int32_t mLastSelected = kNoneShown;
    NTreeMap<NHashedString, NString> mLanguagePaths; // item id -> language ("" for English)

private:
    void ShowSample();
};
