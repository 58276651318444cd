#pragma once
// Configuration variables: every user setting of the engine and the game is a
// typed variable (int, float, bool, hashed name, four floats) addressed by a
// section name and a variable name. Code registers its variables with their
// defaults at start-up; "Config.ini" in the user's Config folder overrides
// them; the console, the option menus and the settings code read and change
// them; only values that differ from their defaults are written back.
//
// A variable may carry a change callback, run whenever the variable is
// registered, set from text or reset, or queued while callbacks are deferred
// (a batch of video settings) and run when deferral is turned off.
//
// Ownership: NConfigVarMgr::GetInstance owns the one store; the engine teardown
// (and tests) end it with DestroyInstance. References to variables stay valid
// until their section's array grows.
//
// Threads: main thread only; the store takes no lock.

#include "core/NArray.h"
#include "core/NHashedString.h"
#include "core/NString.h"
#include "core/NTreeMap.h"
#include "core/NVector.h"

#include <cstdint>

using NConfigChangeCallback = void (*)();

enum NConfigVarType : int32_t
{
    kConfigVarPlaceholder = 0, // made by a lookup of a name nobody registered
    kConfigVarInt = 1,
    kConfigVarFloat = 2,
    kConfigVarBool = 3,
    kConfigVarName = 4,
    kConfigVarVec4 = 5,
};

// Four 32-bit words, read as the variable's type says. Zero when fresh.
union NConfigValue
{
    constexpr NConfigValue() : mWords{0, 0, 0, 0} {}

    // A value of each type, laid out as that type keeps it.
    static NConfigValue Of(int32_t value);
    static NConfigValue Of(float value);
    static NConfigValue Of(bool value);
    static NConfigValue Of(NHashedString value);
    static NConfigValue Of(const Vec4& value);

    int32_t mInt;
    float mFloat;
    bool mBool; // byte 0 of word 0, 0 or 1
    NHashedString mName;
    float mVec4[4]; // a colour is red, green, blue, alpha
    uint32_t mWords[4];
};

struct NConfigVar
{
    // False for placeholders.
    bool DiffersFromDefault() const;
    // Stores a new name value and notifies when it differs, ignoring ASCII
    // case, from the old one.
    void SetNameValue(NHashedString name);

    NHashedString mName;                  // within its section
    int32_t mType = kConfigVarPlaceholder; // NConfigVarType
    bool mHasRange = false;               // set by whoever fills step, minimum and maximum
    NConfigValue mValue;
    NConfigValue mDefault;
    NConfigValue mStep;    // sliders: word 0 of float variables
    NConfigValue mMinimum; // a slider's track runs from here...
    NConfigValue mMaximum; // ...to here
    NConfigChangeCallback mCallback = nullptr;
    // Values read from text are held from mLowest to mHighest (when above
    // it): one past them breaks what reads it. An int's default below the
    // lowest is a value of its own meaning, and replaces any other below it.
    bool mHeldInRange = false;
    NConfigValue mLowest;
    NConfigValue mHighest;
    // Written to the file at its default too: for a setting that start-up
    // changes before the file is read, so the player's choice stays in it.
    bool mAlwaysWritten = false;
    // A value other code uses only where it can (a window size the display
    // shows), saying so itself: a line of the store says the value is kept.
    bool mUseSaidElsewhere = false;
    // An int of the same section set aside with this one: while this one
    // holds a default of its own meaning below its lowest (a fullscreen side's
    // -1, the display's size), a value of the other is not used either, so a
    // player's line or file that leaves this one there sets the other to its
    // default too. The null name: none.
    NHashedString mSetAsideWith;
};

// One line on a setting's text, said also while logging is off (stderr, and
// the log while logging is on): Setting <section>.<name> "<text>" <said>. The
// text shows at most 64 bytes, control bytes as '?'.
void ReportSettingText(NHashedString section, NHashedString name, const char* text, const char* said);

// One section: its name and its variables in registration order.
struct NKeyedArray
{
    NHashedString mName;
    NArray<NConfigVar> mVars;
};

class NConfigVarMgr
{
public:
    NConfigVarMgr() = default;
    NConfigVarMgr(const NConfigVarMgr&) = delete;
    NConfigVarMgr& operator=(const NConfigVarMgr&) = delete;

    // The store, created empty on first use.
    static NConfigVarMgr& GetInstance();
    // Engine teardown and tests: drops the store; a later use creates a new one.
    static void DestroyInstance();

    // The sections of a file, inserted empty when missing.
    NArray<NKeyedArray>& GetSectionList(NHashedString fileId);
    // The section of the configuration file with that name, appended empty
    // when missing: every lookup creates what it asks for.
    NKeyedArray& GetSection(NHashedString section);
    // The first variable of that name; a placeholder (type 0) is appended when
    // there is none.
    NConfigVar& GetVar(NHashedString section, NHashedString name);

