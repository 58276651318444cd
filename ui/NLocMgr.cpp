/*
 * Loads string files into default and localized tables and looks texts up in them, localized
 * first. Files are registered with AddStringFile before SetDefaultPath or SetLocalizedPath, since
 * both walk that list. Default tables should be loaded before a language, because
 * LoadLocalizedFile counts its translated keys against them. The tables and the statistics share
 * one key, the file id made from the name without its extension. Texts are looked up at each
 * request, so a new language reaches later GetString calls without further steps.
 */
#include "ui/NLocMgr.h"

#include "core/FileUtil.h"
#include "core/NCoreApp.h"
#include "core/NLog.h"
#include "core/NSingletonSlot.h"
#include "core/TextFormat.h"
#include "platform/Platform.h"

#include <string>

namespace
{
NSingletonSlot<NLocMgr> sInstance;

const char* NameText(NHashedString name)
{
    // A hashed name may have no text; the result goes to a %s format, which needs a real pointer.
    const char* text = name.GetText();
    return text ? text : "";
}

// Bytes that stay as they are in test mode: control bytes, the blank, the
// rich-text marker and the bytes no code page shows.
bool KeptInTestMode(unsigned char byte)
{
    return byte < 32 || byte == ' ' || byte == 0x7F || byte == 0x81 || byte == 0x8D || byte == 0x8F ||
           byte == 0x90 || byte == 0x9D;
}

NString MaskForTestMode(const NString& text)
{
    // Masking goes byte by byte, so a character stored in several bytes turns into as many X's.
    // Blanks and line feeds stay, which keeps the word and line breaks of the layout.
    std::string masked(text.GetText(), static_cast<size_t>(text.GetByteLength()));
    for (char& c : masked)
    {
        if (!KeptInTestMode(static_cast<unsigned char>(c)))
            c = 'X';
    }
    return NString(masked.c_str());
}

NLocFile MakeFileEntry(const char* fileName)
{
    NLocFile file;
    file.name = fileName;
    // Cuts four characters whatever they are: "Menus.txt" gives "Menus". A name with a longer or
    // shorter extension would get an id that no lookup by base name finds.
    const NString base = file.name.Left(-4);
    file.id = NHashedString::FromText(base.GetText());
    file.startup = base == "Startup";
    return file;
}
} // namespace

NLocMgr* NLocMgr::GetInstance()
{
    return sInstance.GetOrCreate([] { return new NLocMgr(); });
}

NLocMgr* NLocMgr::GetExistingInstance()
{
    return sInstance.Get();
}

void NLocMgr::DestroyInstance()
{
    sInstance.Destroy();
}

bool NLocMgr::GetLocalizationFolder(char (&out)[kMaxPathBytes], bool create)
{
    const NCoreApp* app = NCoreApp::GetInstance();
    // Without an application object the answer is false and out is left unwritten, so callers must
    // test the result before reading the path.
    return app && GetUserDataPath(out, create, app->GetProductName(), app->GetLocalizationFolder());
}

void NLocMgr::AddLanguage(const char* name, const char* prefix)
{
    NTextPair& language = mLanguages.FindOrInsert(NHashedString::FromText(name));
    language.name = name;
    language.prefix = prefix;
}

bool NLocMgr::KnowsLanguage(const char* language) const
{
    if (!language || !language[0])
        return false;
    if (mLanguages.FindNode(NHashedString::FromText(language)))
        return true;
    char folder[kMaxPathBytes];
    // The name check stands first, so a name that could leave the folder is never joined to a path
    // or looked up on disk.
    return IsPlainFolderName(language) && GetLocalizationFolder(folder, false) &&
           PlatformIsDirectory((NString(folder) + language).GetText());
}

void NLocMgr::AddStringFile(const char* fileName)
{
    mFiles.Add(MakeFileEntry(fileName));
}

