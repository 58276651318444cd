// The translation table of the localization manager: the export of every
// English text for translators and the import of their translations.

#include "ui/NLocMgr.h"

#include "core/FileUtil.h"
#include "core/NLog.h"
#include "core/NStringMap.h"
#include "core/TextFormat.h"
#include "core/UserFile.h"
#include "platform/Platform.h"
#include "ui/LocTableCsv.h"

#include <cstdio>
#include <cstring>
#include <memory>

namespace
{
// Texts that differ only in punctuation, spacing or case, written together.
struct ExportGroup
{
    NString reduced; // the identifier characters of the texts, in lower case
    int32_t occurrences = 0; // keys holding any text of the group
    NArray<const NLocTextUses::Node*> texts; // in text order
};

// More occurrences first, then the longer reduced text, then the reduced texts
// compared without regard to case.
int CompareGroups(ExportGroup* const* a, ExportGroup* const* b, void*)
{
    // A negative result sorts a first, so a group with 12 occurrences precedes one with 3 whatever
    // their lengths.
    if ((*a)->occurrences != (*b)->occurrences)
        return (*a)->occurrences > (*b)->occurrences ? -1 : 1;
    const int lengthA = (*a)->reduced.GetByteLength();
    const int lengthB = (*b)->reduced.GetByteLength();
    if (lengthA != lengthB)
        return lengthA > lengthB ? -1 : 1;
    // Reduced texts are in lower case already.
    return strcmp((*a)->reduced.GetText(), (*b)->reduced.GetText());
}

// Whether the file holds anything (or cannot be looked into): such a file is
// never replaced by one made without its contents.
bool HoldsBytes(const char* path)
{
    // A failed open answers true: the caller then leaves the file alone instead of saving over
    // contents it never saw.
    FILE* file = PlatformFileOpen(path, "rb");
    if (!file)
        return true;
    const bool any = fgetc(file) != EOF;
    fclose(file);
    return any;
}
} // namespace

// Turns the tables inside out, from key to text into text to keys. A text stored under three keys
// ends as one node holding three NLocKey entries. Entries are added to whatever out already holds,
// so callers pass an empty map.
void NLocMgr::CollectDefaultTexts(NLocTextUses& out) const
{
    for (const auto* table = mDefaultTables.GetFirst(); table; table = table->Successor())
    {
        for (const auto* section = table->GetValue().GetSections().GetFirst(); section;
             section = section->Successor())
        {
            for (const auto* key = section->GetValue().GetFirst(); key; key = key->Successor())
                out.FindOrInsert(key->GetValue()).Add(NLocKey{table->GetKey(), section->GetKey(), key->GetKey()});
        }
    }
}

// Works in three passes: gather the texts with their keys, group them by reduced text, then sort
// the groups and write one row per distinct text. The groups decide just the order of rows;
// differently punctuated variants keep rows of their own, next to each other.
std::string NLocMgr::BuildExportCsv() const
{
    NLocTextUses uses;
    CollectDefaultTexts(uses);
    NTreeMap<NString, ExportGroup> groups;
    for (const NLocTextUses::Node* text = uses.GetFirst(); text; text = text->Successor())
    {
        // "Start Game" and "START GAME!" both reduce to "startgame" and so land in the same group.
        const NString reduced = text->GetKey().KeepIdentifierChars().ToLower();
        ExportGroup& group = groups.FindOrInsert(reduced);
        group.reduced = reduced;
        // Counts keys rather than texts: two variants used by 4 keys and 1 key give the group 5
        // occurrences.
        group.occurrences += static_cast<int32_t>(text->GetValue().GetCount());
        // The group stores a pointer to a node of uses, which therefore has to outlive the groups
        // and stay unchanged from here on.
        group.texts.Add(text);
    }
    NArray<ExportGroup*> order;
    // The sort moves pointers, not groups. They point into the nodes of the map, so nothing may be
    // inserted or removed while order is in use.
    for (auto* group = groups.GetFirst(); group; group = group->Successor())
        order.Add(&group->GetValue());
    // Reduced texts are unique as map keys, so two different groups never compare equal and the
    // row order does not depend on how the sort treats ties.
    QuickSort(order.GetItems(), order.GetCount(), &CompareGroups, nullptr);

    std::string csv = "Entry,English,Translated\r\n";
    int entry = 0;
    for (const ExportGroup* group : order)
    {
        for (const NLocTextUses::Node* text : group->texts)
        {
            // Numbering starts at 1 and runs on across groups.
            csv += std::to_string(++entry);
            csv += ',';
            AppendCsvField(csv, text->GetKey());
            // The closing comma leaves the Translated column empty, ready to be filled in.
            csv += ",\r\n";
        }
    }
    return csv;
}

