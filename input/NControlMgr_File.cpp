// "ControlBindings.bnd": the player's bindings and the per-device
// translations, little-endian, with a magic, a format version and the
// program's build tag. Each program keeps its own file in the shared Config
// folder ("ControlBindings.bnd" for tag "tosk", "ControlBindings_VELK.bnd"
// for "velk"), and a file one does not use is kept, never written over.
//
//   "xbnd", u32 version (5), the build tag ("tosk" or "velk")
//   from version 4: u32 devices; per device (ascending key): u32 key,
//     from version 5 u32 n + n name bytes; u32 rows; rows x 6 u32
//   u32 groups; per group: u32 n + name with its zero, u32 controls;
//     per control: u32 n + name with its zero, u32 bindings; bindings x 3 u32

#include "core/AsciiCase.h"
#include "core/FileUtil.h"
#include "core/NLog.h"
#include "core/TextFormat.h"
#include "data/LittleEndian.h"
#include "core/UserFile.h"
#include "input/ControlAppServices.h"
#include "input/NControlMgr.h"
#include "input/NDeviceTranslations.h"
#include "input/NInputHandler.h"

#include <cstring>
#include <iterator>
#include <string>

namespace
{
constexpr uint32_t kVersion = 5;
constexpr char kMagic[4] = {'x', 'b', 'n', 'd'};
constexpr char kIgnoredMagic[4] = {'.', 'b', 'n', 'd'};
// Far above any file the program writes (the defaults take about 2 KB); it
// keeps the work of reading a damaged or hostile file small.
constexpr size_t kMaxFileBytes = 64 * 1024;

void AppendBinding(std::vector<uint8_t>& out, const NControlBinding& binding)
{
    AppendLE32(out, static_cast<uint32_t>(binding.mKind));
    AppendLE32(out, static_cast<uint32_t>(binding.mCode));
    AppendLE32(out, binding.mValue);
}

void AppendName(std::vector<uint8_t>& out, NHashedString name)
{
    const char* text = name.GetText() ? name.GetText() : "";
    const uint32_t length = static_cast<uint32_t>(strlen(text)) + 1;
    AppendLE32(out, length);
    out.insert(out.end(), text, text + length);
}

// Reads words and byte runs, never past the end.
struct ByteReader
{
    std::span<const uint8_t> bytes;
    size_t at = 0;

