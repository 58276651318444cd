/*
 * Forwards the framework's localization calls and the console's to the one NLocMgr. Two adapters
 * without data of their own implement the two service interfaces, and InstallLocalization puts
 * their addresses in the tables, through which the calls then arrive.
 */
#include "ui/LocalizationServices.h"

#include "app/NAppServices.h"
#include "app/NConsoleCommands.h"
#include "ui/NLocListener.h"
#include "ui/NLocMgr.h"

namespace
{
NLocMgr& Loc()
{
    // Asked for on each call instead of being kept, so no reference is held past Teardown's
    // DestroyInstance.
    return *NLocMgr::GetInstance();
}

// The string tables behind the application's service table.
class NEngineLocalization final : public NLocalizationServices
{
public:
    void AddLanguage(const char* language, const char* prefix) override { Loc().AddLanguage(language, prefix); }
    void AddStringFile(const char* fileName) override { Loc().AddStringFile(fileName); }
    void SetDefaultPath(bool critical) override { Loc().SetDefaultPath(critical); }
    void SetLocalizedPath(const char* language, bool critical) override
    {
        // The tables change first, so that listeners find the new texts when told.
        // LanguageMenu::ApplyLanguage calls the manager directly and so sends the notice itself.
        Loc().SetLocalizedPath(language, critical);
        // Prompts showing a binding's name rebuild it in the new language.
        NotifyLanguageChanged();
    }
    bool KnowsLanguage(const char* language) override { return Loc().KnowsLanguage(language); }
    void SetTestFlag(bool on) override { Loc().SetTestMode(on); }
    NString GetString(NHashedString file, NHashedString section, NHashedString key) override
    {
        return Loc().GetString(file, section, key);
    }
    void Teardown() override { NLocMgr::DestroyInstance(); }
};

NEngineLocalization gEngineLocalization;

// The string tables behind the console's localization commands.
class NLocalizationConsole final : public NLocalizationConsoleServices
{
public:
    void ListStringFiles(NArray<NString>& outNames) override { Loc().GetStringFileNames(outNames); }
    void ExportCsv() override { Loc().ExportCsv(); }
    NString ImportCsv() override { return Loc().ImportCsv(); }
    float LocalizedFraction(int32_t& outKnown, int32_t& outLocalized) override
    {
        return Loc().GetTranslationStats(outKnown, outLocalized);
    }
    void WordCounts(int32_t& outStrings, int32_t& outWords) override
    {
        Loc().CountDefaultStrings(outStrings, outWords);
    }
};

NLocalizationConsole gLocalizationConsole;
} // namespace

void InstallLocalization(NAppServices& services, NConsoleSubsystems* console)
{
    // The table gets a plain pointer to a namespace-scope object, so it owns nothing and the
    // adapter must not be deleted through it.
    services.localization = &gEngineLocalization;
    if (console)
        console->localization = &gLocalizationConsole;
}
