#include "data/NConfigVar.h"

#include "core/AsciiCase.h"
#include "core/MathUtil.h"
#include "core/NLog.h"
#include "core/NSingletonSlot.h"
#include "core/TextFormat.h"
#include "core/UserFile.h"
#include "data/NIniParser.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace
{
NSingletonSlot<NConfigVarMgr> gConfigVarMgr;

constexpr float kFloatTolerance = 0.00001f;

const char* BoolText(bool value)
{
    return value ? "true" : "false";
}

const char* NameText(NHashedString name)
{
    const char* text = name.MakeCaseInsensitive().GetText();
    return text != nullptr ? text : "";
}

// The registered text of a section or variable name ("NULL" for the general section).
const char* IdText(NHashedString id)
{
    const char* text = id.GetText();
    return text != nullptr ? text : "";
}

// Appends the value as its type is written; nothing for a placeholder. The
// console joins vector parts with "," and Config.ini with ", ".
void AppendValue(NString& out, int32_t type, const NConfigValue& value, const char* vecSeparator)
{
    switch (type)
    {
    case kConfigVarInt:
        out += FormatTempString("%d", value.mInt);
        break;
    case kConfigVarFloat:
        out += FormatTempString("%f", static_cast<double>(value.mFloat));
        break;
    case kConfigVarBool:
        out += BoolText(value.mBool);
        break;
    case kConfigVarName:
        out += NameText(value.mName);
        break;
    case kConfigVarVec4:
        out += FormatTempString("%f%s%f%s%f%s%f", static_cast<double>(value.mVec4[0]), vecSeparator,
                                static_cast<double>(value.mVec4[1]), vecSeparator,
                                static_cast<double>(value.mVec4[2]), vecSeparator,
                                static_cast<double>(value.mVec4[3]));
        break;
    default:
        break;
    }
}

void CopyDefaultToValue(NConfigVar& var)
{
    switch (var.mType)
    {
    case kConfigVarInt:
    case kConfigVarFloat:
    case kConfigVarName:
        var.mValue.mWords[0] = var.mDefault.mWords[0];
        break;
    case kConfigVarBool:
        var.mValue.mBool = var.mDefault.mBool;
        break;
    case kConfigVarVec4:
        for (int i = 0; i < 4; ++i)
            var.mValue.mWords[i] = var.mDefault.mWords[i];
        break;
    default:
        break;
    }
}

bool IsBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f';
}

const char* SkipBlanks(const char* text)
{
    while (IsBlank(*text))
        ++text;
    return text;
}

// Takes the float at the start of text (blanks before it skipped) and leaves
// text after it; false when no number starts there.
bool TakeFloat(const char*& text, float& out)
{
    char* end = nullptr;
    out = strtof(text, &end);
    if (end == text)
        return false;
    text = end;
    return true;
}

// A float whose whole text, blanks around it aside, is the number.
bool ReadWholeFloat(const char* text, float& out)
{
    return TakeFloat(text, out) && *SkipBlanks(text) == '\0';
}

// Four floats joined by commas, as the file ("%f, %f, %f, %f") and the console
// ("%f,%f,%f,%f") write them; a part missing or left over refuses the whole.
bool ReadVec4(const char* text, float parts[4])
{
    for (int i = 0; i < 4; ++i)
    {
        if (!TakeFloat(text, parts[i]))
            return false;
        text = SkipBlanks(text);
        if (i < 3 && *text++ != ',')
            return false;
    }
    return *text == '\0';
}

// The words of ParseBoolText, or a whole integer (true when not 0).
bool ReadBool(const char* text, bool& out)
{
    const char* first = SkipBlanks(text);
    const char* last = first + strlen(first);
    while (last > first && IsBlank(last[-1]))
        --last;
    const std::string word(first, last);
    for (const char* known : {"true", "t", "yes", "y", "on", "false", "f", "no", "n", "off"})
    {
        if (EqualsAsciiNoCase(word.c_str(), known))
        {
            out = ParseBoolText(known);
            return true;
        }
    }
    char* end = nullptr;
    const long long number = strtoll(word.c_str(), &end, 10);
    if (word.empty() || *end != '\0')
        return false;
    out = number != 0;
    return true;
}

