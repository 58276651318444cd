#include "data/NConfigVar.h"

#include "core/AsciiCase.h"
#include "core/MathUtil.h"
#include "core/NLog.h"
#include "core/NSingletonSlot.h"
#include "core/TextFormat.h"
#include "core/UserFile.h"
#include "data/NIniParser.h"

#include <cfloat>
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

// The integer at the start of text as atoi reads it (blanks before it
// skipped; 0 when no digit starts there), without atoi's undefined overflow
// (held to what 64 bits hold). whole: nothing but blanks follows it; digits:
// its text, as written.
long long ReadLeadingInt(const char* text, bool& whole, std::string* digits = nullptr)
{
    char* end = nullptr;
    const long long number = strtoll(text, &end, 10);
    whole = end != text && *SkipBlanks(end) == '\0';
    if (digits)
        *digits = end != text ? std::string(SkipBlanks(text), static_cast<const char*>(end)) : std::string("0");
    return number;
}

// Takes the number at the start of text as atof reads it (blanks before it
// skipped) and leaves text after it; false when none starts there.
// Read as a double, so that a number past what a float holds is still seen
// as the finite number it is.
bool TakeNumber(const char*& text, double& out)
{
    char* end = nullptr;
    const double number = strtod(text, &end);
    if (end == text)
        return false;
    out = number;
    text = end;
    return true;
}

