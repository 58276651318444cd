/*
 * Keeps one shared table of input translations, keyed by a device's vendor and product numbers,
 * each entry holding a name and rows that pair a default input with a new one. Entries come from a
 * parsed definition tree or from calls that edit the device selected in the input handler. Both
 * ways go through FindOrAdd and append rows, so old rows must be cleared first where they are to
 * be replaced. Saving turns the whole table into XML text and writes it as a user file.
 */
#include "input/NDeviceTranslations.h"

#include "core/AsciiCase.h"
#include "core/NLog.h"
#include "core/NSingletonSlot.h"
#include "core/TextFormat.h"
#include "data/NDefNode.h"
#include "core/FileUtil.h"
#include "core/UserFile.h"
#include "input/NInputHandler.h"

#include <cstdlib>

namespace
{
NSingletonSlot<NDeviceTranslations> gTable;

// Keeps the low 16 bits, so "12345" gives 0x2345. A \"0x\" prefix is accepted, and text without
// hex digits gives 0.
uint16_t ReadHex16(const NString& text)
{
    return static_cast<uint16_t>(strtoul(text.GetText(), nullptr, 16) & 0xFFFF);
}

// Attribute values are outside text: every character XML gives a meaning
// inside a quoted value is escaped.
void AppendEscaped(NString& out, const char* text)
{
    for (const char* at = text; *at; ++at)
    {
        switch (*at)
        {
        case '&':
            out += "&amp;";
            break;
        case '<':
            out += "&lt;";
            break;
        case '>':
            out += "&gt;";
            break;
        case '"':
            out += "&quot;";
            break;
        default:
        {
            // A string of one character, since the text is appended as a zero-terminated string.
            const char one[2] = {*at, '\0'};
            out += one;
            break;
        }
        }
    }
}

// An input that is neither button nor axis writes nothing, which leaves its translation element
// without that child.
void AppendInput(NString& out, const char* element, const NControlBinding& input)
{
    if (input.mKind == NControlBinding::kButton)
        out += FormatTempString("\t\t\t<%s type=\"button\" input=\"%d\" index=\"%d\" />\r\n", element, input.mCode,
                                input.GetIndex());
    else if (input.mKind == NControlBinding::kAxis)
        out += FormatTempString("\t\t\t<%s type=\"axis\" input=\"%d\" speed=\"%f\" />\r\n", element, input.mCode,
                                static_cast<double>(input.GetDirection()));
}
} // namespace

NDeviceTranslations* NDeviceTranslations::GetInstance()
{
    return gTable.GetOrCreate([] { return new NDeviceTranslations(); });
}

void NDeviceTranslations::DestroyTable()
{
    gTable.Destroy();
}

const NDeviceTranslationSet& NDeviceTranslations::Find(uint32_t key)
{
    return mMap.Find(key);
}

NDeviceTranslationSet& NDeviceTranslations::FindOrAdd(uint32_t key)
{
    return mMap.FindOrInsert(key);
}

// With no device selected the key is 0, and the editing calls below then work on the entry with
// key 0.
uint32_t NDeviceTranslations::GetActiveKey()
{
    const NInputDeviceInfo* info = NInputHandler::GetInstance()->GetSelectedDevice();
    return info ? MakeKey(info->mVendor, info->mProduct) : 0;
}

// Empties the rows but keeps the entry and its name. A device not yet in the table gains an empty
// entry.
void NDeviceTranslations::ClearActiveDevice()
{
    FindOrAdd(GetActiveKey()).mRows.SetCount(0);
}

// Appends without looking for a row with the same default input, so setting one input twice leaves
// two rows. Call ClearActiveDevice first when building a new set.
void NDeviceTranslations::SetActiveDeviceRow(const NControlBinding& defaultInput, const NControlBinding& newInput)
{
    FindOrAdd(GetActiveKey()).mRows.Add(NDeviceTranslation{defaultInput, newInput});
}

void NDeviceTranslations::SetActiveDeviceName()
{
    const uint32_t key = GetActiveKey();
    FindOrAdd(key).mName = NInputHandler::GetInstance()->GetActiveDeviceName();
}