    bool Word(uint32_t& out)
    {
        if (bytes.size() - at < 4)
            return false;
        out = LoadLE32(bytes.data() + at);
        at += 4;
        return true;
    }
    bool Run(uint32_t length, const uint8_t*& out)
    {
        if (bytes.size() - at < length)
            return false;
        out = bytes.data() + at;
        at += length;
        return true;
    }
    bool Binding(NControlBinding& out)
    {
        uint32_t kind = 0;
        uint32_t code = 0;
        uint32_t value = 0;
        if (!Word(kind) || !Word(code) || !Word(value))
            return false;
        out = NControlBinding();
        out.mKind = static_cast<int32_t>(kind);
        out.mCode = static_cast<int32_t>(code);
        out.mValue = value;
        return true;
    }
    // A stored name with its zero byte; an unusable one reads as empty.
    // Names are matched later against the registry's own, so a file never
    // adds names of its own to the process's name registry.
    bool Name(std::string& out)
    {
        uint32_t length = 0;
        const uint8_t* text = nullptr;
        if (!Word(length) || !Run(length, text))
            return false;
        out.clear();
        if (length > 0 && text[length - 1] == 0)
            out = reinterpret_cast<const char*>(text);
        return true;
    }
};

struct StoredDevice
{
    uint32_t key = 0;
    NString name;
    NArray<NDeviceTranslation> rows;
};

struct StoredControl
{
    std::string group;
    std::string control;
    NArray<NControlBinding> bindings;
};

// The whole file, checked before anything of it is applied.
struct StoredBindings
{
    NArray<StoredDevice> devices;
    NArray<StoredControl> controls;
};

// 1 read, 0 not this program's file (why says what it is), -1 damaged.
int32_t ParseBindings(std::span<const uint8_t> bytes, StoredBindings& out, std::string& why)
{
    ByteReader reader{bytes};
    const uint8_t* magic = nullptr;
    if (!reader.Run(4, magic))
        return -1;
    if (memcmp(magic, kIgnoredMagic, 4) == 0)
    {
        why = "it begins with \".bnd\", a kind of file this program does not read";
        return 0;
    }
    uint32_t version = 0;
    const uint8_t* tag = nullptr;
    if (!reader.Word(version))
        return -1;
    if (version < 3)
    {
        why = "its format version " + std::to_string(version) + " is older than 3";
        return 0;
    }
    // A later program's file: its layout after the header is not known here.
    if (version > kVersion)
    {
        why = "its format version " + std::to_string(version) + " is newer than " + std::to_string(kVersion) +
              ", the newest this program reads";
        return 0;
    }
    if (!reader.Run(4, tag))
        return -1;
    if (memcmp(tag, NInputHandler::GetInstance()->GetBuildTag(), 4) != 0)
    {
        std::string shown;
        for (int i = 0; i < 4; ++i)
            shown += tag[i] >= 0x20 && tag[i] < 0x7F ? char(tag[i]) : '?';
        why = "it holds the bindings of another program (build tag \"" + shown + "\")";
        return 0;
    }

    if (version >= 4)
    {
        uint32_t deviceCount = 0;
        if (!reader.Word(deviceCount))
            return -1;
        for (uint32_t d = 0; d < deviceCount; ++d)
        {
            StoredDevice device;
            if (!reader.Word(device.key))
                return -1;
            if (version >= 5)
            {
                uint32_t length = 0;
                const uint8_t* name = nullptr;
                if (!reader.Word(length) || !reader.Run(length, name))
                    return -1;
                device.name = NString::FromOutsideText(reinterpret_cast<const char*>(name), static_cast<int>(length));
            }
            else
            {
                device.name = "(Unknown)";
            }
            uint32_t rowCount = 0;
            if (!reader.Word(rowCount))
                return -1;
            for (uint32_t r = 0; r < rowCount; ++r)
            {
                NDeviceTranslation row;
                if (!reader.Binding(row.mDefaultInput) || !reader.Binding(row.mNewInput))
                    return -1;
                device.rows.Add(row);
            }
            out.devices.Add(device);
        }
    }

    uint32_t groupCount = 0;
    if (!reader.Word(groupCount))
        return -1;
    for (uint32_t g = 0; g < groupCount; ++g)
    {
        std::string group;
        uint32_t controlCount = 0;
        if (!reader.Name(group) || !reader.Word(controlCount))
            return -1;
        for (uint32_t c = 0; c < controlCount; ++c)
        {
            StoredControl control;
            control.group = group;
            uint32_t bindingCount = 0;
            if (!reader.Name(control.control) || !reader.Word(bindingCount))
                return -1;
            for (uint32_t b = 0; b < bindingCount; ++b)
            {
                NControlBinding binding;
                if (!reader.Binding(binding))
                    return -1;
                control.bindings.Add(binding);
            }
            out.controls.Add(control);
        }
    }
    return 1;
}

// The entry of the list whose name is text (ASCII case ignored), or null.
template <typename T>
T* FindByName(const NArray<T*>& list, const std::string& text)
{
    if (text.empty())
        return nullptr;
    for (T* entry : list)
    {
        const char* name = entry->mId.GetText();
        if (name && EqualsAsciiNoCase(name, text.c_str()))
            return entry;
    }
    return nullptr;
}
} // namespace

