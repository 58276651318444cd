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
//   nothing after the groups
// Controls of another version that this build lacks are written back as read;
// when there are more of them than are kept, the file is kept whole first.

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

#include <algorithm>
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
// What is kept of controls this build does not know stays well inside what
// a file may hold together with this build's own bindings.
constexpr size_t kMaxKeptBytes = kMaxFileBytes / 2;

void AppendBinding(std::vector<uint8_t>& out, const NControlBinding& binding)
{
    AppendLE32(out, static_cast<uint32_t>(binding.mKind));
    AppendLE32(out, static_cast<uint32_t>(binding.mCode));
    AppendLE32(out, binding.mValue);
}

void AppendName(std::vector<uint8_t>& out, const char* text)
{
    const uint32_t length = static_cast<uint32_t>(strlen(text)) + 1;
    AppendLE32(out, length);
    out.insert(out.end(), text, text + length);
}

void AppendName(std::vector<uint8_t>& out, NHashedString name)
{
    AppendName(out, name.GetText() ? name.GetText() : "");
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
    // A stored name: its bytes end with its zero byte and hold no other.
    // Names are matched later against the registry's own, so a file never
    // adds names of its own to the process's name registry.
    bool Name(std::string& out)
    {
        uint32_t length = 0;
        const uint8_t* text = nullptr;
        if (!Word(length) || !Run(length, text))
            return false;
        if (length == 0 || memchr(text, 0, length) != text + length - 1)
        {
            mBadName = true;
            return false;
        }
        out.assign(reinterpret_cast<const char*>(text), length - 1);
        return true;
    }

    bool mBadName = false;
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
int32_t ParseBindingsFrom(ByteReader& reader, StoredBindings& out, std::string& why)
{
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
            // Read in place: a copy of each control would cost its bindings' storage twice.
            StoredControl& control = out.controls[out.controls.Add(StoredControl())];
            control.group = group;
            uint32_t bindingCount = 0;
            if (!reader.Name(control.control) || !reader.Word(bindingCount))
                return -1;
            // A count the bytes left cannot hold fails below; room is only made for what they can.
            control.bindings.Reserve(std::min<size_t>(bindingCount, (reader.bytes.size() - reader.at) / 12));
            for (uint32_t b = 0; b < bindingCount; ++b)
            {
                NControlBinding binding;
                if (!reader.Binding(binding))
                    return -1;
                control.bindings.Add(binding);
            }
        }
    }
    // What follows the groups is no part of the file this program writes.
    if (reader.at != reader.bytes.size())
    {
        why = "it is damaged: " + std::to_string(reader.bytes.size() - reader.at) + " bytes follow its last group";
        return -1;
    }
    return 1;
}

// As ParseBindingsFrom, with why said for every damage.
int32_t ParseBindings(std::span<const uint8_t> bytes, StoredBindings& out, std::string& why)
{
    ByteReader reader{bytes};
    const int32_t result = ParseBindingsFrom(reader, out, why);
    if (result < 0 && why.empty())
        why = reader.mBadName ? "it is damaged: a stored name does not end with its zero byte"
                              : "it is damaged: it ends early or its counts do not fit";
    return result;
}

