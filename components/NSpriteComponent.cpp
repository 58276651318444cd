/*
 * Builds the entity's sprite from its definition block, then answers that sprite's shader
 * parameters while it is drawn. Load reads the names and has the installed sprite maker create the
 * render object; PostLoad then copies the chosen colours out of gSubpalettes into the component.
 * AnswerShaderParam combines those copied colours with whatever the facing, anim, camera and
 * spatial components hold at the moment of the query. The sprite maker therefore has to be
 * installed before Load runs, and a named sub-palette has to be in the table before it is applied.
 */
#include "components/NSpriteComponent.h"

#include "components/BlockReading.h"
#include "components/GameplayAppServices.h"
#include "components/NAnimComponent.h"
#include "components/NCamera.h"
#include "components/NCameraComponent.h"
#include "components/NFacingComponent.h"
#include "components/NPalette.h"
#include "entity/ComponentAccess.h"
#include "entity/EZNode.h"
#include "entity/NRenderableComponent.h"
#include "physics/NSpatialComponent.h"

NTreeMap<NHashedString, NSubpalette> gSubpalettes;

// A function-local static exists from the first call on, whatever the order of static
// initialisation. Both function pointers start null, so users test them before calling.
NSpriteMaker& GetSpriteMaker()
{
    static NSpriteMaker maker;
    return maker;
}

void ApplySubpaletteHook(uint8_t (*entries)[4], int32_t count)
{
    static const uint8_t colours[3][3] = {{0, 0, 255}, {0, 255, 0}, {255, 0, 0}};
    for (int32_t slot = 0; slot < 3; ++slot)
    {
        // With a count of 20, entries 0 and 16 are written and index 32 ends the loop.
        const int32_t index = 16 * slot;
        if (index >= count)
            return;
        // Three of the four bytes are written; the reserved one keeps its value.
        for (int32_t i = 0; i < 3; ++i)
            entries[index][i] = colours[slot][i];
    }
}

void NSpriteComponent::Load(const NDefNode& block, NArray<NString>& strings, bool fromSave)
{
    NSerialComponent::Load(block, strings, fromSave);
    static const NHashedString nameId = NHashedString::FromText("Name");
    static const NHashedString sheetId = NHashedString::FromText("Sheet");
    ReadBlockBool(block, FixedName<"NoPalette">(), mNoPalette);
    const NString& name = block.GetAttribute(nameId);
    const NString& sheet = block.GetAttribute(sheetId);
    ReadBlockName(block, FixedName<"SpriteMaterial">(), mSpriteMaterialName);
    ReadBlockName(block, FixedName<"SpriteTemplate">(), mSpriteTemplateName);
    if (!sheet.IsEmpty() && !name.IsEmpty())
    {
        NHashedString group = gNullNameId;
        NGameplayAppServices* services = GetGameplayAppServices();
        // This is the default group, which the block's own "Group" may replace below.
        group = services != nullptr ? services->SpriteGroup() : FixedName<"__VELK_Default_Group">();
        ReadBlockName(block, FixedName<"Group">(), group);
        const NSpriteMaker& maker = GetSpriteMaker();
        NRenderableComponent* renderable = GetComponent<NRenderableComponent>(GetOwner());
        // The renderable component must already be on the entity when this loads: it is to own the
        // sprite, so without it none is made.
        if (maker.makeSprite != nullptr && renderable != nullptr)
        {
            // Stored under the "NULL" name: the renderable component deletes
            // the previous sprite and owns the new one.
            mSprite = maker.makeSprite(this, sheet, name.ToHashedString(), group, mNoPalette);
            if (mSprite != nullptr)
                renderable->AddRenderable(gNullNameId, mSprite);
        }
    }
    ReadBlockName(block, FixedName<"Subpalette">(), mSubpaletteName);
    // Read after "Subpalette", so that a name written by Save takes precedence over the one in the
    // definition.
    EZNode::GetName(block, FixedName<"MySubpaletteName">(), mSubpaletteName);
    EZNode::GetName(block, FixedName<"MySubpaletteOverrideName">(), mSubpaletteOverrideName);
}

void NSpriteComponent::PostLoad(NHandle /*spawner*/, bool /*restored*/)
{
    ApplySubpalette();
}

NHashedString NSpriteComponent::GetComponentName() const
{
    static const NHashedString id = NHashedString::FromText("Sprite");
    return id;
}