void NLocMgr::SetDefaultPath(bool startupPart)
{
    WriteLogLine("NLocMgr::SetDefaultPath");
    for (const NLocFile& file : mFiles)
    {
        // One call loads the startup file and another the rest; both are needed before all default
        // texts can be found.
        if (file.startup != startupPart)
            continue;
        WriteLogLine("    Default INI Load");
        NIniFile table;
        table.Load(file.name.GetText(), false, kMaxStringFileBytes);
        WriteLogLine("    Default string insert");
        mDefaultTables.FindOrInsert(file.id) = std::move(table);
    }
}

void NLocMgr::SetLocalizedPath(const char* language, bool startupOnly)
{
    WriteLogLine("NLocMgr::SetLocalizedPath");
    // A copy: the caller may pass the path this call replaces.
    const NString path(language);
    // Old tables go before the new ones load. Otherwise a startup-only load would leave the other
    // files in the previous language.
    ClearLocalized();
    // Depends on the name alone: a language whose files cannot be read still counts as localized,
    // and its texts come from the default tables.
    mHasLocalized = !path.IsEmpty();
    mLocalizedPath = path;
    if (!mHasLocalized)
        return;
    for (const NLocFile& file : mFiles)
    {
        if (!startupOnly || file.startup)
            mLocalizedTables.FindOrInsert(file.id) = LoadLocalizedFile(file, path.GetText());
    }
}

NIniFile NLocMgr::LoadLocalizedFile(const NLocFile& file, const char* language)
{
    NIniFile document;
    // The language list is asked first, so a registered language wins over a user folder of the
    // same name.
    const NTreeNode<NHashedString, NTextPair>* registered =
        language && language[0] ? mLanguages.FindNode(NHashedString::FromText(language)) : nullptr;
    if (registered)
    {
        const NString path = registered->GetValue().prefix + file.name;
        document.Load(path.GetText(), false, kMaxStringFileBytes);
    }
    else if (language && language[0])
    {
        char folder[kMaxPathBytes];
        if (!IsPlainFolderName(language))
            WriteLogLine(FormatTempString("Language \"%s\" names no folder of the localization folder; "
                                          "its texts are not read",
                                          language));
        else if (GetLocalizationFolder(folder, false))
        {
            const NString path = NString(folder) + language + "\\" + file.name;
            document.Load(path.GetText(), true, kMaxStringFileBytes);
        }
    }

    const NTreeNode<NHashedString, NIniFile>* defaults = mDefaultTables.FindNode(file.id);
    // Without a default table there is nothing to count against, so the file gets no statistics
    // entry here.
    if (!defaults)
        return document;
    NLocStats stats;
    const NIniFile::SectionMap& sections = document.GetSections();
    for (const auto* section = defaults->GetValue().GetSections().GetFirst(); section; section = section->Successor())
    {
        const auto* translatedSection = sections.FindNode(section->GetKey());
        for (const auto* key = section->GetValue().GetFirst(); key; key = key->Successor())
        {
            ++stats.total;
            // Only the key's presence in the same section counts, not its text. With default keys
            // A, B, C and D and a file holding A, B, C and E, the result is 3 of 4; E is ignored.
            if (translatedSection && translatedSection->GetValue().Contains(key->GetKey()))
                ++stats.translated;
        }
    }
    mStats.Set(file.id, stats);
    return document;
}

void NLocMgr::ClearLocalized()
{
    mLocalizedTables.Clear();
    mStats.Clear();
}

NString NLocMgr::GetString(NHashedString file, NHashedString section, NHashedString key) const
{
    NString text;
    bool found = false;
    if (const auto* localized = mLocalizedTables.FindNode(file))
        found = localized->GetValue().GetValue(section, key, text);
    // Reached when the language has no table for the file and also when its table lacks this one
    // key, so a partly translated file mixes with default texts.
    if (!found)
    {
        const auto* defaults = mDefaultTables.FindNode(file);
        if (!defaults)
            text = FormatTempString("[File %s for string %s.%s not found]", NameText(file), NameText(section),
                                    NameText(key));
        else if (!(found = defaults->GetValue().GetValue(section, key, text)))
            text = FormatTempString("[String %s.%s.%s not found]", NameText(file), NameText(section),
                                    NameText(key));
    }
    // Only texts that were found are masked; the bracketed messages stay readable in test mode.
    if (found && mTestMode)
        text = MaskForTestMode(text);
    text.UpdateAsciiState();
    return text;
}

