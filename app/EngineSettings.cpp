#include "app/EngineSettings.h"

namespace EngineSettings
{
NConfigVar& Var(const char* section, const char* key)
{
    const NHashedString sectionId = section ? NHashedString::FromText(section) : gNullNameId;
    return NConfigVarMgr::GetInstance().GetVar(sectionId, NHashedString::FromText(key));
}

bool GetBool(const char* section, const char* key)
{
    return Var(section, key).mValue.mBool;
}

int32_t GetInt(const char* section, const char* key)
{
    return Var(section, key).mValue.mInt;
}

float GetFloat(const char* section, const char* key)
{
    return Var(section, key).mValue.mFloat;
}

NHashedString GetName(const char* section, const char* key)
{
    return Var(section, key).mValue.mName;
}

Vec4 GetVec4(const char* section, const char* key)
{
    const float* v = Var(section, key).mValue.mVec4;
    return Vec4(v[0], v[1], v[2], v[3]);
}

void SetBool(const char* section, const char* key, bool value)
{
    NConfigVar& var = Var(section, key);
    if (var.mValue.mBool == value)
        return;
    var.mValue.mBool = value;
    NConfigVarMgr::GetInstance().NotifyChanged(var);
}

void SetInt(const char* section, const char* key, int32_t value)
{
    NConfigVar& var = Var(section, key);
    if (var.mValue.mInt == value)
        return;
    var.mValue.mInt = value;
    NConfigVarMgr::GetInstance().NotifyChanged(var);
}

void SetName(const char* section, const char* key, NHashedString value)
{
    Var(section, key).SetNameValue(value);
}

bool HoldsName(NHashedString name)
{
    return name != gNullNameId && name != gEmptyNameId;
}
} // namespace EngineSettings
