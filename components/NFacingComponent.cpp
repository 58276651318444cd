/*
 * Keeps one direction number and turns it into words, vectors and mirror flags. Load and Save
 * share the word table and the key, so a saved word reads back as the same number. Mirroring is
 * worked out on each request from the direction and the way the source is drawn, so nothing needs
 * refreshing after SetDirection.
 */
#include "components/NFacingComponent.h"

#include "entity/ComponentAccess.h"
#include "physics/NSpatialComponent.h"

namespace
{
// The order follows Direction, less one: entry 0 is kLeft (1) and entry 3 is kDown (4). Load and
// Save both count on this.
const char* const kDirectionWords[] = {"left", "right", "up", "down"};
NHashedString FacingKey()
{
    static const NHashedString id = NHashedString::FromText("Facing");
    return id;
}
} // namespace

NHashedString NFacingComponent::GetComponentName() const
{
    return FacingKey();
}

void NFacingComponent::Load(const NDefNode& block, NArray<NString>& strings, bool fromSave)
{
    NDefinedComponent::Load(block, strings, fromSave);
    static const NHashedString sourceFacesLeftId = NHashedString::FromText("SourceFacesLeft");
    const NString& facing = block.GetAttribute(FacingKey());
    for (int32_t i = 0; i < 4; ++i)
    {
        // A word outside the table leaves the direction as it was.
        if (facing.EqualsNoCase(kDirectionWords[i]))
            mDirection = i + 1;
    }
    if (block.HasAttribute(sourceFacesLeftId))
        bSourceFacesLeft = block.GetAttribute(sourceFacesLeftId).ToBool();
}

void NFacingComponent::Save(NDefNode& node, NArray<NString>& /*strings*/)
{
    // SetDirection takes any number, so the range is checked before indexing; kNone writes no
    // attribute.
    if (mDirection >= kLeft && mDirection <= kDown)
        node.SetAttribute(FacingKey(), kDirectionWords[mDirection - 1]);
}

Vec3 NFacingComponent::GetFacingVector() const
{
    switch (mDirection)
    {
    case kLeft:
        return Vec3(-1.0f, 0.0f, 0.0f);
    case kRight:
        return Vec3(1.0f, 0.0f, 0.0f);
    case kUp:
        // Up is negative because y grows downwards here.
        return Vec3(0.0f, -1.0f, 0.0f);
    case kDown:
        return Vec3(0.0f, 1.0f, 0.0f);
    default:
        return Vec3();
    }
}

bool NFacingComponent::IsMirrored() const
{
    // Only left and right can mirror; up, down and none leave the sprite as drawn.
    return (mDirection == kLeft && !bSourceFacesLeft) || (mDirection == kRight && bSourceFacesLeft);
}

Vec3 NFacingComponent::GetMirrorScale() const
{
    return Vec3(IsMirrored() ? -1.0f : 1.0f, 1.0f, 1.0f);
}

int32_t NFacingComponent::GetOppositeDirection(int32_t direction)
{
    switch (direction)
    {
    case kLeft:
        return kRight;
    case kRight:
        return kLeft;
    case kUp:
        return kDown;
    case kDown:
        return kUp;
    default:
        return kNone;
    }
}

void NFacingComponent::FaceTowards(NFacingComponent* facing, NHandle target)
{
    const NSpatialComponent* own = Cast<NSpatialComponent>(facing);
    const NSpatialComponent* other = Cast<NSpatialComponent>(target);
    if (facing == nullptr || own == nullptr || other == nullptr)
        return;
    // An equal x counts as left.
    facing->mDirection = other->GetCurrent().mPosition.x > own->GetCurrent().mPosition.x ? kRight : kLeft;
}
