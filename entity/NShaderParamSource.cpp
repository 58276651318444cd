/*
 * Finds a value for a shader parameter by walking a graph of attached sources. BindShaderParam
 * tries the handlers and then SetShaderParam, whose default calls BindShaderParam on each attached
 * source, so the two recurse until one reports true. No visited mark guards that walk; it ends
 * because AddParamSource refuses links that would close a cycle.
 */
#include "entity/NShaderParamSource.h"

bool NShaderParamSource::SetShaderParam(NEffectParam* parameter, NHashedString techniqueId, NShaderParamSource* origin)
{
    for (NShaderParamSource* source : mSources)
    {
        if (source->BindShaderParam(parameter, techniqueId, origin))
            return true;
    }
    return false;
}

bool NShaderParamSource::BindShaderParam(NEffectParam* parameter, NHashedString techniqueId, NShaderParamSource* origin)
{
    if (mHandlers.GetCount() > 0 && RunParamHandlers(parameter, techniqueId, origin))
        return true;
    return SetShaderParam(parameter, techniqueId, origin);
}

bool NShaderParamSource::RunParamHandlers(NEffectParam* parameter, NHashedString techniqueId,
                                          NShaderParamSource* origin)
{
    bool result = mDefaultResult;
    for (HandlerFn handler : mHandlers)
    {
        if (handler == nullptr)
            continue;
        // With mStopAfterFirstHandled off, the last handler's answer stands, even over an earlier
        // one that differed from the default.
        result = handler(parameter, techniqueId, origin, false, false);
        if (mStopAfterFirstHandled && result != mDefaultResult)
            break;
    }
    return result;
}

void NShaderParamSource::AddParamSource(NShaderParamSource* other)
{
    // If A already reaches B, B refuses A here, because A->HasParamSource(B) is true.
    if (other == nullptr || other == this || mSources.Contains(other) || other->HasParamSource(this))
        return;
    mSources.Add(other);
}

void NShaderParamSource::RemoveParamSource(const NShaderParamSource* other)
{
    for (uint32_t i = 0; i < mSources.GetCount(); ++i)
    {
        if (mSources[i] == other)
        {
            mSources.RemoveAt(i);
            return;
        }
    }
}

bool NShaderParamSource::HasParamSource(const NShaderParamSource* x) const
{
    for (const NShaderParamSource* source : mSources)
    {
        if (source == x || source->HasParamSource(x))
            return true;
    }
    return false;
}
