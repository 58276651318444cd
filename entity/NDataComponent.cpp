/*
 * Stores named, typed values for an entity and lets linked hooks step in before the stored map is
 * used. The arithmetic and set calls all go through Change, which asks the hooks, then alters the
 * stored datum, then tells the change listeners. Load and Save turn the map into "Datum" children
 * and back, using one word per kind. A name must exist before Change can store to it, which is why
 * Load calls InitDatum first.
 */
#include "entity/NDataComponent.h"

#include "core/MathUtil.h"
#include "entity/EZNode.h"

#include <cstdio>

namespace
{
// The node and attribute names of the definition and saved-state form.
struct DatumKeys
{
    NHashedString datum = NHashedString::FromText("Datum");
    NHashedString name = NHashedString::FromText("Name");
    NHashedString type = NHashedString::FromText("Type");
    NHashedString value = NHashedString::FromText("Value");
};

const DatumKeys& Keys()
{
    static const DatumKeys keys;
    return keys;
}

// Kind words as written; reading compares their ids, so any case is read.
// Matrix has no word: it is saved by name only and never read back.
const char* KindWord(int32_t tag)
{
    switch (tag)
    {
    case NDatum::kInt: return "int";
    case NDatum::kFloat: return "float";
    case NDatum::kBool: return "bool";
    case NDatum::kVec2: return "vec2";
    case NDatum::kVec3: return "vec3";
    case NDatum::kVec4: return "vec4";
    case NDatum::kQuat: return "quat";
    case NDatum::kString: return "string";
    case NDatum::kHashedString: return "hashedstring";
    case NDatum::kHandle: return "handle";
    case NDatum::kVoidPtr: return "voidptr";
    case NDatum::kCallback: return "callback";
    default: return nullptr;
    }
}

// The tag of a kind word, kEmpty for an unknown word.
int32_t KindOfWord(NHashedString word)
{
    struct Entry
    {
        NHashedString id;
        int32_t tag;
    };
    static const auto table = [] {
        NArray<Entry> entries;
        // Built from KindWord so that reading and writing cannot disagree. A new kind needs a word
        // there and a tag between kInt and kCallback, otherwise this loop does not pick it up.
        for (int32_t tag = NDatum::kInt; tag <= NDatum::kCallback; ++tag)
        {
            if (const char* text = KindWord(tag))
                entries.Add(Entry{NHashedString::FromText(text), tag});
        }
        return entries;
    }();
    for (const Entry& entry : table)
    {
        if (entry.id == word)
            return entry.tag;
    }
    return NDatum::kEmpty;
}

// The datum a "Value" text gives for a kind; false for the kinds whose value
// is never read (Quat, VoidPtr, Callback, unknown words).
bool ParseValue(int32_t tag, const NString& text, NDatum& out)
{
    Vec4 numbers;
    switch (tag)
    {
    case NDatum::kInt:
        out = NDatum::MakeInt(text.ToInt());
        return true;
    case NDatum::kFloat:
        out = NDatum::MakeFloat(text.ToFloat());
        return true;
    case NDatum::kBool:
        out = NDatum::MakeBool(text.ToBool());
        return true;
    case NDatum::kVec2:
        // One four-number parser serves all the vector kinds; the shorter ones take only the
        // leading components.
        ParseVec4(text.GetText(), numbers);
        out = NDatum::MakeVec2(Vec2(numbers.x, numbers.y));
        return true;
    case NDatum::kVec3:
        ParseVec4(text.GetText(), numbers);
        out = NDatum::MakeVec3(Vec3(numbers.x, numbers.y, numbers.z));
        return true;
    case NDatum::kVec4:
        ParseVec4(text.GetText(), numbers);
        out = NDatum::MakeVec4(numbers);
        return true;
    case NDatum::kString:
        out = MakeStringDatum(text);
        return true;
    case NDatum::kHashedString:
        out = NDatum::MakeHashedString(NHashedString::FromText(text.GetText()));
        return true;
    case NDatum::kHandle:
        // Handles travel as GUID text, the counterpart of HandleToGuidText in FormatValue, so a
        // reference is tied to the entity's GUID instead of its handle number.
        out = NDatum::MakeHandle(GuidTextToHandle(text));
        return true;
    default:
        return false;
    }
}

// The "Value" text of a datum; false for the kinds saved without one.
bool FormatValue(const NDatum& datum, NString& out)
{
    const NDatumValue& value = datum.GetValue();
    // Four "%f" floats of the largest magnitude fit with room to spare.
    char text[256];
    switch (datum.GetTag())
    {
    case NDatum::kInt:
        snprintf(text, sizeof(text), "%d", value.intValue);
        break;
    case NDatum::kFloat:
        // Six decimals are kept, so 0.0000001 is saved as "0.000000" and comes back as 0.
        snprintf(text, sizeof(text), "%f", value.floatValue);
        break;
    case NDatum::kBool:
        snprintf(text, sizeof(text), "%s", value.boolValue ? "true" : "false");
        break;
    case NDatum::kVec2:
        snprintf(text, sizeof(text), "%f %f", value.vec2.x, value.vec2.y);
        break;
    case NDatum::kVec3:
        snprintf(text, sizeof(text), "%f %f %f", value.vec3.x, value.vec3.y, value.vec3.z);
        break;
    case NDatum::kVec4:
        snprintf(text, sizeof(text), "%f %f %f %f", value.vec4.x, value.vec4.y, value.vec4.z, value.vec4.w);
        break;
    case NDatum::kString:
        // Text kinds return early and bypass the fixed buffer, so their length is not limited by
        // it.
        out = value.text;
        return true;
    case NDatum::kHashedString:
        out = NString(value.name);
        return true;
    case NDatum::kHandle:
        out = HandleToGuidText(value.handle);
        return true;
    default:
        return false;
    }
    out = text;
    return true;
}
} // namespace