// Whether the variable carries a range to hold its values in: one whose
// maximum is not above its minimum holds nothing.
bool HasUsableRange(const NConfigVar& var)
{
    if (!var.mHasRange)
        return false;
    switch (var.mType)
    {
    case kConfigVarInt:
        return var.mMinimum.mInt < var.mMaximum.mInt;
    case kConfigVarFloat:
        return var.mMinimum.mFloat < var.mMaximum.mFloat;
    case kConfigVarVec4:
        for (int i = 0; i < 4; ++i)
        {
            if (!(var.mMinimum.mVec4[i] < var.mMaximum.mVec4[i]))
                return false;
        }
        return true;
    default:
        return false;
    }
}

// What became of a value read.
enum class NValueRead
{
    kUsed,             // as read
    kClamped,          // outside the variable's range: the nearest end of it
    kNotFinite,        // no number, or infinite: the default
    kBelowToDefault,   // below a range whose default lies outside it: the default
    kRefused,          // no value of the variable's type: the default
};

// Holds a float (or four floats) just read in what its variable accepts: a
// number that is no number or infinite gives the default, and a number
// outside the variable's range the nearest end of it.
NValueRead HoldInRange(NConfigVar& var)
{
    const bool ranged = HasUsableRange(var);
    if (var.mType == kConfigVarFloat)
    {
        if (!std::isfinite(var.mValue.mFloat))
        {
            var.mValue.mFloat = var.mDefault.mFloat;
            return NValueRead::kNotFinite;
        }
        if (!ranged || (var.mValue.mFloat >= var.mMinimum.mFloat && var.mValue.mFloat <= var.mMaximum.mFloat))
            return NValueRead::kUsed;
        var.mValue.mFloat = Clamp(var.mValue.mFloat, var.mMinimum.mFloat, var.mMaximum.mFloat);
        return NValueRead::kClamped;
    }
    for (int i = 0; i < 4; ++i)
    {
        if (!std::isfinite(var.mValue.mVec4[i]))
        {
            CopyDefaultToValue(var);
            return NValueRead::kNotFinite;
        }
    }
    NValueRead read = NValueRead::kUsed;
    for (int i = 0; ranged && i < 4; ++i)
    {
        const float part = var.mValue.mVec4[i];
        var.mValue.mVec4[i] = Clamp(part, var.mMinimum.mVec4[i], var.mMaximum.mVec4[i]);
        if (var.mValue.mVec4[i] != part)
            read = NValueRead::kClamped;
    }
    return read;
}

// The ends an integer is held in: its range, or what 32 bits hold.
void IntLimits(const NConfigVar& var, NConfigValue& low, NConfigValue& high)
{
    const bool ranged = HasUsableRange(var);
    low = NConfigValue::Of(ranged ? var.mMinimum.mInt : INT32_MIN);
    high = NConfigValue::Of(ranged ? var.mMaximum.mInt : INT32_MAX);
}

// An integer's whole text, or a number without a fraction ("1e30"). What is
// no finite number or lies outside the range is held as a float is; a default
// outside the range (a fullscreen side's -1, the display's size) keeps its
// meaning, and takes the place of any other value below the range.
NValueRead ReadInt(NConfigVar& var, const char* text)
{
    double number = 0.0;
    char* end = nullptr;
    const long long whole = strtoll(text, &end, 10);
    if (end != text && *SkipBlanks(end) == '\0')
    {
        number = static_cast<double>(whole);
    }
    else
    {
        number = strtod(text, &end);
        if (end == text || *SkipBlanks(end) != '\0')
            return NValueRead::kRefused;
        if (!std::isfinite(number))
        {
            CopyDefaultToValue(var);
            return NValueRead::kNotFinite;
        }
        if (number != std::trunc(number))
            return NValueRead::kRefused;
    }
    NConfigValue low;
    NConfigValue high;
    IntLimits(var, low, high);
    if (number == var.mDefault.mInt || (number >= low.mInt && number <= high.mInt))
    {
        var.mValue.mInt = static_cast<int32_t>(number);
        return NValueRead::kUsed;
    }
    if (number < low.mInt && var.mDefault.mInt < low.mInt)
    {
        CopyDefaultToValue(var);
        return NValueRead::kBelowToDefault;
    }
    var.mValue.mInt = number < low.mInt ? low.mInt : high.mInt;
    return NValueRead::kClamped;
}

