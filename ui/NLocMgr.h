#pragma once
// The localization manager: every text the player reads comes from here.
// Texts live in string files, one per topic ("Menus.txt", "General.txt", ...),
// each an ini document of sections and "Key = Text" lines. The English files
// in the packages are the default tables; a chosen language adds localized
// tables that override them key by key. A text is asked for with three names:
// the string file (its name without ".txt"), the section and the key; a
// missing one shows as a bracketed "not found" text, never as a failure.
//
// A language is either registered from the language list (its files are read
// through the stream manager under the language's prefix) or a folder of the
// user's "Localization" folder (read straight from disk). Localized files are
// outside input: a language name that holds '/', '\' or ".." never becomes a
// path (IsPlainFolderName), every file is read through the ini reader with a
// size cap, and a text used as a printf format is first checked with
// IsFormatOf (core/TextFormat.h).
//
// Test mode masks every text found with 'X's, so any text on screen that
// still reads normally did not come from the string files.
//
// Ownership: one manager, made on first use by GetInstance and deleted by the
// engine teardown (DestroyInstance); it owns its tables. Main thread only.

#include "core/FileUtil.h"
#include "core/NArray.h"
#include "core/NHashedString.h"
#include "core/NString.h"
#include "core/NTreeMap.h"
#include "data/NIniFile.h"

#include <cstdint>
#include <string>

// A registered string file.
struct NLocFile
{
    NString name;               // with its extension, e.g. "Menus.txt"
    NHashedString id = gNullNameId; // the name without its last four characters
    bool startup = false;       // the base name is exactly "Startup"
};

// Where one text lives; menus collect the texts they need as arrays of these.
struct NLocKey
{
    NHashedString file = gNullNameId;
    NHashedString section = gNullNameId;
    NHashedString key = gNullNameId;
};

// Each distinct text and where it is used.
using NLocTextUses = NTreeMap<NString, NArray<NLocKey>>;

// A language of the language list.
struct NTextPair
{
    NString name;
    NString prefix; // put before each file name; ends with a separator
};

// How much of one file a language translates.
struct NLocStats
{
    int32_t total = 0;      // keys of the default table
    int32_t translated = 0; // of those, held by the localized file in the same section
};

class NLocMgr
{
public:
    // Larger string files, language lists or tables are refused unread.
    static constexpr int32_t kMaxStringFileBytes = 1024 * 1024;

    static NLocMgr* GetInstance();
    // The manager when one exists, else null (nothing is made).
    static NLocMgr* GetExistingInstance();
    // Engine teardown: frees every table, the file list and the language list.
    static void DestroyInstance();
    // The user's "Localization" folder, ending with '\'; false without one.
    static bool GetLocalizationFolder(char (&out)[kMaxPathBytes], bool create);

    // ---- Languages and string files ----
    // Registers (or replaces) a language of the language list.
    void AddLanguage(const char* name, const char* prefix);
    // Whether a language is one whose texts can load: a language of the
    // language list, or a folder of the user's localization folder.
    bool KnowsLanguage(const char* language) const;
    void AddStringFile(const char* fileName);
    // Loads the default table of every file whose startup flag equals
    // startupPart; a missing file gives an empty table.
    void SetDefaultPath(bool startupPart);
    // Drops every localized table and the statistics, then, for a non-empty
    // language, loads its files (only the startup file with startupOnly).
    void SetLocalizedPath(const char* language, bool startupOnly);
    // One file in a language, and the file's statistics recomputed when it has
    // a default table. Empty when the file cannot be read or the language name
    // could leave the localization folder.
    NIniFile LoadLocalizedFile(const NLocFile& file, const char* language);
    void ClearLocalized();

    // ---- Texts ----
    NString GetString(NHashedString file, NHashedString section, NHashedString key) const;
    // Every key's text in the given language (else its default text), in the
    // order of keys; nothing for a key whose file id has no text.
    void GetStringsInLanguage(NArray<NString>& out, const char* language, const NArray<NLocKey>& keys);

    // ---- Lists and statistics ----
    uint32_t GetStringFileNames(NArray<NString>& out) const;
    // The registered languages (in id order), then the top folders of the
    // user's localization folder that name neither one of them nor "English".
    void GetLanguageNames(NArray<NString>& out) const;
    // Sums the statistics of every file; translated / total, 0 without keys.
    float GetTranslationStats(int32_t& total, int32_t& translated) const;
    // Keys of every default table, and the words of their texts.
    void CountDefaultStrings(int32_t& entries, int32_t& words) const;

    // ---- Translation table ----
    // Every default text and the keys that hold it, in text order.
    void CollectDefaultTexts(NLocTextUses& out) const;
    // The "table.csv" text for translators: every distinct default text once,
    // most used first, with an empty column for the translation.
    std::string BuildExportCsv() const;
    // Writes it to "English\table.csv" of the user's localization folder
    // through a temporary file; false when it cannot be written.
    bool ExportCsv() const;
    // Reads "table.csv" from the folder of the current language, writes each
    // translated text into that folder's string files (keeping what they
    // held) and reloads the language. Returns the line to show the user.
    NString ImportCsv();

    // ---- Test mode ----
    void SetTestMode(bool on) { mTestMode = on; }

    bool HasLocalized() const { return mHasLocalized; }
    const NString& GetLocalizedPath() const { return mLocalizedPath; }
    const NArray<NLocFile>& GetFiles() const { return mFiles; }

private:
    NLocMgr() = default;

    bool mTestMode = false;     // set by "TestLoc" and the language "xxx"
    bool mHasLocalized = false; // a language other than the default is loaded
    NString mLocalizedPath;     // the language given to SetLocalizedPath
    NArray<NLocFile> mFiles;    // in registration order
    NTreeMap<NHashedString, NIniFile> mDefaultTables;   // file id -> texts
    NTreeMap<NHashedString, NIniFile> mLocalizedTables; // file id -> texts
    NTreeMap<NHashedString, NLocStats> mStats;          // file id -> counts
    NTreeMap<NHashedString, NTextPair> mLanguages;      // language id -> name, prefix
};
