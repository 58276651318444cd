#pragma once
// Two components that only carry a list of callbacks, so that a definition
// can mark an entity as able to drop into a pocket ("Pocketable") or to be
// reached by a bomb blast ("Volatile"). The entity appends its callbacks when
// it is spawned; the pocket rules call the list with the entity and the
// pocket's radar, the blast with the entity and the exploding toy. Each
// callback answers whether it handled the event; a new list answers false.
// Nothing of them is saved. Main thread only.

#include "core/NDelegateList.h"
#include "entity/NSerialComponent.h"

class NEntity;

template <NFixedText ClassName, NFixedText ShortName>
class NGameCallbackComponent : public NRTTIClass<NSerialComponent, ClassName>
{
public:
    // (the entity, the pocket radar or the exploding toy)
    using Callbacks = NDelegateList<bool(NEntity* self, NEntity* other)>;

    NHashedString GetComponentName() const override { return FixedName<ShortName>(); }
    void Save(NDefNode& /*node*/, NArray<NString>& /*strings*/) override {}

    Callbacks& GetCallbacks() { return mCallbacks; }

private:
    Callbacks mCallbacks;
};

class PocketableComponent : public NGameCallbackComponent<"PocketableComponent", "Pocketable">
{
};

class VolatileComponent : public NGameCallbackComponent<"VolatileComponent", "Volatile">
{
};
