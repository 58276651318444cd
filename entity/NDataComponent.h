#pragma once
// An entity's table of named values: counters, flags and target handles that
// designers give an entity without code. The values come from the "Datum"
// children of the entity's "Data" block, each with a "Name", a "Type" kind
// word and a "Value" text; they are saved with the entity's state in the same
// form and read and changed by script verbs and conditions.
//
// Only InitDatum and Load create names: reading or changing a name the table
// does not hold reports false and changes nothing. Every successful change
// tells the change listeners.
//
// Hooks let another object answer an operation in the table's place: while
// the linked source resolves to a live object, an operation whose hook list is
// not empty asks it first, and a true answer completes the operation. Nothing
// in the engine registers a hook or a linked source. Main thread only.

#include "core/NDelegateList.h"
#include "core/NHandle.h"
#include "core/NHashedString.h"
#include "core/NTreeMap.h"
#include "entity/NDatum.h"
#include "entity/NSerialComponent.h"

#include <cstdint>

class NEntity;

class NDataComponent : public NRTTIClass<NSerialComponent, "NDataComponent">
{
public:
    // (linked source, name, value, 0, 0): the value is the output of a read,
    // the argument of a change, or null for the existence test. True answers
    // the operation in the table's place.
    using DatumHooks = NDelegateList<bool(NHandle, NHashedString, NDatum*, int32_t, int32_t)>;
    // (owning entity, name, stored value, 0, 0), after every successful
    // change; the answers are ignored.
    using ChangeListeners = NDelegateList<bool(NEntity*, NHashedString, NDatum*, int32_t, int32_t)>;

    // The operations that have a hook list, in list order.
    enum Operation : int32_t
    {
        kHas,
        kGet,
        kSet,
        kAdd,
        kSub,
        kMin,
        kMax,
        kMul,
        kDiv,
        kOperationCount,
    };

    // Loads from definitions and from saved state alike, so saved values
    // overwrite those of the definitions.
    void Load(const NDefNode& block, NArray<NString>& strings, bool fromSave) override;
    NHashedString GetComponentName() const override;
    // Appends one "Datum" child per value, in ascending name-id order.
    void Save(NDefNode& node, NArray<NString>& strings) override;

    // Adds the empty datum under a name not there yet; an existing value stays.
    void InitDatum(NHashedString name);
    bool HasDatum(NHashedString name);
    // Copies the value into out; out is untouched when the name is missing.
    bool GetDatum(NHashedString name, NDatum& out);
    // Replaces the value (kind included) of a name that is there.
    bool SetDatum(NHashedString name, const NDatum& value);
    // stored = NDatum::Add (stored, value) and so on. A stored kind other than
    // Int and Float becomes the empty datum, still reported as success.
    bool AddDatum(NHashedString name, const NDatum& value);
    bool SubDatum(NHashedString name, const NDatum& value);
    bool MinDatum(NHashedString name, const NDatum& value);
    bool MaxDatum(NHashedString name, const NDatum& value);
    bool MulDatum(NHashedString name, const NDatum& value);
    // An Int division without a result (by zero, or of the most negative int
    // by -1) leaves the value unchanged and reports false.
    bool DivDatum(NHashedString name, const NDatum& value);
    // Tells the change listeners; when there are any, a missing name is first
    // added with the empty datum.
    void NotifyChanged(NHashedString name);
    // Removes every value of the own table at once, telling nobody.
    void ClearDatums();

    DatumHooks& GetHooks(Operation operation) { return mHooks[operation]; }
    ChangeListeners& GetChangeListeners() { return mChangeListeners; }
    NHandle GetLinkedSource() const { return mLinkedSource; }
    void SetLinkedSource(NHandle source) { mLinkedSource = source; }
    const NTreeMap<NHashedString, NDatum>& GetDatums() const { return mDatums; }

private:
    // True when the operation's hooks answered it for a live linked source.
    bool AskHooks(Operation operation, NHashedString name, NDatum* value);
    // The changing operations: hooks first, then the own table.
    bool Change(Operation operation, NHashedString name, const NDatum& value);

    DatumHooks mHooks[kOperationCount];  // by Operation
    ChangeListeners mChangeListeners;
    NTreeMap<NHashedString, NDatum> mDatums; // name -> value
    NHandle mLinkedSource;                  // hooks are asked only while it resolves
};