void NLocMgr::GetStringsInLanguage(NArray<NString>& out, const char* language, const NArray<NLocKey>& keys)
{
    // The statistics stay those of the current language.
    const NTreeMap<NHashedString, NLocStats> current(mStats);
    NTreeMap<NHashedString, NIniFile> loaded;
    for (const NLocKey& key : keys)
    {
        const char* fileName = key.file.GetText();
        // Each file is read once however many keys name it. The file name is rebuilt from the id's
        // text, "Menus" giving "Menus.txt", so an id without text cannot be loaded.
        if (fileName && !loaded.Contains(key.file))
            loaded.FindOrInsert(key.file) = LoadLocalizedFile(MakeFileEntry((NString(fileName) + ".txt").GetText()),
                                                              language);
    }
    // LoadLocalizedFile wrote the other language's counts into mStats, so the saved ones are put
    // back.
    mStats = current;

    for (const NLocKey& key : keys)
    {
        const auto* document = loaded.FindNode(key.file);
        if (!document)
            continue;
        NString text;
        if (!document->GetValue().GetValue(key.section, key.key, text))
            mDefaultTables.Find(key.file).GetValue(key.section, key.key, text);
        // Texts are appended to what out already holds. A skipped key adds no entry, so positions
        // in out match those in keys only when no key was skipped.
        out.Add(text);
    }
}

uint32_t NLocMgr::GetStringFileNames(NArray<NString>& out) const
{
    out.RemoveAll();
    for (const NLocFile& file : mFiles)
        out.Add(file.name);
    return out.GetCount();
}

void NLocMgr::GetLanguageNames(NArray<NString>& out) const
{
    out.RemoveAll();
    for (const auto* language = mLanguages.GetFirst(); language; language = language->Successor())
        out.Add(language->GetValue().name);

    char folder[kMaxPathBytes];
    if (!GetLocalizationFolder(folder, false))
        return;
    // Only the top folders: a language name never holds a separator.
    NArray<NString> folders;
    ListDirectory(folder, "*", folders, false, "");
    for (const NString& name : folders)
    {
        // Starts as true for names that must not be offered, which also keeps the loop below from
        // running. Case is ignored because Windows folder names do not differ by case.
        bool listed = name.EqualsNoCase("English") || !IsPlainFolderName(name.GetText());
        for (const auto* language = mLanguages.GetFirst(); language && !listed; language = language->Successor())
            listed = name.EqualsNoCase(language->GetValue().name.GetText());
        if (!listed)
            out.Add(name);
    }
}

float NLocMgr::GetTranslationStats(int32_t& total, int32_t& translated) const
{
    total = 0;
    translated = 0;
    for (const auto* stats = mStats.GetFirst(); stats; stats = stats->Successor())
    {
        total += stats->GetValue().total;
        translated += stats->GetValue().translated;
    }
    // The casts keep the fraction: 3 of 4 gives 0.75, where integer division would give 0.
    return total > 0 ? static_cast<float>(translated) / static_cast<float>(total) : 0.0f;
}

void NLocMgr::CountDefaultStrings(int32_t& entries, int32_t& words) const
{
    entries = 0;
    words = 0;
    for (const auto* table = mDefaultTables.GetFirst(); table; table = table->Successor())
    {
        for (const auto* section = table->GetValue().GetSections().GetFirst(); section;
             section = section->Successor())
        {
            for (const auto* key = section->GetValue().GetFirst(); key; key = key->Successor())
            {
                ++entries;
                // Pieces between line feeds and blanks; empty pieces are no words.
                bool inWord = false;
                for (const char* at = key->GetValue().GetText(); *at; ++at)
                {
                    const bool separator = *at == '\n' || *at == ' ';
                    // A word is counted at its first byte, so runs of separators add nothing:
                    // "Press  any\nkey" gives 3. A tab is no separator here and joins its
                    // neighbours into one word.
                    if (!separator && !inWord)
                        ++words;
                    inWord = !separator;
                }
            }
        }
    }
}
