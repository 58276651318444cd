/*
 * Load turns a block into one entry of the key-to-section map, and the map stays as it was when an
 * attribute is missing.
 */
#include "components/NLocProxyComponent.h"

#include "entity/ComponentAccess.h"

void NLocProxyComponent::Load(const NDefNode& block, NArray<NString>& strings, bool fromSave)
{
    NSerialComponent::Load(block, strings, fromSave);
    static const NHashedString keyId = NHashedString::FromText("Key");
    static const NHashedString textId = NHashedString::FromText("Text");
    static const NHashedString sectionId = NHashedString::FromText("Section");
    // "Text" only has to be present; its value is not read here, as the map stores just the key
    // and the section.
    if (block.IsNull() || !block.HasAttribute(keyId) || !block.HasAttribute(textId) || !block.HasAttribute(sectionId))
        return;
    Sections.Set(block.GetAttribute(keyId).ToHashedString(), block.GetAttribute(sectionId).ToHashedString());
}

NHashedString NLocProxyComponent::GetComponentName() const
{
    static const NHashedString id = NHashedString::FromText("LocProxy");
    return id;
}

void NLocProxyComponent::Save(NDefNode& /*node*/, NArray<NString>& /*strings*/)
{
}
