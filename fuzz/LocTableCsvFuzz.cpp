// The translation table "table.csv" comes back from the user's folder: any
// bytes must read without passing the length given, every field delivered
// must be free of rich-text markers, no record may hold more than the kept
// fields, and the import may only write keys that hold the English text of
// a row.

#include "fuzz/FuzzInput.h"

#include "ui/LocTableCsv.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace
{
void CheckRecord(const NArray<NString>& fields, void* context)
{
    if (fields.GetCount() == 0 || fields.GetCount() > kMaxCsvFields)
        std::abort();
    for (const NString& field : fields)
    {
        if (std::strchr(field.GetText(), '\x7f') != nullptr)
            std::abort();
    }
    ++*static_cast<uint32_t*>(context);
}

NLocKey Key(const char* section, const char* key)
{
    return NLocKey{NHashedString::FromText("Menus"), NHashedString::FromText(section), NHashedString::FromText(key)};
}
} // namespace

int FuzzOneInput(const uint8_t* data, size_t size)
{
    // An exact-size copy, so reading one byte past the length is caught.
    const std::vector<char> bytes(data, data + size);
    const uint32_t length = static_cast<uint32_t>(bytes.size());

    uint32_t delivered = 0;
    const uint32_t counted = ReadCsvRecords(bytes.data(), length, 64, &CheckRecord, &delivered);
    if (counted != delivered || counted > 64)
        std::abort();

    static const NLocTextUses uses = [] {
        NLocTextUses table;
        table.FindOrInsert(NString("Back")).Add(Key("TitleMenu", "Back"));
        table.FindOrInsert(NString("Back")).Add(Key("PauseMenu", "Back"));
        table.FindOrInsert(NString("Say \"hi\", friend")).Add(Key("TitleMenu", "Hello"));
        return table;
    }();
    NTreeMap<NHashedString, NIniFile> documents;
    const NLocImportCounts counts = ApplyTranslationTable(bytes.data(), length, uses, documents);
    if (counts.texts > counts.rows || counts.unmatched > counts.rows || counts.refused > counts.rows)
        std::abort();
    uint32_t keys = 0;
    for (const auto* document = documents.GetFirst(); document; document = document->Successor())
        for (const auto* section = document->GetValue().GetSections().GetFirst(); section;
             section = section->Successor())
            keys += section->GetValue().GetCount();
    if (keys > 3 || (counts.texts > 0) != (keys > 0))
        std::abort();
    return 0;
}
