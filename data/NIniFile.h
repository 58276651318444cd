#pragma once
// An ini document: what NIniParser delivers, kept as a map from section id to
// a map from key id to the value text, answered by lookups and written back.
// Keys before the first section header belong to the section of the null name.
// Maps are walked in ascending id order (not file order, not text order).
//
// Loading through the stream manager or from disk registers names ignoring
// ASCII case; parsing text in memory keeps case. Missing or empty files leave
// the document empty, silently; a file over the caller's size cap is logged
// and left unread. Files on disk are the player's (the console history,
// dumped string tables, translations): they are read and written as user
// files (core/UserFile.h), so one that was not read whole is kept before it is
// written again.
//
// A document belongs to one thread at a time; its owner keeps it (the version
// document lives as long as the application, the console history for one load
// or save).

#include "core/NHashedString.h"
#include "core/NString.h"
#include "core/NTreeMap.h"

#include <cstddef>
#include <cstdint>

class NIniFile
{
public:
    using KeyMap = NTreeMap<NHashedString, NString>;
    using SectionMap = NTreeMap<NHashedString, KeyMap>;

    // Empties the document and reads the file, through the stream manager or,
    // with fromDisk set, straight from disk (a NUL byte ends the text, and the
    // file then counts as not read whole). False when there was nothing to
    // read; also, logged, when the file holds more than maxBytes (at most
    // kMaxDiskBytes from disk) or cannot be read although it is there.
    bool Load(const char* path, bool fromDisk, int32_t maxBytes = 0x7FFFFFFE);
    // Empties the document and parses length bytes of text, keeping case.
    void Parse(const char* text, uint32_t length);
    // NIniParser callback: stores the value (null gives the empty text) under
    // (section, key), replacing an earlier one; context is the NIniFile.
    static void AddEntry(const char* section, const char* key, const char* value, void* context);

    // The key map of a section, inserted empty when missing.
    KeyMap& GetSection(NHashedString section);
    // False (nothing inserted) when the section or the key is missing.
    bool GetValue(NHashedString section, NHashedString key, NString& out) const;
    const SectionMap& GetSections() const { return mSections; }

    // Writes "[Section]" headers (a blank line before all but the first; none
    // for the null section) and "Key: Value" lines, CR LF ended, as a user
    // file (WriteUserFile). False when it cannot be written.
    bool Save(const char* path) const;

    // Largest file Load reads from disk.
    static constexpr size_t kMaxDiskBytes = 4u * 1024 * 1024;

private:
    void Reset(bool caseSensitive);

    SectionMap mSections;
    bool mCaseSensitive = false; // for section and key names alike
};

// The engine change-list number: the integer value (atoi) of [Version]
// EngineVersion in the application's version document ("Version.ini"); 0 when
// the key is missing.
int GetEngineVersion(const NIniFile& versionDocument);
