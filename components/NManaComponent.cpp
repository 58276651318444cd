/*
 * Loads a maximum and a current value, fitting the current one to the maximum each time either is
 * read.
 */
#include "components/NManaComponent.h"

#include "components/BlockReading.h"
#include "entity/ComponentAccess.h"

#include <algorithm>

void NManaComponent::Load(const NDefNode& block, NArray<NString>& strings, bool fromSave)
{
    NSerialComponent::Load(block, strings, fromSave);
    int32_t value = 0;
    if (ReadBlockInt(block, FixedName<"Max">(), value))
    {
        Maximum = value;
        // A new maximum of 2 pulls a current 3 down to 2, while 5 leaves it at 3.
        Current = std::min(std::max(Current, 0), Maximum);
    }
    if (ReadBlockInt(block, FixedName<"Default">(), value))
        Current = std::min(std::max(value, 0), Maximum);
}

NHashedString NManaComponent::GetComponentName() const
{
    static const NHashedString id = NHashedString::FromText("Mana");
    return id;
}

void NManaComponent::Save(NDefNode& /*node*/, NArray<NString>& /*strings*/)
{
}