std::vector<uint8_t> NControlMgr::BuildBindingsFile() const
{
    std::vector<uint8_t> out(std::begin(kMagic), std::end(kMagic));
    AppendLE32(out, kVersion);
    const char* tag = NInputHandler::GetInstance()->GetBuildTag();
    out.insert(out.end(), tag, tag + 4);

    NTreeMap<uint32_t, NDeviceTranslationSet>& map = NDeviceTranslations::GetInstance()->GetMap();
    AppendLE32(out, map.GetCount());
    for (NTreeIterator<uint32_t, NDeviceTranslationSet> it(map); it.IsAtEntry(); it.Next())
    {
        const NDeviceTranslationSet& entry = it.GetValue();
        AppendLE32(out, it.GetKey());
        AppendCountedString(out, entry.mName.GetText(), static_cast<uint32_t>(entry.mName.GetByteLength()));
        AppendLE32(out, entry.mRows.GetCount());
        for (const NDeviceTranslation& row : entry.mRows)
        {
            AppendBinding(out, row.mDefaultInput);
            AppendBinding(out, row.mNewInput);
        }
    }

    AppendLE32(out, mGroups.GetCount());
    for (const NControlGroup* group : mGroups)
    {
        AppendName(out, group->mId);
        AppendLE32(out, group->mControls.GetCount());
        for (const NControl* control : group->mControls)
        {
            AppendName(out, control->mId);
            AppendLE32(out, control->mBindings.GetCount());
            for (const NControlBinding& binding : control->mBindings)
                AppendBinding(out, binding);
        }
    }
    return out;
}

bool NControlMgr::WriteBindings(const char* path) const
{
    const std::vector<uint8_t> bytes = BuildBindingsFile();
    if (WriteUserFile(path, reinterpret_cast<const char*>(bytes.data()), bytes.size()))
        return true;
    ReportFileProblem(FormatTempString("Control bindings could not be written to %s", ShownPath(path).c_str()));
    return false;
}

void NControlMgr::ReadBindings(const char* path)
{
    ClearAllBindings(false);
    if (NControlAppServices* app = GetControlAppServices())
        app->SetUpDefaultBindings();
    ApplyDeviceTranslations();

    // A file this program does not use is never written over: the user-file
    // layer keeps it under another name before the next write, and says so.
    std::vector<uint8_t> bytes;
    switch (ReadUserFile(path, kMaxFileBytes, bytes))
    {
    case NUserFileRead::kMissing:
        WriteBindings(path);
        return;
    case NUserFileRead::kNotReadWhole:
        return;
    case NUserFileRead::kRead:
        break;
    }
    std::string why;
    const int32_t result = ReadBindingsBytes(bytes, &why);
    if (result < 0)
        KeepUnreadUserFile(path, "it is damaged: it ends early or its counts do not fit; the default bindings are used");
    else if (result == 0)
        KeepUnusedUserFile(path, (why + "; the default bindings are used").c_str());
}

int32_t NControlMgr::ReadBindingsBytes(std::span<const uint8_t> bytes, std::string* why)
{
    StoredBindings stored;
    std::string ignored;
    const int32_t result = ParseBindings(bytes, stored, why ? *why : ignored);
    if (result <= 0)
        return result;

    NDeviceTranslations* translations = NDeviceTranslations::GetInstance();
    for (const StoredDevice& device : stored.devices)
    {
        NDeviceTranslationSet& entry = translations->FindOrAdd(device.key);
        entry.mName = device.name;
        entry.mRows = device.rows;
    }

    // The same outcome as binding one by one (each stored input taken from
    // the whole group first); the resolved lists are rebuilt once at the end.
    for (const StoredControl& entry : stored.controls)
    {
        NControlGroup* group = FindByName(mGroups, entry.group);
        NControl* control = group ? FindByName(group->mControls, entry.control) : nullptr;
        if (!control)
            continue;
        control->mBindings.SetCount(0);
        for (const NControlBinding& binding : entry.bindings)
        {
            for (NControl* other : group->mControls)
            {
                for (uint32_t i = other->mBindings.GetCount(); i-- > 0;)
                {
                    if (other->mBindings[i].Matches(binding))
                        other->mBindings.RemoveAt(i);
                }
            }
            control->mBindings.Add(binding);
        }
    }
    ApplyDeviceTranslations();
    return 1;
}
