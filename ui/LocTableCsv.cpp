/*
 * Quotes fields for the translation table, and reads a table back to file its translations under
 * the keys that use each English text. ReadCsvRecords walks the bytes once, collecting fields in a
 * CsvRecord and handing each finished record to a callback. ApplyTranslationTable passes
 * ApplyRecord there, which keeps its counts and target documents in an ImportState.
 */
#include "ui/LocTableCsv.h"

#include <cstring>

namespace
{
struct CsvRecord
{
    NArray<NString> fields;
    std::string field;
    bool quoted = false;  // inside a quoted field
    bool started = false; // the record holds a byte or a separator
};

void EndField(CsvRecord& record)
{
    // Fields past the limit are dropped but still parsed, so the end of the record is found all
    // the same.
    if (record.fields.GetCount() < kMaxCsvFields)
        record.fields.Add(NString::FromOutsideText(record.field.data(), static_cast<int>(record.field.size())));
    record.field.clear();
}

// Delivers the record unless it is a blank line; true when it counted.
bool EndRecord(CsvRecord& record, NCsvRecordFn onRecord, void* context)
{
    // A line holding just a comma or an empty pair of quotes is a record, not a blank line. The
    // quoted flag needs no reset here, as this runs outside quotes or at the end of the input.
    const bool blank = !record.started;
    if (!blank)
    {
        EndField(record);
        onRecord(record.fields, context);
    }
    record.fields.RemoveAll();
    record.field.clear();
    record.started = false;
    return !blank;
}

struct ImportState
{
    const NLocTextUses* uses;
    NTreeMap<NHashedString, NIniFile>* documents;
    NLocImportCounts counts;
    bool first = true;
};

void ApplyRecord(const NArray<NString>& fields, void* context)
{
    ImportState& state = *static_cast<ImportState*>(context);
    // There is a fields[0], since EndRecord adds a field before each delivery. Without a header
    // the first record counts as a row.
    const bool header = state.first && fields[0].EqualsNoCase("Entry");
    state.first = false;
    if (header)
        return;
    ++state.counts.rows;
    if (fields.GetCount() < 3 || fields[2].Trim().IsEmpty())
        return;
    const NString& translation = fields[2];
    const auto* uses = state.uses->FindNode(fields[1]);
    if (!uses)
    {
        ++state.counts.unmatched;
        return;
    }
    if (strchr(translation.GetText(), '\r') || strchr(translation.GetText(), '\n'))
    {
        ++state.counts.refused;
        return;
    }
    // If two keys hold "Yes", a row translating it to "Oui" sets both, while rows and texts each
    // rise by one.
    for (const NLocKey& key : uses->GetValue())
        state.documents->FindOrInsert(key.file).GetSection(key.section).Set(key.key, translation);
    ++state.counts.texts;
}
} // namespace

void AppendCsvField(std::string& out, const NString& text)
{
    const char* bytes = text.GetText();
    if (!strchr(bytes, ',') && !strchr(bytes, '"'))
    {
        out.append(bytes, static_cast<size_t>(text.GetByteLength()));
        return;
    }
    // The text Say "hi", now comes out as "Say ""hi"", now".
    out += '"';
    for (const char* at = bytes; *at; ++at)
    {
        if (*at == '"')
            out += '"';
        out += *at;
    }
    out += '"';
}

uint32_t ReadCsvRecords(const char* bytes, uint32_t size, uint32_t maxRecords, NCsvRecordFn onRecord, void* context)
{
    uint32_t at = 0;
    if (size >= 3 && memcmp(bytes, "\xEF\xBB\xBF", 3) == 0)
        at = 3;
    uint32_t delivered = 0;
    CsvRecord record;
    for (; at < size && delivered < maxRecords; ++at)
    {
        const char c = bytes[at];
        if (record.quoted)
        {
            // Inside quotes, commas and line breaks are plain text; of two quotes in a row one is
            // kept, and a single one ends the quoting.
            if (c != '"')
                record.field += c;
            else if (at + 1 < size && bytes[at + 1] == '"')
                record.field += bytes[++at];
            else
                record.quoted = false;
            continue;
        }
        if (c == '\r' || c == '\n')
        {
            if (c == '\r' && at + 1 < size && bytes[at + 1] == '\n')
                ++at;
            delivered += EndRecord(record, onRecord, context) ? 1 : 0;
            continue;
        }
        record.started = true;
        if (c == ',')
            EndField(record);
        else if (c == '"' && record.field.empty())
            record.quoted = true;
        else
            record.field += c;
    }
    // Delivers a last record that has no line break after it; if the input ended with a break,
    // this counts nothing.
    if (delivered < maxRecords)
        delivered += EndRecord(record, onRecord, context) ? 1 : 0;
    return delivered;
}

NLocImportCounts ApplyTranslationTable(const char* bytes, uint32_t size, const NLocTextUses& uses,
                                       NTreeMap<NHashedString, NIniFile>& documents)
{
    ImportState state{&uses, &documents, {}, true};
    const uint32_t records = ReadCsvRecords(bytes, size, kMaxCsvRecords, &ApplyRecord, &state);
    state.counts.truncated = records >= kMaxCsvRecords;
    return state.counts;
}
