#pragma once
// The translation table "table.csv": comma-separated records, one per
// distinct English text ("Entry,English,Translated"), written for
// translators and read back once they filled the last column. A field that
// holds a comma or a double quote is enclosed in double quotes, each double
// quote inside doubled; a quoted field may also hold line breaks, as
// spreadsheet programs write them.
//
// The table comes back from the user's folder, so it is outside input: the
// reader works over a byte span, keeps at most a few fields of a record and
// stops after a number of records; texts lose stray rich-text markers and end
// at a zero byte. Stateless; any thread.

#include "core/NArray.h"
#include "core/NHashedString.h"
#include "core/NString.h"
#include "core/NTreeMap.h"
#include "data/NIniFile.h"
#include "ui/NLocMgr.h"

#include <cstdint>
#include <string>

// Fields kept of each record; later ones are read past.
inline constexpr uint32_t kMaxCsvFields = 4;
// Records read from one table; the engine's tables hold a few hundred.
inline constexpr uint32_t kMaxCsvRecords = 65536;
// Larger tables are refused unread.
inline constexpr int32_t kMaxCsvBytes = 4 * 1024 * 1024;

// Appends text as one field: unchanged, or quoted when it holds ',' or '"'.
void AppendCsvField(std::string& out, const NString& text);

// Called once per record with its first fields (at most kMaxCsvFields).
using NCsvRecordFn = void (*)(const NArray<NString>& fields, void* context);

// Reads the records of size bytes (an optional UTF-8 byte-order mark first;
// records end at CR LF, LF or CR outside quotes; blank lines are skipped).
// Returns the records delivered, at most maxRecords.
uint32_t ReadCsvRecords(const char* bytes, uint32_t size, uint32_t maxRecords, NCsvRecordFn onRecord,
                        void* context);

// What a translation table gave.
struct NLocImportCounts
{
    int32_t rows = 0;      // records after the header
    int32_t texts = 0;     // rows whose translation was taken
    int32_t unmatched = 0; // translated rows whose English text no table holds
    int32_t refused = 0;   // translations holding a line break, which a string file cannot
    bool truncated = false; // kMaxCsvRecords records were read; any later ones were not
};

// Gives the translation of every filled row to each key that holds its
// English text (uses), in documents keyed by file id.
NLocImportCounts ApplyTranslationTable(const char* bytes, uint32_t size, const NLocTextUses& uses,
                                       NTreeMap<NHashedString, NIniFile>& documents);