void NDataComponent::Load(const NDefNode& block, NArray<NString>& strings, bool fromSave)
{
    NSerialComponent::Load(block, strings, fromSave);
    const DatumKeys& keys = Keys();
    for (const NDefNode& child : block.GetChildren())
    {
        // "Value" is not required here, since Save leaves it out for some kinds.
        if (child.GetName() != keys.datum || !child.HasAttribute(keys.name) || !child.HasAttribute(keys.type))
            continue;
        const NHashedString name = child.GetAttribute(keys.name).ToHashedString();
        const int32_t tag = KindOfWord(child.GetAttribute(keys.type).ToHashedString());
        // SetDatum fails on an unknown name unless a hook answers, so the entry is made first.
        // When the value cannot be read, a new name stays empty and an existing one keeps its
        // value: a saved "quat" has no "Value" and so leaves what the definition loaded.
        InitDatum(name);
        NDatum value;
        // Goes through SetDatum instead of writing the map, so set hooks and change listeners see
        // loaded values too.
        if (ParseValue(tag, child.GetAttribute(keys.value), value))
            SetDatum(name, value);
    }
}

NHashedString NDataComponent::GetComponentName() const
{
    static const NHashedString id = NHashedString::FromText("Data");
    return id;
}

void NDataComponent::Save(NDefNode& node, NArray<NString>& /*strings*/)
{
    const DatumKeys& keys = Keys();
    for (const auto* entry = mDatums.GetFirst(); entry != nullptr; entry = entry->Successor())
    {
        const NDatum& datum = entry->GetValue();
        NDefNode child;
        child.SetName(keys.datum);
        child.SetAttribute(keys.name, NString(entry->GetKey()).GetText());
        // Kinds without a word are written with a name alone, and Load skips such a child because
        // it has no "Type".
        if (const char* word = KindWord(datum.GetTag()))
            child.SetAttribute(keys.type, word);
        NString value;
        if (FormatValue(datum, value))
            child.SetAttribute(keys.value, value.GetText());
        node.AddChild(child);
    }
}

void NDataComponent::InitDatum(NHashedString name)
{
    // An existing value is kept, and listeners are not told about a new empty entry.
    if (!mDatums.Contains(name))
        mDatums.Set(name, NDatum());
}