void NSpriteComponent::Save(NDefNode& node, NArray<NString>& /*strings*/)
{
    // The names are enough, since PostLoad looks the colours up again.
    EZNode::SetName(node, FixedName<"MySubpaletteName">(), mSubpaletteName);
    EZNode::SetName(node, FixedName<"MySubpaletteOverrideName">(), mSubpaletteOverrideName);
}

void NSpriteComponent::ApplySubpalette()
{
    // The null and the empty name both mean no override, so setting either one selects the named
    // sub-palette again.
    const bool useOverride = mSubpaletteOverrideName != gNullNameId && mSubpaletteOverrideName != gEmptyNameId;
    const auto* found = gSubpalettes.FindNode(useOverride ? mSubpaletteOverrideName : mSubpaletteName);
    // An unknown name leaves the current colours as they are; an unknown override does not fall
    // back to mSubpaletteName.
    if (found == nullptr)
        return;
    for (int i = 0; i < 3; ++i)
        mSubpalette[i] = found->GetValue().Keys[i];
}

// Takes effect at once, whereas SetSubpaletteName only stores its name until the next
// ApplySubpalette.
void NSpriteComponent::SetSubpaletteOverride(NHashedString name)
{
    mSubpaletteOverrideName = name;
    ApplySubpalette();
}

void NSpriteComponent::GetSheetSize(int32_t& width, int32_t& height) const
{
    // Cleared first, so the caller gets defined values even when there is no sprite or no size
    // function.
    width = 0;
    height = 0;
    const NSpriteMaker& maker = GetSpriteMaker();
    if (mSprite != nullptr && maker.sheetSize != nullptr)
        maker.sheetSize(mSprite, width, height);
}

bool NSpriteComponent::AnswerShaderParam(NHashedString parameter, NShaderParamAnswer& out) const
{
    static const NHashedString colourIds[3] = {NHashedString::FromText("SubPalColorR"),
                                               NHashedString::FromText("SubPalColorG"),
                                               NHashedString::FromText("SubPalColorB")};
    static const NHashedString mirrorId = NHashedString::FromText("bMirror");
    static const NHashedString wvpId = NHashedString::FromText("wvpMat");
    static const NHashedString uvId = NHashedString::FromText("uvMat");
    NEntity* entity = GetOwner();
    for (int i = 0; i < 3; ++i)
    {
        if (parameter != colourIds[i])
            continue;
        // Without a palette each slot answers with its own marker colour, for example (0, 1, 0, 1)
        // for slot 1, and mSubpalette is not consulted.
        if (mNoPalette)
            out.SetVec4(Vec4(i == 0 ? 1.0f : 0.0f, i == 1 ? 1.0f : 0.0f, i == 2 ? 1.0f : 0.0f, 1.0f));
        else
            out.SetVec4(NPalette::GetInstance()->ToFloatColor(mSubpalette[i]));
        return true;
    }
    if (parameter == mirrorId)
    {
        const NFacingComponent* facing = GetComponent<NFacingComponent>(entity);
        // An entity without a facing component is drawn unmirrored.
        out.SetFloat(facing != nullptr && facing->IsMirrored() ? 1.0f : 0.0f);
        return true;
    }
    const NAnimComponent* anim = GetComponent<NAnimComponent>(entity);
    if (parameter == wvpId)
    {
        const NCameraComponent* camera = GetComponent<NCameraComponent>(entity);
        const NSpatialComponent* spatial = GetComponent<NSpatialComponent>(entity);
        NMatrix result;
        const NCamera* record = camera != nullptr ? camera->GetCamera() : nullptr;
        const Vec3 anchor = record != nullptr ? record->mPosition : Vec3();
        // The frame transform comes first, then the world matrix snapped relative to the camera
        // position, then the view-projection; matrix products do not commute, so this order
        // matters. If one of the three components is missing, the default matrix is still given as
        // a valid answer.
        if (anim != nullptr && camera != nullptr && spatial != nullptr)
            result = anim->GetFrameTransform() * spatial->GetSnappedWorldMatrix(anchor.x, anchor.y) *
                     camera->GetViewProjection();
        out.SetMatrix(result);
        return true;
    }
    if (parameter == uvId)
    {
        out.SetMatrix(anim != nullptr ? anim->GetFrameUVTransform() : NMatrix());
        return true;
    }
    // False tells the caller that the parameter is not one this component knows.
    return false;
}
