#pragma once
// A source of shader parameter values. While a renderable is drawn the effect
// offers each parameter of a binding scope to the scope's source
// (BindShaderParam), which recognises parameters by their name id and sets
// their values. A source first asks its handler functions, then its own
// SetShaderParam; the default SetShaderParam asks the sources attached to it,
// in the order attached, so a renderable can answer with values of the entity
// or component that owns it. Attached sources are not owned and must outlive
// the source (their owners detach nothing: they outlive the renderable).
//
// The renderer's renderables and materials carry it, and so do the entity
// layer's actors, whose values their render objects read; the parameters
// themselves are the renderer's (render/NEffect.h). Main thread only.

#include "core/NArray.h"
#include "core/NHashedString.h"

class NEffectParam;
class NRTTIBase;

class NShaderParamSource
{
public:
    // A handler asked before the class's own answer; the last two arguments
    // are always false.
    using HandlerFn = bool (*)(NEffectParam* parameter, NHashedString techniqueId, NShaderParamSource* origin, bool,
                               bool);

    virtual ~NShaderParamSource() = default;

    // The object that carries this part.
    virtual NRTTIBase* GetOwner() = 0;
    // Sets the parameter when this object knows it; the default asks each
    // attached source in turn and stops at the first that does.
    virtual bool SetShaderParam(NEffectParam* parameter, NHashedString techniqueId, NShaderParamSource* origin);
    // The handlers first (when there are any), then SetShaderParam.
    virtual bool BindShaderParam(NEffectParam* parameter, NHashedString techniqueId, NShaderParamSource* origin);

    // Attaches other at the end, unless it is attached already (directly) or
    // attaching it would close a cycle.
    void AddParamSource(NShaderParamSource* other);
    // Detaches other when it is attached directly; the others keep their order.
    void RemoveParamSource(const NShaderParamSource* other);
    // True when x is attached directly or through attached sources.
    bool HasParamSource(const NShaderParamSource* x) const;
    const NArray<NShaderParamSource*>& GetParamSources() const { return mSources; }

    void AddParamHandler(HandlerFn handler) { mHandlers.Add(handler); }

protected:
    // The handlers' answer: each is called in turn (null entries skipped)
    // until one answers otherwise than the default result, when stopping at
    // the first is set.
    bool RunParamHandlers(NEffectParam* parameter, NHashedString techniqueId, NShaderParamSource* origin);

    NArray<HandlerFn> mHandlers;
    bool mDefaultResult = false;
    bool mStopAfterFirstHandled = true;
    NArray<NShaderParamSource*> mSources; // attached, not owned
};
