/*
 * Copies state from a ridden entity onto its rider on every pass, or sprite colours the other way.
 * Load only sets flags; LateTick hands its tick mask to the static Update, which looks up both
 * entities afresh and does a fixed-step part, a late part or both by the bits set. Nothing about
 * the base is remembered between passes, so a change of base takes effect on the next one.
 */
#include "components/NAttachmentComponent.h"

#include "components/NBasingComponent.h"
#include "components/NFacingComponent.h"
#include "components/NSpriteComponent.h"
#include "entity/ComponentAccess.h"
#include "entity/NRenderableComponent.h"
#include "physics/NSpatialComponent.h"

#include <cmath>

namespace
{
// The receiving sprite takes the giving one's sub-palettes, both applied.
void PassSubpalettes(const NSpriteComponent& from, NSpriteComponent& to, bool overrideOnly)
{
    // With overrideOnly the receiver keeps its own sub-palette name, but the override is copied
    // either way.
    if (!overrideOnly)
    {
        to.SetSubpaletteName(from.GetSubpaletteName());
        to.ApplySubpalette();
    }
    to.SetSubpaletteOverride(from.GetSubpaletteOverride());
}
} // namespace

NAttachmentComponent::NAttachmentComponent() : NTickable(kFixedAndLateGroups)
{
    mTickPriority = kTickPriority;
}

NHashedString NAttachmentComponent::GetComponentName() const
{
    static const NHashedString id = NHashedString::FromText("Attachment");
    return id;
}

void NAttachmentComponent::Save(NDefNode& /*node*/, NArray<NString>& /*strings*/)
{
}

void NAttachmentComponent::Load(const NDefNode& block, NArray<NString>& strings, bool fromSave)
{
    NDefinedComponent::Load(block, strings, fromSave);
    static const NHashedString transmitId = NHashedString::FromText("Transmit");
    static const NHashedString inheritId = NHashedString::FromText("InheritSubpalette");
    static const NHashedString overrideOnlyId = NHashedString::FromText("OverrideOnly");
    static const NHashedString relZId = NHashedString::FromText("RelZ");
    // An absent key leaves its member as it was, so the defaults in the class hold.
    if (block.HasAttribute(transmitId))
        bTransmit = block.GetAttribute(transmitId).ToBool();
    if (block.HasAttribute(inheritId))
        bInheritSubpalette = block.GetAttribute(inheritId).ToBool();
    if (block.HasAttribute(overrideOnlyId))
        bOverrideOnly = block.GetAttribute(overrideOnlyId).ToBool();
    if (block.HasAttribute(relZId))
    {
        const float relZ = block.GetAttribute(relZId).ToFloat();
        // A value that is not finite counts as not given, so the offset's height stays in use. The
        // separate flag is needed because 0 is a valid height.
        if (std::isfinite(relZ))
        {
            bHasRelZ = true;
            mRelZ = relZ;
        }
    }
}

void NAttachmentComponent::LateTick(float /*dt*/, uint8_t mask)
{
    Update(this, mask);
}

void NAttachmentComponent::Update(NAttachmentComponent* attachment, uint8_t groupBits)
{
    NEntity* entity = attachment != nullptr ? attachment->GetOwner() : nullptr;
    NEntity* base = entity != nullptr ? GetBaseEntity(entity) : nullptr;
    const NBasingComponent* riding = entity != nullptr ? GetComponent<NBasingComponent>(entity) : nullptr;
    // The basing component is needed as well as the base, since the attach offset is read from it.
    if (base == nullptr || riding == nullptr)
        return;

    if (groupBits & kFixedStepGroup)
    {
        NFacingComponent* facing = GetComponent<NFacingComponent>(entity);
        const NFacingComponent* baseFacing = GetComponent<NFacingComponent>(base);
        if (facing != nullptr && baseFacing != nullptr)
            facing->SetDirection(baseFacing->GetDirection());
        NSpatialComponent* spatial = GetComponent<NSpatialComponent>(entity);
        NSpatialComponent* baseSpatial = GetComponent<NSpatialComponent>(base);
        if (spatial != nullptr && baseSpatial != nullptr)
        {
            // The offset's x follows the facing just copied.
            const Vec3 offset = NBasingComponent::GetAttachOffset(riding);
            // The two arrays are paired by index, so their order must match. All four states are
            // written so that none keeps a position from the rider's own movement.
            NSpatialState* const own[] = {&spatial->GetCurrent(), &spatial->GetPrevious(), &spatial->GetRender(),
                                          &spatial->GetPrevRender()};
            NSpatialState* const followed[] = {&baseSpatial->GetCurrent(), &baseSpatial->GetPrevious(),
                                               &baseSpatial->GetRender(), &baseSpatial->GetPrevRender()};
            for (int i = 0; i < 4; ++i)
            {
                own[i]->mPosition = followed[i]->mPosition + offset;
                // Replaces only the height; x and y keep the offset. With the base at z 10, an
                // offset z of 3 and RelZ 20, the rider ends at 30 instead of 13.
                if (attachment->bHasRelZ)
                    own[i]->mPosition.z = followed[i]->mPosition.z + attachment->mRelZ;
            }
        }
    }

    if (groupBits & kLateGroup)
    {
        NSpriteComponent* sprite = GetComponent<NSpriteComponent>(entity);
        NSpriteComponent* baseSprite = GetComponent<NSpriteComponent>(base);
        if (sprite != nullptr && baseSprite != nullptr)
        {
            // Transmit is tested first because inheriting is on by default and would otherwise
            // win. OverrideOnly has no effect on this direction.
            if (attachment->bTransmit)
                PassSubpalettes(*sprite, *baseSprite, false);
            else if (attachment->bInheritSubpalette)
                PassSubpalettes(*baseSprite, *sprite, attachment->bOverrideOnly);
        }
        NRenderableComponent* renderable = GetComponent<NRenderableComponent>(entity);
        const NRenderableComponent* baseRenderable = GetComponent<NRenderableComponent>(base);
        // Overwrites the rider's own visibility on each late pass, so hiding the rider separately
        // does not last while its base is visible.
        if (renderable != nullptr && baseRenderable != nullptr)
            renderable->SetVisible(baseRenderable->IsAnyVisible());
    }
}
