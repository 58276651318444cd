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
    char text[192];
    snprintf(text, sizeof(text), "%f %f %f", value.x, value.y, value.z);
    SetText(state, key, text);
}

bool EZNode::GetInt(const NDefNode& state, NHashedString key, int32_t& out)
{
    const NString* text = FindText(state, key);
    if (text != nullptr)
        out = text->ToInt();
    return text != nullptr;
}

bool EZNode::GetFloat(const NDefNode& state, NHashedString key, float& out)
{
    const NString* text = FindText(state, key);
    if (text != nullptr)
        out = text->ToFloat();
    return text != nullptr;
}

bool EZNode::GetBool(const NDefNode& state, NHashedString key, bool& out)
{
    const NString* text = FindText(state, key);
    if (text != nullptr)
        out = text->ToBool();
    return text != nullptr;
}

bool EZNode::GetName(const NDefNode& state, NHashedString key, NHashedString& out)
{
    const NString* text = FindText(state, key);
    if (text != nullptr)
        out = NHashedString::FromText(text->GetText());
    return text != nullptr;
}

bool EZNode::GetHandle(const NDefNode& state, NHashedString key, NHandle& out)
{
    const NString* text = FindText(state, key);
    if (text != nullptr)
        out = GuidTextToHandle(*text);
    return text != nullptr;
}

bool EZNode::GetVec3(const NDefNode& state, NHashedString key, Vec3& out)
{
    const NString* text = FindText(state, key);
    if (text != nullptr)
    {
        const Vec4 values = text->ToVec4();
        out = Vec3(values.x, values.y, values.z);
    }
    return text != nullptr;
}

NString HandleToGuidText(NHandle handle)
{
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