// The text read as a log line may show it: at most 64 bytes, control bytes as '?'.
std::string Shown(const char* text)
{
    std::string shown;
    for (; *text && shown.size() < 64; ++text)
        shown += static_cast<unsigned char>(*text) < 0x20 || *text == 0x7F ? '?' : *text;
    return *text ? shown + "..." : shown;
}

// What a text refused is not, by the variable's type.
const char* RefusedAs(int32_t type)
{
    switch (type)
    {
    case kConfigVarInt:
        return "is no whole number";
    case kConfigVarBool:
        return "is not true or false";
    case kConfigVarVec4:
        return "is not four numbers joined by commas";
    default:
        return "is no number";
    }
}

// One line naming the key, the text read and the value used, said also while
// logging is off: the player's file (or console line) asked for another value
// than the one in use, which is also the one written back.
void ReportValueNotUsed(NHashedString section, const NConfigVar& var, const char* text, NValueRead read)
{
    NString line = FormatTempString("Setting %s%s%s \"%s\" ", section == gNullNameId ? "" : IdText(section),
                                    section == gNullNameId ? "" : ".", IdText(var.mName), Shown(text).c_str());
    if (read == NValueRead::kClamped || read == NValueRead::kBelowToDefault)
    {
        NConfigValue low = var.mMinimum;
        NConfigValue high = var.mMaximum;
        if (var.mType == kConfigVarInt)
            IntLimits(var, low, high);
        line += "is outside ";
        AppendValue(line, var.mType, low, ", ");
        line += " to ";
        AppendValue(line, var.mType, high, ", ");
        line += read == NValueRead::kClamped ? "; " : "; the default ";
    }
    else
    {
        line += read == NValueRead::kNotFinite ? "is no finite number" : RefusedAs(var.mType);
        line += "; the default ";
    }
    AppendValue(line, var.mType, var.mValue, ", ");
    line += " is used";
    ReportFileProblem(line.GetText());
}

// Reads the value of a variable from text: only a whole value of its type,
// held in what the variable accepts; any other text gives the default.
void ReadValue(NHashedString section, NConfigVar& var, const char* text)
{
    NValueRead read = NValueRead::kRefused;
    switch (var.mType)
    {
    case kConfigVarInt:
        read = ReadInt(var, text);
        break;
    case kConfigVarFloat:
        if (ReadWholeFloat(text, var.mValue.mFloat))
            read = HoldInRange(var);
        break;
    case kConfigVarBool:
        if (ReadBool(text, var.mValue.mBool))
            read = NValueRead::kUsed;
        break;
    case kConfigVarName:
        var.mValue.mName = NHashedString::FromText(text);
        read = NValueRead::kUsed;
        break;
    case kConfigVarVec4:
    {
        float parts[4];
        if (ReadVec4(text, parts))
        {
            for (int i = 0; i < 4; ++i)
                var.mValue.mVec4[i] = parts[i];
            read = HoldInRange(var);
        }
        break;
    }
    default:
        read = NValueRead::kUsed; // a placeholder is left alone
        break;
    }
    if (read == NValueRead::kRefused)
        CopyDefaultToValue(var);
    if (read != NValueRead::kUsed)
        ReportValueNotUsed(section, var, text, read);
}

// Config.ini is a few kilobytes; anything far larger is not ours to parse.
// Every section a file names is kept and found by a linear search, so the cap
// also bounds the time a hostile file of one-line sections costs.
constexpr size_t kMaxConfigBytes = 256 * 1024;
} // namespace

