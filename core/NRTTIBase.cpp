#include "core/NRTTIBase.h"

#include "core/NHandleMgr.h"

NHashedString NEnforcer::StaticTypeId()
{
    static const NHashedString id = NHashedString::FromText(kClassName);
    return id;
}

NHashedString NRTTIBase::StaticTypeId()
{
    static const NHashedString id = NHashedString::FromText(kClassName);
    return id;
}

bool NRTTIBase::StaticIsA(NHashedString id)
{
    return id == StaticTypeId() || id == NEnforcer::StaticTypeId();
}

NRTTIBase::NRTTIBase()
{
    mHandle = NHandleMgr::GetInstance()->Register(this);
}

NRTTIBase::NRTTIBase(const NRTTIBase& /*other*/) : NRTTIBase()
{
}

NRTTIBase& NRTTIBase::operator=(const NRTTIBase& /*other*/)
{
    return *this; // each object keeps its own handle
}

NRTTIBase::~NRTTIBase()
{
    // After the engine teardown there is no registry and nothing to give back;
    // creating a new one here would only leak it at exit.
    if (NHandleMgr* handles = NHandleMgr::FindInstance())
    {
        handles->Release(this);
    }
}

NHashedString NRTTIBase::GetTypeId() const
{
    return StaticTypeId();
}

bool NRTTIBase::IsA(NHashedString id) const
{
    return StaticIsA(id);
}
