/*
 * Stores typed values as attribute text under one child node and reads them back. Each setter
 * turns its value into text and passes it to SetText; each getter gives ReadText a conversion that
 * runs only when FindText found the key. Handles go through GUID text, where HandleToGuidText and
 * GuidTextToHandle must agree on the format for saved references to resolve.
 */
#include "entity/EZNode.h"

#include "core/NHandleMgr.h"
#include "entity/ComponentAccess.h"
#include "entity/EntitySpawn.h"
#include "entity/NGUIDComponent.h"

#include <cstdio>

namespace
{
NHashedString EZNodeId()
{
    static const NHashedString id = NHashedString::FromText("EZNode");
    return id;
}

void SetText(NDefNode& state, NHashedString key, const char* text)
{
    state.FindOrAddChild(EZNodeId()).SetAttribute(key, text);
}

// The key's text, or null when the child or the key is missing.
const NString* FindText(const NDefNode& state, NHashedString key)
{
    // FindChild gives a node even when nothing matches, so absence shows in IsNull, not in a null
    // pointer. The pointer returned below aims into the node's attributes and is good only while
    // they stay unchanged.
    const NDefNode& child = state.FindChild(0, EZNodeId());
    if (child.IsNull())
        return nullptr;
    const auto* node = child.GetAttributes().FindNode(key);
    return node != nullptr ? &node->GetValue() : nullptr;
}

NString GuidText(uint32_t guid)
{
    char text[16];
    snprintf(text, sizeof(text), "%08x", guid);
    return NString(text);
}
} // namespace

void EZNode::SetInt(NDefNode& state, NHashedString key, int32_t value)
{
    char text[16];
    snprintf(text, sizeof(text), "%d", value);
    SetText(state, key, text);
}

void EZNode::SetFloat(NDefNode& state, NHashedString key, float value)
{
    // The largest float prints as 39 digits, a point and 6 decimals: with sign and terminator 48
    // bytes, so 64 are enough. Six decimals are also all that survive: 0.0000001 is stored as
    // 0.000000.
    char text[64];
    snprintf(text, sizeof(text), "%f", value);
    SetText(state, key, text);
}

void EZNode::SetBool(NDefNode& state, NHashedString key, bool value)
{
    SetText(state, key, value ? "true" : "false");
}

void EZNode::SetName(NDefNode& state, NHashedString key, NHashedString value)
{
    SetText(state, key, NString(value).GetText());
}

void EZNode::SetHandle(NDefNode& state, NHashedString key, NHandle value)
{
    SetText(state, key, HandleToGuidText(value).GetText());
}

void EZNode::SetVec3(NDefNode& state, NHashedString key, const Vec3& value)
{
    // Three floats of up to 47 characters, two spaces and the terminator come to 144 bytes.
    char text[192];
    snprintf(text, sizeof(text), "%f %f %f", value.x, value.y, value.z);
    SetText(state, key, text);
}

namespace
{
// Converts the key's text into out when present.
template <typename T, typename Convert>
bool ReadText(const NDefNode& state, NHashedString key, T& out, Convert convert)
{
    const NString* text = FindText(state, key);
    if (text != nullptr)
        out = convert(*text);
    return text != nullptr;
}
} // namespace

bool EZNode::GetInt(const NDefNode& state, NHashedString key, int32_t& out)
{
    return ReadText(state, key, out, [](const NString& text) { return text.ToInt(); });
}

bool EZNode::GetFloat(const NDefNode& state, NHashedString key, float& out)
{
    return ReadText(state, key, out, [](const NString& text) { return text.ToFloat(); });
}

bool EZNode::GetBool(const NDefNode& state, NHashedString key, bool& out)
{
    return ReadText(state, key, out, [](const NString& text) { return text.ToBool(); });
}

bool EZNode::GetName(const NDefNode& state, NHashedString key, NHashedString& out)
{
    return ReadText(state, key, out, [](const NString& text) { return NHashedString::FromText(text.GetText()); });
}

bool EZNode::GetHandle(const NDefNode& state, NHashedString key, NHandle& out)
{
    // A stored "ffffffff" counts as present: out becomes the null handle and the result is true.
    return ReadText(state, key, out, [](const NString& text) { return GuidTextToHandle(text); });
}

bool EZNode::GetVec3(const NDefNode& state, NHashedString key, Vec3& out)
{
    return ReadText(state, key, out, [](const NString& text) {
        const Vec4 values = text.ToVec4();
        return Vec3(values.x, values.y, values.z);
    });
}

NString HandleToGuidText(NHandle handle)
{
    // Cast also accepts a handle to a component and then uses the GUID of its owner.
    if (const NGUIDComponent* guid = Cast<NGUIDComponent>(handle.Get()))
        return GuidText(guid->GetGuid());
    const NHandleMgr* handles = NHandleMgr::FindInstance();
    return GuidText(handles != nullptr ? handles->GetReservedGuid(handle.GetNumber()) : NHandleMgr::kNoGuid);
}

NHandle GuidTextToHandle(const NString& text)
{
    const uint32_t guid = static_cast<uint32_t>(text.ToHexInt());
    if (guid == NHandleMgr::kNoGuid)
        return NHandle();
    if (NEntity* entity = FindObjectByGuid(guid))
        return entity->GetHandle();
    return NHandleMgr::GetInstance()->GetHandleForGuid(guid);
}
