// A render-path file names its settings by text: allowed.
const float* Colour(NHashedString section, NHashedString key)
{
    return NConfigVarMgr::GetInstance().GetVar(section, key).mValue.mVec4;
}