bool NLocMgr::ExportCsv() const
{
    char folder[kMaxPathBytes];
    if (!GetLocalizationFolder(folder, true))
        return false;
    const NString english = NString(folder) + "English";
    // The result is not looked at, because a folder that could not be made shows up as a failed
    // write below.
    PlatformMakeDirectory(english.GetText());
    const NString path = english + "\\table.csv";
    const std::string csv = BuildExportCsv();
    if (WriteUserFile(path.GetText(), csv.data(), csv.size()))
        return true;
    ReportFileProblem(
        FormatTempString("The translation table %s cannot be written", ShownPath(path.GetText()).c_str()));
    return false;
}

// Every outcome is told through the returned text. All checks on the language and the table come
// before the first string file is touched, so an early return has changed nothing on disk.
NString NLocMgr::ImportCsv()
{
    const NString language = mLocalizedPath;
    if (language.IsEmpty())
        return NString("No language is set: choose one with \"language <name>\", then import its table.csv");
    if (mLanguages.Contains(NHashedString::FromText(language.GetText())))
        return NString(FormatTempString("\"%s\" comes with the program; only a language folder takes an import",
                                        language.GetText()));
    char folder[kMaxPathBytes];
    // The name becomes part of a path below, so it is checked before any path is built from it.
    if (!IsPlainFolderName(language.GetText()) || !GetLocalizationFolder(folder, false))
        return NString(FormatTempString("\"%s\" names no folder of the localization folder", language.GetText()));
    const NString languageFolder = NString(folder) + language + "\\";
    const NString tablePath = languageFolder + "table.csv";

    FILE* file = PlatformFileOpen(tablePath.GetText(), "rb");
    char* bytes = nullptr;
    // A size of -1 stands for a file that did not open, which lets one test below cover that and a
    // failed read.
    const int size = file ? ReadRestOfFile(file, &bytes, kMaxCsvBytes) : -1;
    if (file)
        fclose(file);
    // Takes the buffer over before the size is tested, so the early return frees it too; a null
    // pointer is fine here.
    const std::unique_ptr<char[]> owned(bytes);
    if (size < 0)
        return NString(FormatTempString("%s cannot be read or is larger than %d bytes",
                                        ShownPath(tablePath.GetText()).c_str(), kMaxCsvBytes));

    NLocTextUses uses;
    // The same collection the export writes from, so the English column of an exported table finds
    // its texts again.
    CollectDefaultTexts(uses);
    NTreeMap<NHashedString, NIniFile> documents;
    const NLocImportCounts counts = ApplyTranslationTable(bytes, static_cast<uint32_t>(size), uses, documents);

    int32_t written = 0;
    int32_t leftAlone = 0;
    for (const auto* document = documents.GetFirst(); document; document = document->Successor())
    {
        // Documents are keyed by file id; the linear search finds the entry whose name gives the
        // path.
        const NLocFile* entry = mFiles.begin();
        while (entry != mFiles.end() && entry->id != document->GetKey())
            ++entry;
        if (entry == mFiles.end())
            continue;
        // What the file holds already stays, unless the table translates it anew.
        const NString path = languageFolder + entry->name;
        NIniFile merged;
        // A failed load stops the merge just when the file exists and holds bytes. A missing or
        // empty file goes on with merged as the base for a new one.
        if (!merged.Load(path.GetText(), true, kMaxStringFileBytes) && FileExists(path.GetText()) &&
            HoldsBytes(path.GetText()))
        {
            ++leftAlone;
            continue;
        }
        for (const auto* section = document->GetValue().GetSections().GetFirst(); section;
             section = section->Successor())
        {
            NIniFile::KeyMap& keys = merged.GetSection(section->GetKey());
            // Overwrites key by key: if the file has A and B and the table translates B and C, the
            // result has the old A and the new B and C.
            for (const auto* key = section->GetValue().GetFirst(); key; key = key->Successor())
                keys.Set(key->GetKey(), key->GetValue());
        }
        if (merged.Save(path.GetText()))
            ++written;
        else
        {
            ReportFileProblem(
                FormatTempString("The string file %s cannot be written", ShownPath(path.GetText()).c_str()));
            ++leftAlone;
        }
    }
    // Comes after the last save, so the language is set again with the merged files in place.
    SetLocalizedPath(language.GetText(), false);

    NString message(FormatTempString("Imported %d texts from %s into %d string files; %d rows matched no English "
                                     "text, %d held line breaks",
                                     counts.texts, ShownPath(tablePath.GetText()).c_str(), written, counts.unmatched,
                                     counts.refused));
    // Failed loads and failed saves share this count, and the note appears only when there were
    // some.
    if (leftAlone > 0)
        message += FormatTempString("; %d string files could not be read or written and were left as they were",
                                    leftAlone);
    if (counts.truncated)
        message += FormatTempString("; only the first %u records were read", kMaxCsvRecords);
    return message;
}
