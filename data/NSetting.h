#pragma once
// A typed key to one configuration variable: its section (null for the
// general section), its name, its type, its default and, for a number, its
// range (a menu slider's track and step) are spelt once, in the key's
// declaration. Code reads and writes the variable through the key, never by
// the variable's text. A number read from text (the settings file, the
// console, a slider) is held by the store only where the range says so
// (NConfigVarMgr::SetFromText): at the values past which what reads it breaks.
//
// Keys are constexpr values naming their section and name as fixed names
// (FixedName<"Video">; null for the general section), whose ids are looked up
// at the key's first use and kept: a key declared at namespace scope depends
// on no other static being ready, and a later use takes no lookup.
//
// Threads: main thread only, as the store.

#include "core/NHashedString.h"
#include "core/NVector.h"
#include "data/NConfigVar.h"

#include <cstdint>
#include <type_traits>

// A menu slider's track (for four floats, each part's) and the step it moves
// in; a step of 0 means the setting has no slider. mHeld: a value read from
// text is held in mLowest..mHighest, the values past which what reads it
// breaks; the track does not hold it.
struct NSettingRange
{
    float mMinimum = 0.0f;
    float mMaximum = 0.0f;
    float mStep = 0.0f;
    bool mHeld = false;
    float mLowest = 0.0f;
    float mHighest = 0.0f;
};

// T is bool, int32_t, float, Vec4 or NHashedString (a name, whose default is
// given as text: a hashed name has no compile-time form).
template <class T>
class NSetting
{
    static_assert(std::is_same_v<T, bool> || std::is_same_v<T, int32_t> || std::is_same_v<T, float> ||
                      std::is_same_v<T, Vec4> || std::is_same_v<T, NHashedString>,
                  "a setting holds a bool, an int32_t, a float, a Vec4 or a name");

    static constexpr bool kIsNumber = std::is_same_v<T, int32_t> || std::is_same_v<T, float> || std::is_same_v<T, Vec4>;

public:
    using Default = std::conditional_t<std::is_same_v<T, NHashedString>, const char*, T>;

    constexpr NSetting(NFixedNameGetter section, NFixedNameGetter name, Default engineDefault)
        : mSection(section), mName(name), mDefault(engineDefault)
    {
    }
    constexpr NSetting(NFixedNameGetter section, NFixedNameGetter name, Default engineDefault, NSettingRange range)
        requires(kIsNumber)
        : mSection(section), mName(name), mDefault(engineDefault), mRange(range), mHasRange(true)
    {
    }
    // A setting whose default the application chooses: it passes the value
    // when it registers the setting.
    constexpr NSetting(NFixedNameGetter section, NFixedNameGetter name) : mSection(section), mName(name), mDefault()
    {
    }
    constexpr NSetting(NFixedNameGetter section, NFixedNameGetter name, NSettingRange range) requires(kIsNumber)
        : mSection(section), mName(name), mDefault(), mRange(range), mHasRange(true)
    {
    }

    NHashedString SectionId() const { return mSection ? mSection() : gNullNameId; }
    NHashedString NameId() const { return mName(); }

    // The variable itself; a placeholder until the setting is registered.
    NConfigVar& Var() const { return NConfigVarMgr::GetInstance().GetVar(SectionId(), NameId()); }

    T Get() const { return Read(Var().mValue); }

    // Stores the value and announces the change (runs or queues the
    // variable's callback) only when it differs from the stored one; names
    // compare without ASCII case.
    void Set(T value) const
    {
        NConfigVar& var = Var();
        if constexpr (std::is_same_v<T, NHashedString>)
        {
            var.SetNameValue(value);
        }
        else
        {
            if (Read(var.mValue) == value)
                return;
            Write(var.mValue, value);
            NConfigVarMgr::GetInstance().NotifyChanged(var);
        }
    }

    // Back to the registered default, announced as Set announces.
    void Reset() const { Set(Read(Var().mDefault)); }

