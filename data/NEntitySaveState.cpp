/*
 * Names the node of a fresh entity state and tells whether a state holds anything; the name alone
 * does not count as content.
 */
#include "data/NEntitySaveState.h"

#include "core/NHashedString.h"

NEntitySaveState::NEntitySaveState()
{
    static const NHashedString kvpsId = NHashedString::FromText("KVPs");
    mNode.SetName(kvpsId);
}

const NEntitySaveState& NEntitySaveState::GetEmpty()
{
    static const NEntitySaveState empty;
    return empty;
}

bool NEntitySaveState::IsEmpty() const
{
    return !HasNodeContent() && mTexts.GetCount() == 0;
}

bool NEntitySaveState::HasNodeContent() const
{
    return mNode.GetAttributes().GetCount() != 0 || mNode.GetChildCount() != 0;
}