NConfigValue NConfigValue::Of(int32_t value)
{
    NConfigValue words;
    words.mInt = value;
    return words;
}

NConfigValue NConfigValue::Of(float value)
{
    NConfigValue words;
    words.mFloat = value;
    return words;
}

NConfigValue NConfigValue::Of(bool value)
{
    NConfigValue words;
    words.mBool = value;
    return words;
}

NConfigValue NConfigValue::Of(NHashedString value)
{
    NConfigValue words;
    words.mName = value;
    return words;
}

NConfigValue NConfigValue::Of(const Vec4& value)
{
    NConfigValue words;
    words.mVec4[0] = value.x;
    words.mVec4[1] = value.y;
    words.mVec4[2] = value.z;
    words.mVec4[3] = value.w;
    return words;
}

bool NConfigVar::DiffersFromDefault() const
{
    switch (mType)
    {
    case kConfigVarInt:
        return mValue.mInt != mDefault.mInt;
    case kConfigVarFloat:
        return !NearlyEqualRelative(mValue.mFloat, mDefault.mFloat, kFloatTolerance);
    case kConfigVarBool:
        return mValue.mBool != mDefault.mBool;
    case kConfigVarName:
        return mValue.mName.MakeCaseInsensitive() != mDefault.mName.MakeCaseInsensitive();
    case kConfigVarVec4:
    {
        float sum = 0.0f;
        for (int i = 0; i < 4; ++i)
        {
            const float d = mValue.mVec4[i] - mDefault.mVec4[i];
            sum += d * d;
        }
        return sum > kFloatTolerance;
    }
    default:
        return false;
    }
}

void NConfigVar::SetNameValue(NHashedString name)
{
    const NHashedString old = mValue.mName.MakeCaseInsensitive();
    mValue.mName = name;
    if (old != name)
        NConfigVarMgr::GetInstance().NotifyChanged(*this);
}

NConfigVarMgr& NConfigVarMgr::GetInstance()
{
    return *gConfigVarMgr.GetOrCreate([] { return new NConfigVarMgr(); });
}

void NConfigVarMgr::DestroyInstance()
{
    delete gConfigVarMgr.Exchange(nullptr);
}

NArray<NKeyedArray>& NConfigVarMgr::GetSectionList(NHashedString fileId)
{
    return mSectionsByFile.FindOrInsert(fileId);
}

NKeyedArray& NConfigVarMgr::GetSection(NHashedString section)
{
    NArray<NKeyedArray>& sections = GetSectionList(mCurrentFileId);
    for (NKeyedArray& s : sections)
    {
        if (s.mName == section)
            return s;
    }
    NKeyedArray fresh;
    fresh.mName = section;
    return sections[sections.Add(fresh)];
}

NConfigVar& NConfigVarMgr::GetVar(NHashedString section, NHashedString name)
{
    NKeyedArray& s = GetSection(section);
    for (NConfigVar& var : s.mVars)
    {
        if (var.mName == name)
            return var;
    }
    NConfigVar placeholder;
    placeholder.mName = name;
    return s.mVars[s.mVars.Add(placeholder)];
}

NConfigVar& NConfigVarMgr::Append(NHashedString section, NHashedString name, int32_t type,
                                  const NConfigValue& defaultValue, NConfigChangeCallback callback)
{
    NConfigVar var;
    var.mName = name;
    var.mType = type;
    var.mValue = defaultValue;
    var.mDefault = defaultValue;
    var.mCallback = callback;
    NKeyedArray& s = GetSection(section);
    return s.mVars[s.mVars.Add(var)];
}

void NConfigVarMgr::RegisterInt(NHashedString section, NHashedString name, int32_t defaultValue)
{
    Append(section, name, kConfigVarInt, NConfigValue::Of(defaultValue), nullptr);
}