// Four floats as sscanf reads them with "%f,%f,%f,%f": the parts it cannot
// read are 0, and a part past what a float holds is infinite. whole: all four
// were read and nothing but blanks follows what it read.
void ReadVec4(const char* text, double parts[4], bool& whole)
{
    float read[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    int used = -1;
    const int count = sscanf(text, "%f,%f,%f,%f%n", &read[0], &read[1], &read[2], &read[3], &used);
    for (int i = 0; i < 4; ++i)
        parts[i] = read[i];
    whole = count == 4 && used >= 0 && *SkipBlanks(text + used) == '\0';
}

// ParseBoolText's reading, its number held to 32 bits (so never 0 by
// overflow). whole: the text is one of its words or a whole integer.
bool ReadBool(const char* text, bool& whole)
{
    for (const char* word : {"true", "t", "yes", "y", "on", "false", "f", "no", "n", "off"})
    {
        if (EqualsAsciiNoCase(text, word))
        {
            whole = true;
            return ParseBoolText(word);
        }
    }
    return ReadLeadingInt(text, whole) != 0;
}

// Whether the variable's values are held in its ends: one whose highest is
// not above its lowest holds nothing.
bool HasUsableRange(const NConfigVar& var)
{
    if (!var.mHeldInRange)
        return false;
    switch (var.mType)
    {
    case kConfigVarInt:
        return var.mLowest.mInt < var.mHighest.mInt;
    case kConfigVarFloat:
        return var.mLowest.mFloat < var.mHighest.mFloat;
    case kConfigVarVec4:
        for (int i = 0; i < 4; ++i)
        {
            if (!(var.mLowest.mVec4[i] < var.mHighest.mVec4[i]))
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
    kUsed,           // as read
    kClamped,        // past the variable's ends, or what its type holds: the nearest end
    kNotFinite,      // no finite number: the default
    kBelowToDefault, // below ends whose default lies outside them: the default
};

// The ends a number is held in: its own, or what its type holds (32 bits for
// an integer, the largest float either way for floats).
void Limits(const NConfigVar& var, NConfigValue& low, NConfigValue& high)
{
    if (HasUsableRange(var))
    {
        low = var.mLowest;
        high = var.mHighest;
        return;
    }
    if (var.mType == kConfigVarInt)
    {
        low = NConfigValue::Of(int32_t(INT32_MIN));
        high = NConfigValue::Of(int32_t(INT32_MAX));
        return;
    }
    for (int i = 0; i < 4; ++i)
    {
        low.mVec4[i] = -FLT_MAX;
        high.mVec4[i] = FLT_MAX;
    }
}

// Holds an integer read in what its variable accepts. A default outside the
// ends (a fullscreen side's -1, the display's size) keeps its meaning, and
// takes the place of any other value below them.
NValueRead HoldInt(NConfigVar& var, long long number)
{
    NConfigValue low;
    NConfigValue high;
    Limits(var, low, high);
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

// Holds the count (1 or 4) numbers read for a float or four floats in what
// the variable accepts: any part that is no finite number gives the default;
// a number past what a float holds, or past the ends, the nearest end.
NValueRead HoldFloats(NConfigVar& var, const double* parts, int count)
{
    for (int i = 0; i < count; ++i)
    {
        if (!std::isfinite(parts[i]))
        {
            CopyDefaultToValue(var);
            return NValueRead::kNotFinite;
        }
    }
    NConfigValue low;
    NConfigValue high;
    Limits(var, low, high);
    NValueRead read = NValueRead::kUsed;
    for (int i = 0; i < count; ++i)
    {
        // Rounded to a float first: the ends are floats too.
        const bool past = std::fabs(parts[i]) > FLT_MAX;
        const float part = past ? (parts[i] < 0.0 ? -FLT_MAX : FLT_MAX) : static_cast<float>(parts[i]);
        var.mValue.mVec4[i] = Clamp(part, low.mVec4[i], high.mVec4[i]);
        if (past || var.mValue.mVec4[i] != part)
            read = NValueRead::kClamped;
    }
    return read;
}

void ApplyDefault(NHashedString, NConfigVar& var, const char*)
{
    CopyDefaultToValue(var);
}

// Whether an int holds a default of its own meaning below its lowest, which
// sets its partner aside with it (NConfigVar::mSetAsideWith).
bool IsSetAside(const NConfigVar& var)
{
    return var.mType == kConfigVarInt && HasUsableRange(var) && var.mDefault.mInt < var.mLowest.mInt &&
           var.mValue.mInt == var.mDefault.mInt;
}

// What a text not wholly read is not wholly, by the variable's type.
const char* NotWhollyText(int32_t type)
{
    switch (type)
    {
    case kConfigVarInt:
        return "is not wholly a whole number";
    case kConfigVarBool:
        return "is not wholly true or false";
    case kConfigVarVec4:
        return "is not wholly four numbers joined by commas";
    default:
        return "is not wholly a number";
    }
}

// What a text was read as, before it was held: an integer's digits, or floats.
struct NReadNumbers
{
    std::string mDigits;
    double mParts[4] = {0.0, 0.0, 0.0, 0.0};
};

void AppendRead(NString& out, int32_t type, const NReadNumbers& read)
{
    if (type == kConfigVarInt)
    {
        out += read.mDigits.c_str();
        return;
    }
    const int count = type == kConfigVarVec4 ? 4 : 1;
    for (int i = 0; i < count; ++i)
        out += FormatTempString(i == 0 ? "%g" : ", %g", read.mParts[i]);
}

// One line naming the key, the text read and the value used (or, for a value
// whose use other code decides, kept): the player's file (or console line)
// held more or other than the value in use, which is also the one written back.
void ReportValueRead(NHashedString section, const NConfigVar& var, const char* text, bool whole, NValueRead held,
                     const NReadNumbers& read)
{
    NString line;
    if (held == NValueRead::kNotFinite)
    {
        line += "is no finite number";
    }
    else if (!whole)
    {
        line += NotWhollyText(var.mType);
        if (held != NValueRead::kUsed)
        {
            line += ", and ";
            AppendRead(line, var.mType, read);
            line += " ";
        }
    }
    if (held == NValueRead::kClamped || held == NValueRead::kBelowToDefault)
    {
        NConfigValue low;
        NConfigValue high;
        Limits(var, low, high);
        line += "is outside ";
        AppendValue(line, var.mType, low, ", ");
        line += " to ";
        AppendValue(line, var.mType, high, ", ");
    }
    line += held == NValueRead::kUsed || held == NValueRead::kClamped ? "; " : "; the default ";
    AppendValue(line, var.mType, var.mValue, ", ");
    line += var.mUseSaidElsewhere ? " is kept" : " is used";
    ReportSettingText(section, var.mName, text, line.GetText());
}

// Reads the value of a variable from text as its type reads it, held in what
// the variable accepts; a line tells when the text was not wholly a value of
// the type, or the value read is not the one used.
void ReadValue(NHashedString section, NConfigVar& var, const char* text)
{
    bool whole = true;
    NValueRead held = NValueRead::kUsed;
    NReadNumbers read;
    switch (var.mType)
    {
    case kConfigVarInt:
        held = HoldInt(var, ReadLeadingInt(text, whole, &read.mDigits));
        break;
    case kConfigVarFloat:
    {
        const char* rest = text;
        whole = TakeNumber(rest, read.mParts[0]) && *SkipBlanks(rest) == '\0';
        held = HoldFloats(var, read.mParts, 1);
        break;
    }
    case kConfigVarBool:
        var.mValue.mBool = ReadBool(text, whole);
        break;
    case kConfigVarName:
        var.mValue.mName = NHashedString::FromText(text);
        break;
    case kConfigVarVec4:
        ReadVec4(text, read.mParts, whole);
        held = HoldFloats(var, read.mParts, 4);
        break;
    default:
        break; // a placeholder is left alone
    }
    if (!whole || held != NValueRead::kUsed)
        ReportValueRead(section, var, text, whole, held, read);
}

// Config.ini is a few kilobytes; anything far larger is not ours to parse.
// Every section a file names is kept and found by a linear search, so the cap
// also bounds the time a hostile file of one-line sections costs.
constexpr size_t kMaxConfigBytes = 256 * 1024;
} // namespace

void ReportSettingText(NHashedString section, NHashedString name, const char* text, const char* said)
{
    // The text as a log line may show it: at most 64 bytes, control bytes as '?'.
    std::string shown;
    const char* rest = text ? text : "";
    for (; *rest && shown.size() < 64; ++rest)
        shown += static_cast<unsigned char>(*rest) < 0x20 || *rest == 0x7F ? '?' : *rest;
    if (*rest)
        shown += "...";
    const NString line = FormatTempString("Setting %s%s%s \"%s\" %s", section == gNullNameId ? "" : IdText(section),
                                          section == gNullNameId ? "" : ".", IdText(name), shown.c_str(), said);
    ReportFileProblem(line.GetText());
}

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
    return ForEachNamed(section, name, &ApplyDefault, nullptr);
}

bool NConfigVarMgr::ForEachNamed(NHashedString section, NHashedString name,
                                 void (*apply)(NHashedString, NConfigVar&, const char*), const char* text,
                                 bool partners)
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
        if (partners)
            SetPartnerAside(section, i);
    }
    return matched;
}

