/*
 * Takes an entity's GUID from its definition block, drawn from the save store or written as
 * hexadecimal text.
 */
#include "entity/NGUIDComponent.h"

#include "data/NSaveMgr.h"

void NGUIDComponent::Load(const NDefNode& block, NArray<NString>& strings, bool fromSave)
{
    NDefinedComponent::Load(block, strings, fromSave);
    static const NHashedString guidId = NHashedString::FromText("GUID");
    if (block.IsNull() || !block.HasAttribute(guidId))
        return;
    const NString& text = block.GetAttribute(guidId);
    if (text.EqualsNoCase("assign"))
    {
        // A GUID set earlier survives "assign".
        if (mGuid == kNoGuid)
            mGuid = NSaveMgr::GetInstance()->AllocateGuid();
        return;
    }
    // kNoGuid has both top bits set too, so IsAutomaticGuid alone would release it.
    if (mGuid != kNoGuid && IsAutomaticGuid(mGuid))
        NSaveMgr::GetInstance()->ReleaseGuid(mGuid);
    mGuid = static_cast<uint32_t>(text.ToHexInt());
}