    // Each appends a new variable (value = default) without looking for an
    // existing one; all but RegisterInt then run or queue the callback.
    void RegisterInt(NHashedString section, NHashedString name, int32_t defaultValue);
    void RegisterFloat(NHashedString section, NHashedString name, float defaultValue, NConfigChangeCallback callback);
    void RegisterBool(NHashedString section, NHashedString name, bool defaultValue, NConfigChangeCallback callback);
    void RegisterName(NHashedString section, NHashedString name, NHashedString defaultValue,
                      NConfigChangeCallback callback);
    void RegisterVec4(NHashedString section, NHashedString name, const Vec4& defaultValue,
                      NConfigChangeCallback callback);

    // Runs the variable's callback now, or queues it while deferring.
    void NotifyChanged(const NConfigVar& var);
    // Turning deferral off runs the queue in order, including callbacks queued
    // by the ones it runs, then empties it. Duplicates run each time. Each
    // queued callback runs exactly once, also when a callback turns deferral
    // on and off again while the queue runs (the outer pass then ends it).
    void SetDeferCallbacks(bool defer);
    bool IsDeferringCallbacks() const { return mDeferCallbacks; }
    const NArray<NConfigChangeCallback>& GetPendingCallbacks() const { return mPendingCallbacks; }

    // Sets every variable of that name from text ("def" or "default", any
    // case, resets instead) and runs or queues each callback, changed or not.
    // Each type reads the text as C does: an int by atoi, a float by atof, a
    // bool by ParseBoolText, four floats by sscanf with "%f,%f,%f,%f" (a part
    // not read is 0); so "12px" is 12, "0.5abc" 0.5 and the empty text 0 or
    // false, and a colour part too large for a float is infinite. A
    // number is then held in what its variable accepts: one that is no finite
    // number (any part of four floats) takes the default, and one past what
    // its type holds, or past the ends of a variable held in them
    // (mHeldInRange, the highest above the lowest), the nearest end. A text
    // that is not wholly a value of the type, or a value held, is reported on
    // one line naming the value used, also while logging is off. False when
    // no variable matched.
    bool SetFromText(NHashedString section, NHashedString name, const char* text);
    // Copies the default into every variable of that name and runs or queues
    // each callback. False when none matched. Both, and ReadIniText once the
    // whole text is applied, set aside a variable's partner (mSetAsideWith)
    // with it, on a line of its own.
    bool ResetVar(NHashedString section, NHashedString name);
    // Resets every variable of the section in order; none sets another aside.
    void ResetSection(NHashedString section);

    // Applies each entry of the file. A missing file is created from the
    // current values. A file that is not read whole (unreadable, not a
    // regular file, over 256 KB, a NUL byte part-way) is reported and kept:
    // the next WriteIni moves it aside under a backup name first. False when
    // the file was not read whole.
    bool ReadIni(const char* path);
    // Applies the settings held in bytes, as ReadIni does once the file is read.
    void ReadIniText(const char* bytes, uint32_t size);
    // Writes the variables that differ from their defaults (and those always
    // written), the general section first without a header, as a user file
    // (WriteUserFile). False (reported, and the old file kept) when it cannot
    // be written.
    bool WriteIni(const char* path) const;
    // NIniParser callback of ReadIni; store is the NConfigVarMgr.
    static void OnIniEntry(const char* section, const char* key, const char* value, void* store);

    // One console line: "    Volume: 0.500000* (default: 0.700000)", or with
    // the section "Video.Brightness: 0.100000* (default: 0.000000)". The
    // general section's prefix is "NULL.".
    void FormatVar(NHashedString section, NHashedString name, NString& out, bool withSection);
    // One line per variable of the section.
    void PrintSection(NHashedString section, NArray<NString>& lines);
    // "    <section>" per section.
    void PrintSections(NArray<NString>& lines);
    // One line with its section per variable that differs from its default.
    void PrintDeltas(NArray<NString>& lines);

private:
    // Appends a variable whose value and default are defaultValue.
    NConfigVar& Append(NHashedString section, NHashedString name, int32_t type, const NConfigValue& defaultValue,
                       NConfigChangeCallback callback);
    // Applies apply(section, var, text) to every variable of that name, then
    // runs or queues its callback and, with partners, sets its partner aside
    // with it; false when none matched.
    bool ForEachNamed(NHashedString section, NHashedString name,
                      void (*apply)(NHashedString, NConfigVar&, const char*), const char* text,
                      bool partners = true);
    // When the variable at index of the section is set aside, sets its
    // partner (mSetAsideWith) to its default, says so and announces it.
    void SetPartnerAside(NHashedString section, uint32_t index);

    NTreeMap<NHashedString, NArray<NKeyedArray>> mSectionsByFile;
    NHashedString mCurrentFileId = gNullNameId; // stands for the configuration file
    bool mDeferCallbacks = false;
    NArray<NConfigChangeCallback> mPendingCallbacks; // first queued first
    uint32_t mNextPending = 0; // the next queued callback to run
    int mDrainDepth = 0;       // queue passes under way (nested through callbacks)
};
