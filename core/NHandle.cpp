/*
 * Resolves a handle through the registry, which is created if absent.
 */
#include "core/NHandle.h"

#include "core/NHandleMgr.h"

NRTTIBase* NHandle::Get() const
{
    return NHandleMgr::GetInstance()->GetObject(mNumber);
}