// Merges into the table: a device already present takes the new name, but its old rows stay and
// the new ones follow them. Loading the same tree twice therefore doubles the rows.
void NDeviceTranslations::Load(const NDefNode& root)
{
    static const NHashedString devicesId = NHashedString::FromText("Devices");
    static const NHashedString deviceId = NHashedString::FromText("Device");
    static const NHashedString translationId = NHashedString::FromText("Translation");
    static const NHashedString vidId = NHashedString::FromText("VID");
    static const NHashedString pidId = NHashedString::FromText("PID");
    static const NHashedString nameId = NHashedString::FromText("Name");
    static const NHashedString defInputId = NHashedString::FromText("DefInput");
    static const NHashedString newInputId = NHashedString::FromText("NewInput");

    for (const NDefNode& devices : root.GetChildren())
    {
        if (devices.GetName() != devicesId)
            continue;
        for (const NDefNode& device : devices.GetChildren())
        {
            if (device.GetName() != deviceId)
                continue;
            // BuildXml takes the key apart again with the vendor in the upper half: 0x12345678 is
            // written as vid 1234 and pid 5678.
            const uint32_t key = MakeKey(ReadHex16(device.GetAttribute(vidId)), ReadHex16(device.GetAttribute(pidId)));
            NDeviceTranslationSet& entry = FindOrAdd(key);
            entry.mName = device.GetAttribute(nameId);
            for (const NDefNode& translation : device.GetChildren())
            {
                if (translation.GetName() != translationId)
                    continue;
                entry.mRows.Add(NDeviceTranslation{ParseInput(translation.FindChild(0, defInputId)),
                                                   ParseInput(translation.FindChild(0, newInputId))});
            }
        }
    }
}

// Turns one element into a binding: type "axis", input "2" and speed "-1" give axis 2 with speed
// -1. The type is matched without regard to case, and numbers without digits read as 0. Any other
// type gives a default binding, and Load still adds the row.
NControlBinding NDeviceTranslations::ParseInput(const NDefNode& input)
{
    static const NHashedString typeId = NHashedString::FromText("Type");
    static const NHashedString inputId = NHashedString::FromText("Input");
    static const NHashedString indexId = NHashedString::FromText("Index");
    static const NHashedString speedId = NHashedString::FromText("Speed");

    const char* type = input.GetAttribute(typeId).GetText();
    const int32_t code = static_cast<int32_t>(strtol(input.GetAttribute(inputId).GetText(), nullptr, 10));
    if (EqualsAsciiNoCase(type, "button"))
        return NControlBinding::MakeButton(
            code, static_cast<int32_t>(strtol(input.GetAttribute(indexId).GetText(), nullptr, 10)));
    if (EqualsAsciiNoCase(type, "axis"))
        return NControlBinding::MakeAxis(code, strtof(input.GetAttribute(speedId).GetText(), nullptr));
    return NControlBinding();
}

bool NDeviceTranslations::LoadFileBytes(std::span<const uint8_t> bytes)
{
    NDefNode root;
    size_t offset = 0;
    const char* error = nullptr;
    const bool whole = root.ReadFileBytes(bytes, offset, &error);
    // Loaded even when the read reports failure, so whatever the tree holds by then enters the
    // table. The result tells the caller whether the read succeeded, not whether entries were
    // added.
    Load(root);
    return whole;
}

NString NDeviceTranslations::BuildXml() const
{
    NString text = "<devices>\r\n";
    // The iterator is built from a non-const map; the cast serves only that, and the loop changes
    // nothing.
    NTreeMap<uint32_t, NDeviceTranslationSet>& map = const_cast<NTreeMap<uint32_t, NDeviceTranslationSet>&>(mMap);
    for (NTreeIterator<uint32_t, NDeviceTranslationSet> it(map); it.IsAtEntry(); it.Next())
    {
        const uint32_t key = it.GetKey();
        // Four padded digits for each half, so key 0x00120034 gives vid "0012" and pid "0034",
        // which ReadHex16 reads back to the same numbers.
        text += FormatTempString("\t<device vid=\"%04x\" pid=\"%04x\" name=\"", key >> 16, key & 0xFFFF);
        // The name is appended separately rather than through the format call, so that its special
        // characters can be escaped.
        AppendEscaped(text, it.GetValue().mName.GetText());
        text += "\">\r\n";
        for (const NDeviceTranslation& row : it.GetValue().mRows)
        {
            text += "\t\t<translation>\r\n";
            AppendInput(text, "definput", row.mDefaultInput);
            AppendInput(text, "newinput", row.mNewInput);
            text += "\t\t</translation>\r\n";
        }
        text += "\t</device>\r\n";
    }
    text += "</devices>\r\n";
    return text;
}

// Writes every device in the table, not just the active one, under the handler's translations name
// with ".xml" added. A failed write is reported here, so the caller need only act on the result.
bool NDeviceTranslations::Save() const
{
    const NString text = BuildXml();
    const char* fileName = FormatTempString("%s.xml", NInputHandler::GetInstance()->GetTranslationsName());
    if (WriteUserFile(fileName, text.GetText(), static_cast<size_t>(text.GetByteLength())))
        return true;
    ReportFileProblem(FormatTempString("Device translations could not be written to %s", ShownPath(fileName).c_str()));
    return false;
}