void NConfigVarMgr::SetPartnerAside(NHashedString section, uint32_t index)
{
    const NConfigVar& var = GetSection(section).mVars[index];
    if (var.mSetAsideWith == gNullNameId || !IsSetAside(var))
        return;
    const NHashedString partnerName = var.mSetAsideWith;
    const NHashedString name = var.mName;
    const int32_t value = var.mValue.mInt;
    NArray<NConfigVar>& vars = GetSection(section).mVars;
    for (uint32_t i = 0; i < vars.GetCount(); ++i)
    {
        NConfigVar& partner = vars[i];
        if (partner.mName != partnerName)
            continue;
        if (partner.mType != kConfigVarInt || partner.mValue.mInt == partner.mDefault.mInt)
            return;
        NString text;
        AppendValue(text, partner.mType, partner.mValue, ", ");
        CopyDefaultToValue(partner);
        NString said("is set aside with ");
        if (section != gNullNameId)
            said += FormatTempString("%s.", IdText(section));
        said += FormatTempString("%s, which is %d; the default %d is %s", IdText(name), value,
                                 partner.mDefault.mInt, partner.mUseSaidElsewhere ? "kept" : "used");
        ReportSettingText(section, partnerName, text.GetText(), said.GetText());
        NotifyChanged(partner);
        return;
    }
}

void NConfigVarMgr::ResetSection(NHashedString section)
{
    // Every variable goes back to its default: none is set aside for another.
    for (uint32_t i = 0; i < GetSection(section).mVars.GetCount(); ++i)
        ForEachNamed(section, GetSection(section).mVars[i].mName, &ApplyDefault, nullptr, false);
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
    // A line that sets one aside may come before or after its partner's own.
    NArray<NKeyedArray>& sections = GetSectionList(mCurrentFileId);
    for (uint32_t s = 0; s < sections.GetCount(); ++s)
    {
        for (uint32_t i = 0; i < sections[s].mVars.GetCount(); ++i)
            SetPartnerAside(sections[s].mName, i);
    }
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
