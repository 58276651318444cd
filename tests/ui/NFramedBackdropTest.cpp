// The dialog and pop-up backdrops' nine-slice parameters.

#include "ui/NDialogBackdrop.h"
#include "programs/common/EngineParts.h"
#include "ui/NPopupBackdrop.h"

#include "core/NMatrix.h"
#include "entity/EngineRegistry.h"
#include "render/NEffect.h"
#include "render/NGLTechnique.h"
#include "tests/render/RendererFixture.h"

#include <memory>

namespace
{
class NFramedBackdropTest : public RendererFixture
{
protected:
    // The values the backdrop answers for a piece drawn with origin.
    template <class Backdrop>
    std::vector<float> Answer(Backdrop& backdrop, const char* name, NShaderParamSource* origin)
    {
        NGLUniform uniform(5, 0, 1, 0x8B5C);
        NEffectParam parameter(&uniform, NHashedString::FromText(name), kParamTypeMatrix, 1, nullptr);
        // Removes what an earlier call left in slot 5, so an old value cannot pass for this
        // answer; if nothing is sent, the result is an empty list.
        mBackend.mUniformValues.erase(5);
        EXPECT_TRUE(backdrop.BindShaderParam(&parameter, gNullNameId, origin)) << name;
        return mBackend.mUniformValues[5];
    }
};

// A quad corner, moved as a row vector through the matrix.
std::pair<float, float> Place(const std::vector<float>& m, float x, float y)
{
    // The translation sits in elements 12 and 13. The corner has z 0 and w 1, so the third row
    // drops out.
    return {x * m[0] + y * m[4] + m[12], x * m[1] + y * m[5] + m[13]};
}

TEST_F(NFramedBackdropTest, PlacesTheQuadOntoItsSlotsRectangleInClipSpace)
{
    NDialogBackdrop backdrop;
    // SetSlot only needs some parameter source to stand for the piece, and the backdrop is one
    // itself.
    NShaderParamSource& piece = backdrop;
    const NHashedString slot = NHashedString::FromText("Body");
    backdrop.SetSlot(&piece, slot);
    // The order is width, height, left, top, as fractions of the screen with top measured
    // downwards.
    backdrop.SetSlotRect(slot, NBackdropRect{0.5f, 0.25f, 0.1f, 0.2f});

    const std::vector<float> placement = Answer(backdrop, "wvpMat", &piece);
    ASSERT_EQ(placement.size(), 16u);
    // Left 0.1 and top 0.2 land at (-0.8, 0.6), and the opposite corner at (0.2, 0.1). The y terms
    // are subtracted from 1 because the rectangle counts down while clip space counts up.
    const auto topLeft = Place(placement, -1.0f, 1.0f);
    const auto bottomRight = Place(placement, 1.0f, -1.0f);
    EXPECT_FLOAT_EQ(topLeft.first, 2.0f * 0.1f - 1.0f);
    EXPECT_FLOAT_EQ(topLeft.second, 1.0f - 2.0f * 0.2f);
    EXPECT_FLOAT_EQ(bottomRight.first, 2.0f * (0.1f + 0.5f) - 1.0f);
    EXPECT_FLOAT_EQ(bottomRight.second, 1.0f - 2.0f * (0.2f + 0.25f));

    // In numbers: 0.5 x 256 = 128 over 0.25 x 208 = 52 gives about 2.46, and a corner of 8 over
    // the same 52 gives about 0.154.
    EXPECT_FLOAT_EQ(Answer(backdrop, "AspectRatio", &piece)[0], 0.5f * 256.0f / (0.25f * 208.0f));
    EXPECT_FLOAT_EQ(Answer(backdrop, "CornerScale", &piece)[0], 8.0f / (0.25f * 208.0f));
    EXPECT_FLOAT_EQ(Answer(backdrop, "CenterScale", &piece)[0], 3.0f);
}

TEST_F(NFramedBackdropTest, NineSliceValuesWorkedOutByHand)
{
    // Scaling(w, h, 1) x Translation(w - 1, 1 - h, 0) x Translation(2 l, -2 t, 0)
    // is diag(w, h, 1, 1) with (w - 1 + 2 l, 1 - h - 2 t) in the fourth row. The
    // panel is 256 x 208: AspectRatio = w 256 / (h 208), CornerScale = 8 / (h 208).
    const struct
    {
        // For the first row, mX is 0.5 - 1 + 0.2 = -0.3 and mY is 1 - 0.25 - 0.4 = 0.35. The
        // second row fills the screen, so its placement is the identity, and the third is the
        // bottom right corner.
        NBackdropRect mRect;
        float mX, mY, mAspectRatio, mCornerScale;
    } cases[] = {
        {{0.5f, 0.25f, 0.1f, 0.2f}, -0.3f, 0.35f, 2.4615385f, 0.15384616f},
        {{1.0f, 1.0f, 0.0f, 0.0f}, 0.0f, 0.0f, 1.2307693f, 0.03846154f},
        {{0.25f, 0.5f, 0.75f, 0.5f}, 0.75f, -0.5f, 0.61538464f, 0.07692308f},
    };
    NDialogBackdrop backdrop;
    NShaderParamSource& piece = backdrop;
    const NHashedString slot = NHashedString::FromText("Body");
    backdrop.SetSlot(&piece, slot);
    for (const auto& c : cases)
    {
        // Replaces the rectangle the slot had before; the piece stays tied to the slot, so SetSlot
        // is needed only once ahead of the loop.
        backdrop.SetSlotRect(slot, c.mRect);
        const std::vector<float> expected{c.mRect.mWidth, 0, 0, 0, 0, c.mRect.mHeight, 0, 0,
                                          0,              0, 1, 0, c.mX, c.mY,        0, 1};
        const std::vector<float> placement = Answer(backdrop, "wvpMat", &piece);
        ASSERT_EQ(placement.size(), 16u);
        // An absolute tolerance, because many of the expected elements are 0 and the sums in the
        // fourth row round in float.
        for (size_t i = 0; i < 16; ++i)
            EXPECT_NEAR(placement[i], expected[i], 1e-6f) << c.mRect.mLeft << " element " << i;
        EXPECT_FLOAT_EQ(Answer(backdrop, "AspectRatio", &piece)[0], c.mAspectRatio);
        EXPECT_FLOAT_EQ(Answer(backdrop, "CornerScale", &piece)[0], c.mCornerScale);
    }
}

TEST_F(NFramedBackdropTest, APieceWithoutASlotIsAQuadOfNoSize)
{
    NPopupBackdrop backdrop;
    // Never passed to SetSlot, so the backdrop has no rectangle for it.
    NShaderParamSource& stranger = backdrop;
    const std::vector<float> placement = Answer(backdrop, "wvpMat", &stranger);
    ASSERT_EQ(placement.size(), 16u);
    // Opposite corners fall on one point, so the quad covers nothing.
    EXPECT_EQ(Place(placement, -1.0f, 1.0f), Place(placement, 1.0f, -1.0f));
    // With no height the usual formula would be 0 divided by 0. An exact 0.0 rules out NaN, which
    // compares equal to nothing.
    EXPECT_EQ(Answer(backdrop, "AspectRatio", &stranger)[0], 0.0f);
    EXPECT_EQ(Answer(backdrop, "CornerScale", &stranger)[0], 0.0f);
}

TEST_F(NFramedBackdropTest, DialogAndPopupAnswerAlikeAndAreTheirOwnClasses)
{
    // The classes must be registered before CreateEngineEntity can make them from their names.
    RegisterEngineParts();
    std::unique_ptr<NEntity> dialog(CreateEngineEntity(NHashedString::FromText("NDialogBackdrop")));
    std::unique_ptr<NEntity> popup(CreateEngineEntity(NHashedString::FromText("NPopupBackdrop")));
    auto* dialogBackdrop = DynamicCast<NDialogBackdrop>(dialog.get());
    auto* popupBackdrop = DynamicCast<NPopupBackdrop>(popup.get());
    ASSERT_NE(dialogBackdrop, nullptr);
    ASSERT_NE(popupBackdrop, nullptr);
    EXPECT_EQ(DynamicCast<NPopupBackdrop>(dialog.get()), nullptr);
    const NHashedString slot = NHashedString::FromText("Frame");
    const NBackdropRect rect{0.3f, 0.4f, 0.2f, 0.1f};
    dialogBackdrop->SetSlot(dialogBackdrop, slot);
    dialogBackdrop->SetSlotRect(slot, rect);
    popupBackdrop->SetSlot(popupBackdrop, slot);
    popupBackdrop->SetSlotRect(slot, rect);
    // Both have the same slot and rectangle, so whole answers are compared exactly, element by
    // element.
    for (const char* name : {"wvpMat", "AspectRatio", "CornerScale", "CenterScale"})
        EXPECT_EQ(Answer(*dialogBackdrop, name, dialogBackdrop), Answer(*popupBackdrop, name, popupBackdrop)) << name;

    // Answer cannot be used here, because it expects the backdrop to accept the parameter.
    NGLUniform uniform(2, 0, 1, 0x1406);
    NEffectParam other(&uniform, NHashedString::FromText("BackdropOpacity"), kParamTypeFloat, 1, nullptr);
    EXPECT_FALSE(dialogBackdrop->BindShaderParam(&other, gNullNameId, dialogBackdrop)) << "the material answers it";
}
} // namespace
