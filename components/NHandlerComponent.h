#pragma once
// The entity that answers for this one (a spawned entity's spawner, the
// entity that threw it). Setting a handler skips every pass-through handler
// on the way; GetHandler follows the chain to its end and falls back to the
// own entity when the handler is gone. Chains are followed for at most
// kMaxLinks links, so a loop of handlers ends. Short name "Handler"; saves
// "MyHandler".

#include "entity/NSerialComponent.h"

class NHandlerComponent : public NRTTIClass<NSerialComponent, "NHandlerComponent">
{
public:
    static constexpr int kMaxLinks = 32;

    void Load(const NDefNode& block, NArray<NString>& strings, bool fromSave) override;
    NHashedString GetComponentName() const override;
    void Save(NDefNode& node, NArray<NString>& strings) override;

    void SetHandler(NHandle handler);
    NHandle GetHandler() const;

    NHandle MyHandler;
    bool PassThrough = false;
};