void NConfigVarMgr::RegisterFloat(NHashedString section, NHashedString name, float defaultValue,
                                  NConfigChangeCallback callback)
{
    NotifyChanged(Append(section, name, kConfigVarFloat, NConfigValue::Of(defaultValue), callback));
}

void NConfigVarMgr::RegisterBool(NHashedString section, NHashedString name, bool defaultValue,
                                 NConfigChangeCallback callback)
{
    NotifyChanged(Append(section, name, kConfigVarBool, NConfigValue::Of(defaultValue), callback));
}

void NConfigVarMgr::RegisterName(NHashedString section, NHashedString name, NHashedString defaultValue,
                                 NConfigChangeCallback callback)
{
    NotifyChanged(Append(section, name, kConfigVarName, NConfigValue::Of(defaultValue), callback));
}

void NConfigVarMgr::RegisterVec4(NHashedString section, NHashedString name, const Vec4& defaultValue,
                                 NConfigChangeCallback callback)
{
    NotifyChanged(Append(section, name, kConfigVarVec4, NConfigValue::Of(defaultValue), callback));
}

void NConfigVarMgr::NotifyChanged(const NConfigVar& var)
{
    const NConfigChangeCallback callback = var.mCallback;
    if (callback == nullptr)
        return;
    if (mDeferCallbacks)
        mPendingCallbacks.Add(callback);
    else
        callback();
}

void NConfigVarMgr::SetDeferCallbacks(bool defer)
{
    if (defer || !mDeferCallbacks)
    {
        mDeferCallbacks = defer;
        return;
    }
    // Each callback is taken off the queue before it runs, and the count is
    // read again after each: one queued by a running callback (deferral is
    // still on) runs in this same pass, and a callback that turns deferral
    // off again goes on with the same queue instead of running it anew.
    ++mDrainDepth;
    while (mNextPending < mPendingCallbacks.GetCount())
        mPendingCallbacks[mNextPending++]();
    if (--mDrainDepth > 0)
        return; // the outer pass is still running: deferral stays on until it ends
    mPendingCallbacks.RemoveAll();
    mNextPending = 0;
    mDeferCallbacks = false;
}

bool NConfigVarMgr::SetFromText(NHashedString section, NHashedString name, const char* text)
{
    if (text == nullptr)
        text = "";
    const NString asText(text);
    if (asText.EqualsNoCase("def") || asText.EqualsNoCase("default"))
        return ResetVar(section, name);

    return ForEachNamed(section, name, &ReadValue, text);
}

bool NConfigVarMgr::ResetVar(NHashedString section, NHashedString name)
{
    return ForEachNamed(
        section, name, [](NHashedString, NConfigVar& var, const char*) { CopyDefaultToValue(var); }, nullptr);
}

bool NConfigVarMgr::ForEachNamed(NHashedString section, NHashedString name,
                                 void (*apply)(NHashedString, NConfigVar&, const char*), const char* text)
{
    // Callbacks may register variables and so move the section's storage:
    // the section is looked up again for every record.
    bool matched = false;
    for (uint32_t i = 0; i < GetSection(section).mVars.GetCount(); ++i)
    {
        NConfigVar& var = GetSection(section).mVars[i];
        if (var.mName != name)
            continue;
        matched = true;
        apply(section, var, text);
        NotifyChanged(var);
    }
    return matched;
}

void NConfigVarMgr::ResetSection(NHashedString section)
{
    for (uint32_t i = 0; i < GetSection(section).mVars.GetCount(); ++i)
        ResetVar(section, GetSection(section).mVars[i].mName);
}

bool NConfigVarMgr::ReadIni(const char* path)
{
    // A file that is not read whole is reported and kept by the user-file
    // layer: the settings in it are never replaced by a file of defaults.
    std::vector<uint8_t> bytes;
    switch (ReadUserFile(path, kMaxConfigBytes, bytes))
    {
    case NUserFileRead::kMissing:
        return WriteIni(path);
    case NUserFileRead::kNotReadWhole:
        return false;
    case NUserFileRead::kRead:
        break;
    }
    const char* text = reinterpret_cast<const char*>(bytes.data());
    const void* nul = memchr(text, '\0', bytes.size());
    if (nul != nullptr)
        KeepUnreadUserFile(path, FormatTempString("a NUL byte at offset %zu ends the settings read",
                                                  static_cast<size_t>(static_cast<const char*>(nul) - text)));
    ReadIniText(text, static_cast<uint32_t>(bytes.size()));
    return nul == nullptr;
}

