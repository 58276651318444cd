#pragma once
// Pushing other entities. A move of an entity that can push ("CanPush")
// records a push for every entity it touches that can be pushed
// ("CanBePushed"): the reversed contact normal scaled by the rest of the move
// and the mover's speed. Its spatial component applies and empties the
// records right after the move. Short name "Pusher"; nothing is saved. Main
// thread only.

#include "core/NArray.h"
#include "entity/NSerialComponent.h"
#include "physics/CollisionContactServices.h"

class NPusherComponent : public NRTTIClass<NSerialComponent, "NPusherComponent">
{
public:
    void Load(const NDefNode& block, NArray<NString>& strings, bool fromSave) override;
    NHashedString GetComponentName() const override;
    void Save(NDefNode& node, NArray<NString>& strings) override;

    static void AddPush(NPusherComponent* pusher, NHandle target, const Vec3& push);
    // Moves the pending records into out and empties the list (its storage stays).
    void TakePushes(NArray<NPushRecord>& out);

    bool CanPush() const { return bCanPush; }
    bool CanBePushed() const { return bCanBePushed; }
    const NArray<NPushRecord>& GetPushes() const { return mPushes; }

private:
    bool bCanPush = false;
    bool bCanBePushed = false;
    NArray<NPushRecord> mPushes; // never shrinks
};
