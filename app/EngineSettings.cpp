/*
 * Checks a name against two separate ids, since either means unset.
 */
#include "app/EngineSettings.h"

namespace EngineSettings
{
bool HoldsName(NHashedString name)
{
    return name != gNullNameId && name != gEmptyNameId;
}
} // namespace EngineSettings