bool NDataComponent::HasDatum(NHashedString name)
{
    // A hook can claim a name the map does not hold, so true does not promise a stored entry.
    return AskHooks(kHas, name, nullptr) || mDatums.Contains(name);
}

bool NDataComponent::GetDatum(NHashedString name, NDatum& out)
{
    // Hooks come first and can hide a stored value; the map answers only when none of them does.
    if (AskHooks(kGet, name, &out))
        return true;
    const auto* entry = mDatums.FindNode(name);
    if (entry == nullptr)
        return false;
    out = entry->GetValue();
    return true;
}

bool NDataComponent::SetDatum(NHashedString name, const NDatum& value)
{
    return Change(kSet, name, value);
}

bool NDataComponent::AddDatum(NHashedString name, const NDatum& value)
{
    return Change(kAdd, name, value);
}

bool NDataComponent::SubDatum(NHashedString name, const NDatum& value)
{
    return Change(kSub, name, value);
}

bool NDataComponent::MinDatum(NHashedString name, const NDatum& value)
{
    return Change(kMin, name, value);
}

bool NDataComponent::MaxDatum(NHashedString name, const NDatum& value)
{
    return Change(kMax, name, value);
}

bool NDataComponent::MulDatum(NHashedString name, const NDatum& value)
{
    return Change(kMul, name, value);
}

bool NDataComponent::DivDatum(NHashedString name, const NDatum& value)
{
    return Change(kDiv, name, value);
}

void NDataComponent::NotifyChanged(NHashedString name)
{
    // Leaving early also avoids the insert below, so without listeners a notification adds no
    // entry.
    if (mChangeListeners.GetCount() == 0)
        return;
    // When a hook handled the change the name may not be stored at all; an empty datum is then
    // inserted so that listeners get a valid pointer. They receive the stored datum itself, not a
    // copy, so writing through it changes the map.
    NDatum& stored = mDatums.FindOrInsert(name);
    mChangeListeners.InvokeVoid(GetOwner(), name, &stored, 0, 0);
}

void NDataComponent::ClearDatums()
{
    // Listeners are not told, and afterwards a set fails for each name until InitDatum adds it
    // again, unless a hook answers.
    mDatums.Clear();
}

bool NDataComponent::AskHooks(Operation operation, NHashedString name, NDatum* value)
{
    DatumHooks& hooks = mHooks[operation];
    // Hooks count only while the linked source is alive; once it is gone, calls fall back to the
    // stored values.
    if (hooks.GetCount() == 0 || mLinkedSource.Get() == nullptr)
        return false;
    return hooks.InvokeUntilResult(mLinkedSource, name, value, 0, 0);
}

bool NDataComponent::Change(Operation operation, NHashedString name, const NDatum& value)
{
    // The hooks get a copy: they may write to it, the caller's value stays.
    if (mHooks[operation].GetCount() != 0)
    {
        NDatum argument = value;
        if (AskHooks(operation, name, &argument))
        {
            // The hook has taken over the operation, so the stored datum is not updated here, yet
            // listeners are still told.
            NotifyChanged(name);
            return true;
        }
    }
    // Looked up only after the hooks have run, so that any change they made to the map is seen.
    auto* entry = mDatums.FindNode(name);
    // Unknown names are refused, even for kSet; creating entries is left to InitDatum.
    if (entry == nullptr)
        return false;
    NDatum& stored = entry->GetValue();
    switch (operation)
    {
    case kSet:
        stored = value;
        break;
    case kAdd:
        stored = NDatum::Add(stored, value);
        break;
    case kSub:
        stored = NDatum::Sub(stored, value);
        break;
    case kMin:
        stored = NDatum::Min(stored, value);
        break;
    case kMax:
        stored = NDatum::Max(stored, value);
        break;
    case kMul:
        stored = NDatum::Mul(stored, value);
        break;
    case kDiv:
        // A refused division returns false and skips the notification, unlike the other
        // operations, which report success once the entry is found.
        if (!NDatum::Div(stored, value, stored))
            return false;
        break;
    default:
        return false;
    }
    NotifyChanged(name);
    return true;
}
