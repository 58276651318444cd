#include "ui/LocalizationServices.h"

#include "app/NAppServices.h"
#include "app/NConsoleCommands.h"
#include "ui/NLocListener.h"
#include "ui/NLocMgr.h"

namespace
{
NLocMgr& Loc()
{
    return *NLocMgr::GetInstance();
}

// The string tables behind the application's service table.
class NEngineLocalization final : public NLocalizationService
{
public:
    void AddLanguage(const char* language, const char* prefix) override { Loc().AddLanguage(language, prefix); }
    void AddStringFile(const char* fileName) override { Loc().AddStringFile(fileName); }
    void SetDefaultPath(bool critical) override { Loc().SetDefaultPath(critical); }
    void SetLocalizedPath(const char* language, bool critical) override
    {
        Loc().SetLocalizedPath(language, critical);
        // Prompts showing a binding's name rebuild it in the new language.
        NotifyLanguageChanged();
    }
    void SetTestFlag(bool on) override { Loc().SetTestMode(on); }
    NString GetString(const char* file, const char* section, const char* key) override
    {
        return Loc().GetString(NHashedString::FromText(file), NHashedString::FromText(section),
                               NHashedString::FromText(key));
    }
    void Teardown() override { NLocMgr::DestroyInstance(); }
};

NEngineLocalization gEngineLocalization;

void ListStringFiles(NArray<NString>& outNames)
{
    Loc().GetStringFileNames(outNames);
}

void ExportCsv()
{
    Loc().ExportCsv();
}

NString ImportCsv()
{
    return Loc().ImportCsv();
}

float TranslationStats(int32_t& outKnown, int32_t& outLocalized)
{
    return Loc().GetTranslationStats(outKnown, outLocalized);
}

void WordCounts(int32_t& outStrings, int32_t& outWords)
{
    Loc().CountDefaultStrings(outStrings, outWords);
}
} // namespace

void InstallLocalization(NAppServices& services, NConsoleSubsystems* console)
{
    services.localization = &gEngineLocalization;
    if (!console)
        return;
    console->listStringFiles = &ListStringFiles;
    console->exportCsv = &ExportCsv;
    console->importCsv = &ImportCsv;
    console->localizedFraction = &TranslationStats;
    console->wordCounts = &WordCounts;
}