void NConfigVarMgr::ReadIniText(const char* bytes, uint32_t size)
{
    NIniParser parser;
    parser.Parse(bytes, size, &NConfigVarMgr::OnIniEntry, this);
}

void NConfigVarMgr::OnIniEntry(const char* section, const char* key, const char* value, void* store)
{
    const NHashedString sectionId = section != nullptr ? NHashedString::FromText(section) : gNullNameId;
    const NHashedString keyId = key != nullptr ? NHashedString::FromText(key) : gNullNameId;
    static_cast<NConfigVarMgr*>(store)->SetFromText(sectionId, keyId, value);
}

bool NConfigVarMgr::WriteIni(const char* path) const
{
    // Find gives an empty list when nothing was ever registered.
    const NArray<NKeyedArray>& sections = mSectionsByFile.Find(mCurrentFileId);
    NString text;
    for (uint32_t s = 0; s < sections.GetCount(); ++s)
    {
        const NKeyedArray& section = sections[s];
        const auto written = [](const NConfigVar& var) {
            return var.DiffersFromDefault() || (var.mAlwaysWritten && var.mType != kConfigVarPlaceholder);
        };
        bool differs = false;
        for (const NConfigVar& var : section.mVars)
            differs = differs || written(var);
        if (section.mName != gNullNameId && differs)
            text += FormatTempString("%s[%s]\r\n", s == 0 ? "" : "\r\n", IdText(section.mName));
        for (const NConfigVar& var : section.mVars)
        {
            if (!written(var))
                continue;
            text += FormatTempString("%s: ", IdText(var.mName));
            AppendValue(text, var.mType, var.mValue, ", ");
            text += "\r\n";
        }
    }
    return WriteUserFile(path, text.GetText(), static_cast<size_t>(text.GetByteLength()));
}

void NConfigVarMgr::FormatVar(NHashedString section, NHashedString name, NString& out, bool withSection)
{
    const NConfigVar& var = GetVar(section, name);
    if (withSection)
        out = FormatTempString("%s.", IdText(section));
    else
        out = "    ";
    if (var.mType == kConfigVarPlaceholder)
        return;

    out += FormatTempString("%s: ", IdText(var.mName));
    AppendValue(out, var.mType, var.mValue, ",");
    if (var.DiffersFromDefault())
    {
        out += "* (default: ";
        AppendValue(out, var.mType, var.mDefault, ",");
        out += ")";
    }
}

void NConfigVarMgr::PrintSection(NHashedString section, NArray<NString>& lines)
{
    for (uint32_t i = 0; i < GetSection(section).mVars.GetCount(); ++i)
    {
        NString line;
        FormatVar(section, GetSection(section).mVars[i].mName, line, false);
        lines.Add(line);
    }
}

void NConfigVarMgr::PrintSections(NArray<NString>& lines)
{
    for (const NKeyedArray& section : GetSectionList(mCurrentFileId))
        lines.Add(NString(FormatTempString("    %s", IdText(section.mName))));
}

void NConfigVarMgr::PrintDeltas(NArray<NString>& lines)
{
    NArray<NKeyedArray>& sections = GetSectionList(mCurrentFileId);
    for (uint32_t s = 0; s < sections.GetCount(); ++s)
    {
        for (uint32_t i = 0; i < sections[s].mVars.GetCount(); ++i)
        {
            const NConfigVar& var = sections[s].mVars[i];
            if (!var.DiffersFromDefault())
                continue;
            NString line;
            FormatVar(sections[s].mName, var.mName, line, true);
            lines.Add(line);
        }
    }
}
