/*
 * Stores the side of an entity and tells whether two sides are hostile. Load turns the name in the
 * block into an Allegiance value, and both AreHostile and AreAllied rest on AreHostileValues,
 * where the order of the two sides can change the answer.
 */
#include "components/NAllegianceComponent.h"

#include "entity/ComponentAccess.h"
#include "entity/EZNode.h"

void NAllegianceComponent::Load(const NDefNode& block, NArray<NString>& strings, bool fromSave)
{
    NSerialComponent::Load(block, strings, fromSave);
    static const NHashedString nameId = NHashedString::FromText("Name");
    static const NHashedString savedId = NHashedString::FromText("MyAllegiance");
    if (block.HasAttribute(nameId))
        MyAllegiance = ParseAllegiance(block.GetAttribute(nameId).ToHashedString());
    // Read after the name, so a saved side wins. It is saved as a number, so the enum values must
    // not be renumbered.
    EZNode::GetInt(block, savedId, MyAllegiance);
}

NHashedString NAllegianceComponent::GetComponentName() const
{
    static const NHashedString id = NHashedString::FromText("Allegiance");
    return id;
}

void NAllegianceComponent::Save(NDefNode& node, NArray<NString>& /*strings*/)
{
    static const NHashedString savedId = NHashedString::FromText("MyAllegiance");
    EZNode::SetInt(node, savedId, MyAllegiance);
}

int32_t NAllegianceComponent::ParseAllegiance(NHashedString name)
{
    static const NHashedString player = NHashedString::FromText("Player");
    static const NHashedString enemy = NHashedString::FromText("Enemy");
    static const NHashedString environmental = NHashedString::FromText("Environmental");
    static const NHashedString passive = NHashedString::FromText("Passive");
    static const NHashedString passiveEnemy = NHashedString::FromText("PassiveEnemy");
    if (name == player)
        return kPlayer;
    if (name == enemy)
        return kEnemy;
    if (name == environmental)
        return kEnvironmental;
    if (name == passive || name == passiveEnemy)
        return kPassive;
    return kNone;
}

bool NAllegianceComponent::AreHostileValues(int32_t a, int32_t b)
{
    // Two entities of the same side are not hostile, two without a side included.
    if (a == b)
        return false;
    if ((a == kPlayer || a == kEnemy) && b == kPassive)
        return false;
    // Not symmetric: passive against player is hostile, player against passive isn't. Pairs not
    // excluded here, such as none and enemy, are hostile.
    return !(a == kPassive && b == kEnemy);
}

bool NAllegianceComponent::AreHostile(const NAllegianceComponent* a, const NAllegianceComponent* b)
{
    return a != nullptr && b != nullptr && AreHostileValues(a->MyAllegiance, b->MyAllegiance);
}

bool NAllegianceComponent::AreAllied(const NAllegianceComponent* a, const NAllegianceComponent* b)
{
    // A missing component makes both answers peaceful: allied here, not hostile above.
    return a == nullptr || b == nullptr || !AreHostile(a, b);
}
