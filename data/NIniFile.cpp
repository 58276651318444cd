/*
 * Keeps ini text as a map from section id to a map from key id to value, and writes it back out.
 * Load and Parse first empty the map through Reset, then run NIniParser, which hands entries to
 * AddEntry with this object as the context. Reset also fixes the case rule AddEntry makes its ids
 * by, so it has to come before parsing: Load passes false, Parse passes true.
 */
#include "data/NIniFile.h"

#include "core/NLog.h"
#include "core/TextFormat.h"
#include "core/UserFile.h"
#include "data/NIniParser.h"
#include "data/NStreamMgr.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

bool NIniFile::Load(const char* path, bool fromDisk, int32_t maxBytes)
{
    Reset(false);
    if (path == nullptr)
        return false;

    if (fromDisk)
    {
        std::vector<uint8_t> bytes;
        // A negative maxBytes becomes 0 before the cast; cast as it is, -1 would turn into a huge
        // size and leave kMaxDiskBytes as the only limit.
        const size_t cap = std::min(static_cast<size_t>(std::max<int32_t>(maxBytes, 0)), kMaxDiskBytes);
        if (ReadUserFile(path, cap, bytes) != NUserFileRead::kRead || bytes.empty())
            return false;
        const char* text = reinterpret_cast<const char*>(bytes.data());
        // The parser stops at a NUL: what follows it is not read.
        if (const void* nul = memchr(text, '\0', bytes.size()))
            KeepUnreadUserFile(path, FormatTempString("a NUL byte at offset %zu ends the text",
                                                      static_cast<size_t>(static_cast<const char*>(nul) - text)));
        NIniParser parser;
        parser.Parse(text, static_cast<uint32_t>(bytes.size()), &NIniFile::AddEntry, this);
        return true;
    }

    NStreamMgr* streams = NStreamMgr::GetInstance();
    // A file that no source holds gives false without a report; the report below is for one that
    // was found but not read.
    if (streams->FindSource(path, false) < 0)
        return false;
    std::unique_ptr<char[]> buffer;
    // Stays -1 when the size test skips the read, so the single check after it covers a refused
    // file as well.
    int32_t size = -1;
    // Sized first: a huge file is refused before anything is allocated for it.
    if (streams->GetFileSize(path) <= maxBytes)
        streams->ReadFileIfPresent(path, true, size, buffer);
    if (size < 0 || buffer == nullptr)
    {
        ReportFileProblem(FormatTempString("Ini file %s cannot be read or is larger than %d bytes; ignored", path,
                                           static_cast<int>(maxBytes)));
        return false;
    }
    // An empty file gives false, as on the disk path, but is not reported as a problem.
    if (size == 0)
        return false;
    NIniParser parser;
    parser.Parse(buffer.get(), static_cast<uint32_t>(size), &NIniFile::AddEntry, this);
    return true;
}

void NIniFile::Parse(const char* text, uint32_t length)
{
    Reset(true);
    NIniParser parser;
    parser.Parse(text, length, &NIniFile::AddEntry, this);
}

void NIniFile::AddEntry(const char* section, const char* key, const char* value, void* context)
{
    NIniFile* doc = static_cast<NIniFile*>(context);
    // Entries outside a section are filed under the null id, which Save recognises and writes
    // without a header line.
    const NHashedString sectionId =
        section != nullptr ? NHashedString::FromText(section, doc->mCaseSensitive) : gNullNameId;
    const NHashedString keyId = key != nullptr ? NHashedString::FromText(key, doc->mCaseSensitive) : gNullNameId;
    // A section that appears twice is merged, because GetSection returns the map already there;
    // for a repeated key the last value stays.
    doc->GetSection(sectionId).Set(keyId, NString(value));
}

NIniFile::KeyMap& NIniFile::GetSection(NHashedString section)
{
    return mSections.FindOrInsert(section);
}

bool NIniFile::GetValue(NHashedString section, NHashedString key, NString& out) const
{
    const SectionMap::Node* sectionNode = mSections.FindNode(section);
    if (sectionNode == nullptr)
        return false;
    const KeyMap::Node* keyNode = sectionNode->GetValue().FindNode(key);
    if (keyNode == nullptr)
        return false;
    out = keyNode->GetValue();
    return true;
}

bool NIniFile::Save(const char* path) const
{
    std::string text;
    bool first = true;
    // Sections and keys are written in the order of the map and not in that of the text they were
    // read from.
    for (const SectionMap::Node* section = mSections.GetFirst(); section != nullptr; section = section->Successor())
    {
        if (section->GetKey() != gNullNameId)
        {
            const char* name = section->GetKey().GetText();
            // An empty line goes before each header except at the very start: sections A and B
            // give [A], its keys, an empty line, then [B].
            text += FormatTempString("%s[%s]\r\n", first ? "" : "\r\n", name != nullptr ? name : "");
        }
        first = false;
        const KeyMap& keys = section->GetValue();
        for (const KeyMap::Node* key = keys.GetFirst(); key != nullptr; key = key->Successor())
        {
            const char* name = key->GetKey().GetText();
            text += name != nullptr ? name : "";
            text += ": ";
            text.append(key->GetValue().GetText(), static_cast<size_t>(key->GetValue().GetByteLength()));
            text += "\r\n";
        }
    }
    return WriteUserFile(path, text.data(), text.size());
}

void NIniFile::Reset(bool caseSensitive)
{
    mSections.Clear();
    mCaseSensitive = caseSensitive;
}

int GetEngineVersion(const NIniFile& versionDocument)
{
    static const NHashedString versionSection = NHashedString::FromText("Version");
    static const NHashedString engineVersionKey = NHashedString::FromText("EngineVersion");
    NString value;
    if (!versionDocument.GetValue(versionSection, engineVersionKey, value))
        return 0;
    // A text that does not begin with a number gives 0, the same as a missing entry; "12b" gives
    // 12.
    return atoi(value.GetText());
}
