/*
 * Lists the languages, previews the one under the cursor and switches the program to an accepted
 * one. The constructor gives each language row an id and records in mLanguagePaths which language
 * it stands for; ShowSample and HandleInput look the row up there again. On frame messages a
 * change of selection refreshes the sample. Accepting a language reloads the texts and closes the
 * menus, then makes a new title menu if one was among them.
 */
#include "ui/LanguageMenu.h"

#include "app/EngineSettings.h"
#include "app/NAppFlow.h"
#include "core/TextFormat.h"
#include "ui/LanguageExportMenu.h"
#include "ui/NLocListener.h"
#include "ui/NLocMgr.h"
#include "ui/NMenuItem.h"
#include "ui/NMenuMgr.h"
#include "ui/NMenuQuad.h"
#include "ui/StockMenuItems.h"

namespace
{
constexpr NFixedNameGetter kSection = FixedName<"LanguageMenu">;

NHashedString LanguageItemId(const char* name)
{
    return NHashedString::FromText(FormatTempString("LANG_%s", name));
}

// The language's own name and sample text from its "Startup.txt".
void FetchStartupTexts(const char* language, NString& autoglottonym, NString& splash)
{
    const NHashedString startup = FixedName<"Startup">();
    NArray<NLocKey> keys;
    keys.Add(NLocKey{startup, gNullNameId, FixedName<"Autoglottonym">()});
    keys.Add(NLocKey{startup, gNullNameId, FixedName<"SplashText">()});
    NArray<NString> texts;
    NLocMgr::GetInstance()->GetStringsInLanguage(texts, language, keys);
    // Texts are read in the order the keys were added. Without any, the language's plain name
    // stands in for its own name and the sample is empty.
    autoglottonym = texts.GetCount() > 0 ? texts[0] : NString(language);
    splash = texts.GetCount() > 1 ? texts[1] : NString();
}
} // namespace

LanguageMenu::LanguageMenu()
{
    NArray<NString> languages;
    NLocMgr::GetInstance()->GetLanguageNames(languages);
    const auto n = static_cast<float>(languages.GetCount());
    // Centres the whole column on 384: five further row steps and two gaps of 64 lie below the
    // first n. With n = 3 the first row is at 384 - 8 * 18.2 - 64 = 174.4 and Back at 593.6, both
    // 209.6 from the middle.
    float y = 384.0f - (n + 5.0f) * 18.2f - 64.0f;
    NMenuFont* font = NMenuMgr::GetMenuFont();
    const float scale = GetMenuTextScale(0.65f);

    const NHashedString englishId = FixedName<"LANG_English">();
    AddItem(new NMenuItem(NString("English"), 512.0f, y, 0, font, scale, englishId));
    mLanguagePaths.Set(englishId, NString());
    for (const NString& language : languages)
    {
        y += kRow;
        NString name;
        NString splash;
        FetchStartupTexts(language.GetText(), name, splash);
        const NHashedString id = LanguageItemId(language.GetText());
        AddItem(new NMenuItem(name, 512.0f, y, 0, font, scale, id));
        mLanguagePaths.Set(id, language);
    }
    // One past the last language row, and so the index of the sample label. With three languages
    // beside English the panels take items 0 to 3, 4, and 5 to 6.
    const int32_t languageItems = GetItemCount();

    y += kRow;
    mSplashLabel = AddMenuLabel(*this, NString(), 512.0f, y + kRow + 64.0f, 0, 0.65f);
    const float helpY = mSplashLabel->mAnchorY + 64.0f + kRow + kRow;
    AddMenuButton(*this, kSection(), FixedName<"Help">(), 512.0f, helpY, 0, 0.65f);
    AddMenuButton(*this, kSection(), FixedName<"Back">(), 512.0f, helpY + kRow, 0, 0.65f);

    AddUnderlay(60.0f, 48.0f, 0, languageItems);
    mSplashUnderlay = AddUnderlay(60.0f, 48.0f, languageItems, languageItems + 1);
    mSplashUnderlay->mWidth = 960.0f;
    mSplashUnderlay->UpdateLayout();
    AddUnderlay(60.0f, 48.0f, languageItems + 1, GetItemCount());

    SelectItem(0);
    // Matches no index, so the next frame message calls ShowSample even though item 0 is already
    // selected.
    mLastSelected = kNoneShown;
}

void LanguageMenu::ShowSample()
{
    // Noted first, so the sample is fetched once per change of selection and not on every frame.
    mLastSelected = mSelected;
    const NMenuItem* selected = GetSelectedItem();
    const NHashedString id = selected ? selected->mId : gNullNameId;
    const NString language = mLanguagePaths.Contains(id) ? mLanguagePaths.Find(id) : NString();
    if (!language.IsEmpty() && !language.EqualsNoCase("English"))
    {
        NString name;
        NString splash;
        FetchStartupTexts(language.GetText(), name, splash);
        mSplashLabel->SetText(splash.ExpandNewlineEscapes());
        mSplashUnderlay->Show(true);
        return;
    }
    mSplashLabel->SetText(NString());
    mSplashUnderlay->Show(false);
}

void LanguageMenu::ApplyLanguage(const NString& language)
{
    EngineSettings::kLanguage.Set(language.IsEmpty() ? gEmptyNameId
                                                     : NHashedString::FromText(language.GetText()).MakeCaseInsensitive());
    NLocMgr* loc = NLocMgr::GetInstance();
    loc->SetLocalizedPath(language.GetText(), false);
    loc->SetTestMode(false);
    // Sent only after the new tables are in place, since text holders told earlier would read the
    // old ones.
    NotifyLanguageChanged();

    NMenuMgr* manager = NMenuMgr::GetInstance();
    bool titleOpen = false;
    for (const NMenu* menu : manager->GetMenus())
        titleOpen = titleOpen || menu->IsTitleMenu();
    // The title menu has to be looked for before this call closes it. Do not read language past
    // this point: HandleInput passes it from the map of a menu that is being closed.
    manager->CloseAll(1);
    NAppFlow* game = NAppFlow::Get();
    if (titleOpen && game)
    {
        manager->OpenMenu(game->CreateTitleMenu(true));
        manager->SkipEntryEffects();
    }
}

void LanguageMenu::HandleInput(int32_t message, const NMenuPointerEvent* pointer)
{
    NMenu::HandleInput(message, pointer);
    switch (message)
    {
    case kMenuRevealed:
        mLastSelected = kNoneShown;
        SelectItem(0);
        break;
    case kMenuFrame:
        if (mSelected != mLastSelected)
            ShowSample();
        break;
    case kMenuAccept:
    {
        const NMenuItem* selected = GetSelectedItem();
        if (!selected)
            break;
        if (selected->mId == FixedName<"Back">())
            NMenuMgr::GetInstance()->CloseMenu();
        else if (selected->mId == FixedName<"Help">())
            NMenuMgr::GetInstance()->OpenMenu(new LanguageExportMenu());
        else if (mLanguagePaths.Contains(selected->mId))
            ApplyLanguage(mLanguagePaths.Find(selected->mId));
        break;
    }
    default:
        break;
    }
}