// The bytes a kept control takes in the file: name, count and bindings.
size_t KeptBytes(const std::string& control, uint32_t bindings)
{
    return 8 + control.size() + 1 + 12 * size_t(bindings);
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

    // Groups the registry lacks, in the order the file gave them.
    std::vector<const std::string*> keptGroups;
    for (const NKeptControl& kept : mKeptControls)
    {
        bool listed = kept.group != nullptr;
        for (const std::string* name : keptGroups)
            listed = listed || EqualsAsciiNoCase(name->c_str(), kept.groupName.c_str());
        if (!listed)
            keptGroups.push_back(&kept.groupName);
    }
    const auto inGroup = [](const NKeptControl& kept, const NControlGroup* group, const std::string* name) {
        return kept.group == group && (group || EqualsAsciiNoCase(kept.groupName.c_str(), name->c_str()));
    };
    const auto appendKept = [&](const NControlGroup* group, const std::string* name) {
        for (const NKeptControl& kept : mKeptControls)
        {
            if (!inGroup(kept, group, name))
                continue;
            AppendName(out, kept.controlName.c_str());
            AppendLE32(out, kept.bindings.GetCount());
            for (const NControlBinding& binding : kept.bindings)
                AppendBinding(out, binding);
        }
    };
    const auto countKept = [&](const NControlGroup* group, const std::string* name) {
        uint32_t count = 0;
        for (const NKeptControl& kept : mKeptControls)
            count += inGroup(kept, group, name) ? 1 : 0;
        return count;
    };

    AppendLE32(out, mGroups.GetCount() + static_cast<uint32_t>(keptGroups.size()));
    for (const NControlGroup* group : mGroups)
    {
        AppendName(out, group->mId);
        AppendLE32(out, group->mControls.GetCount() + countKept(group, nullptr));
        for (const NControl* control : group->mControls)
        {
            AppendName(out, control->mId);
            AppendLE32(out, control->mBindings.GetCount());
            for (const NControlBinding& binding : control->mBindings)
                AppendBinding(out, binding);
        }
        appendKept(group, nullptr);
    }
    for (const std::string* name : keptGroups)
    {
        AppendName(out, name->c_str());
        AppendLE32(out, countKept(nullptr, name));
        appendKept(nullptr, name);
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
        KeepUnreadUserFile(path, (why + "; the default bindings are used").c_str());
    else if (result == 0)
        KeepUnusedUserFile(path, (why + "; the default bindings are used").c_str());
    else if (mDroppedKeptControls > 0)
        // What the next write leaves out is kept whole in the file set aside.
        KeepUnreadUserFile(path, FormatTempString("the bindings of %u controls this program does not know cannot be "
                                                  "kept: those kept already take %zu KB",
                                                  mDroppedKeptControls, kMaxKeptBytes / 1024));
}

int32_t NControlMgr::ReadBindingsBytes(std::span<const uint8_t> bytes, std::string* why)
{
    StoredBindings stored;
    std::string ignored;
    mKeptControls.clear();
    mDroppedKeptControls = 0;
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
    size_t keptBytes = 0;
    for (const StoredControl& entry : stored.controls)
    {
        NControlGroup* group = FindByName(mGroups, entry.group);
        NControl* control = group ? FindByName(group->mControls, entry.control) : nullptr;
        if (!control)
        {
            KeepControl(group, entry.group, entry.control, entry.bindings, keptBytes);
            continue;
        }
        control->mBindings.SetCount(0);
        for (const NControlBinding& binding : entry.bindings)
        {
            RemoveInput(*group, binding);
            control->mBindings.Add(binding);
        }
    }
    ApplyDeviceTranslations();
    return 1;
}

void NControlMgr::KeepControl(NControlGroup* group, const std::string& groupName, const std::string& controlName,
                              const NArray<NControlBinding>& bindings, size_t& keptBytes)
{
    const size_t size = KeptBytes(controlName, bindings.GetCount());
    bool groupListed = group != nullptr;
    for (NKeptControl& kept : mKeptControls)
    {
        if (kept.group != group || (!group && !EqualsAsciiNoCase(kept.groupName.c_str(), groupName.c_str())))
            continue;
        groupListed = true;
        if (!EqualsAsciiNoCase(kept.controlName.c_str(), controlName.c_str()))
            continue;
        const size_t others = keptBytes - KeptBytes(kept.controlName, kept.bindings.GetCount());
        if (others + size > kMaxKeptBytes)
        {
            ++mDroppedKeptControls;
            return;
        }
        keptBytes = others + size;
        kept.bindings = bindings;
        return;
    }
    // The first control of a group of its own also takes the group's name and count.
    const size_t needed = size + (groupListed ? 0 : 8 + groupName.size() + 1);
    if (keptBytes + needed > kMaxKeptBytes)
    {
        ++mDroppedKeptControls;
        return;
    }
    keptBytes += needed;
    mKeptControls.push_back({group, groupName, controlName, bindings});
}
