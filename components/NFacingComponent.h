#pragma once
// A four-way facing direction: left, right, up or down (none until set).
// Sprites and the offsets of collision primitives mirror by it, AI and
// spawning read it and the script verb "face" sets it. A source drawn facing
// left ("SourceFacesLeft") mirrors the other way round.
//
// Short name "Facing"; saves the direction as the attribute "Facing". Main
// thread only.

#include "core/NVector.h"
#include "entity/NSerialComponent.h"

#include <cstdint>

class NFacingComponent : public NRTTIClass<NSerialComponent, "NFacingComponent">
{
public:
    enum Direction : int32_t
    {
        kNone = 0,
        kLeft = 1,
        kRight = 2,
        kUp = 3,
        kDown = 4,
    };

    void Load(const NDefNode& block, NArray<NString>& strings, bool fromSave) override;
    NHashedString GetComponentName() const override;
    void Save(NDefNode& node, NArray<NString>& strings) override;

    Vec3 GetFacingVector() const;
    // x is -1 when mirrored, y and z are 1.
    Vec3 GetMirrorScale() const;
    bool IsMirrored() const;
    static int32_t GetOppositeDirection(int32_t direction);
    // Right when the target stands at a greater x than the entity, else
    // left; nothing unless both have spatial components.
    static void FaceTowards(NFacingComponent* facing, NHandle target);

    int32_t GetDirection() const { return mDirection; }
    void SetDirection(int32_t direction) { mDirection = direction; }

private:
    int32_t mDirection = kNone;
    bool bSourceFacesLeft = false;
};