    // Registers the variable with the declared default, or with the
    // application's, and gives a number the range it was declared with.
    // Registering runs or queues the callback, except for an int32_t setting,
    // whose callback runs only on later changes.
    void Register(NConfigChangeCallback callback = nullptr) const { Register(DefaultValue(), callback); }
    void Register(T defaultValue, NConfigChangeCallback callback = nullptr) const
    {
        NConfigVarMgr& vars = NConfigVarMgr::GetInstance();
        const NHashedString section = SectionId();
        const NHashedString name = NameId();
        // Where the record goes: a lookup before it (or by its callback, run
        // at once) may leave a placeholder of the name before or after it.
        const uint32_t index = vars.GetSection(section).mVars.GetCount();
        if constexpr (std::is_same_v<T, bool>)
            vars.RegisterBool(section, name, defaultValue, callback);
        else if constexpr (std::is_same_v<T, float>)
            vars.RegisterFloat(section, name, defaultValue, callback);
        else if constexpr (std::is_same_v<T, Vec4>)
            vars.RegisterVec4(section, name, defaultValue, callback);
        else if constexpr (std::is_same_v<T, NHashedString>)
            vars.RegisterName(section, name, defaultValue, callback);
        else
            vars.RegisterInt(section, name, defaultValue);
        NConfigVar& var = vars.GetSection(section).mVars[index];
        if constexpr (std::is_same_v<T, int32_t>)
            var.mCallback = callback;
        if constexpr (kIsNumber)
        {
            if (mHasRange)
            {
                var.mMinimum = Typed(mRange.mMinimum);
                var.mMaximum = Typed(mRange.mMaximum);
                var.mStep = Typed(mRange.mStep);
                var.mHasRange = true;
                var.mHeldInRange = mRange.mHeld;
                var.mLowest = Typed(mRange.mLowest);
                var.mHighest = Typed(mRange.mHighest);
            }
        }
    }

private:
    T DefaultValue() const
    {
        if constexpr (std::is_same_v<T, NHashedString>)
            return NHashedString::FromText(mDefault ? mDefault : "");
        else
            return mDefault;
    }

    // A number of the range as the variable's type holds it.
    static NConfigValue Typed(float number)
    {
        if constexpr (std::is_same_v<T, int32_t>)
            // An end past what 32 bits hold (no end at all) is the most they hold.
            return NConfigValue::Of(number < 2147483648.0f ? static_cast<int32_t>(number) : INT32_MAX);
        else if constexpr (std::is_same_v<T, Vec4>)
            return NConfigValue::Of(Vec4(number, number, number, number));
        else
            return NConfigValue::Of(number);
    }

    static T Read(const NConfigValue& value)
    {
        if constexpr (std::is_same_v<T, bool>)
            return value.mBool;
        else if constexpr (std::is_same_v<T, int32_t>)
            return value.mInt;
        else if constexpr (std::is_same_v<T, float>)
            return value.mFloat;
        else if constexpr (std::is_same_v<T, Vec4>)
            return Vec4(value.mVec4[0], value.mVec4[1], value.mVec4[2], value.mVec4[3]);
        else
            return value.mName;
    }

    static void Write(NConfigValue& out, T value)
    {
        if constexpr (std::is_same_v<T, bool>)
            out.mBool = value;
        else if constexpr (std::is_same_v<T, int32_t>)
            out.mInt = value;
        else if constexpr (std::is_same_v<T, float>)
            out.mFloat = value;
        else
        {
            out.mVec4[0] = value.x;
            out.mVec4[1] = value.y;
            out.mVec4[2] = value.z;
            out.mVec4[3] = value.w;
        }
    }

    NFixedNameGetter mSection; // null: the general section
    NFixedNameGetter mName;
    Default mDefault;
    NSettingRange mRange; // numbers only
    bool mHasRange = false;
};
