/*
 * Draws a dialog in three stages: it lays the view out in pixels, fits the backdrop to the result
 * and queues the texts on top. LayOutDialog measures the texts with the scale, wrap width and
 * height limit that QueueDialogText later draws with; if the two differed, lines would break
 * elsewhere than measured and rows would overlap. The backdrop is an entity filed by name, so
 * later calls find it again and just move it.
 */
#include "ui/DialogDrawing.h"

#include "app/NAppDrawing.h"
#include "app/NAppFrame.h"
#include "app/NAppScreen.h"
#include "entity/ComponentAccess.h"
#include "entity/NRenderableComponent.h"
#include "render/NFont.h"
#include "render/NRenderGroup.h"
#include "render/NRenderer.h"
#include "ui/NDialogBackdrop.h"
#include "ui/NDialogBackdropQuad.h"
#include "ui/NDialogConsumerComponent.h"

#include <algorithm>

namespace
{
constexpr float kMenuScreenHeight = 768.0f;
constexpr float kTextUnits = 28.0f; // 56 x 0.5, the labels' size
constexpr float kMarginUnits = 12.0f;
constexpr float kGapUnits = 10.0f;
constexpr const char* kMarker = "> ";

NHashedString BoxSlot()
{
    // Built once. Making the backdrop and placing it must use this same id to reach the same quad.
    static const NHashedString id = NHashedString::FromText("Dialog");
    return id;
}

// Wrapping needs a height limit: the texts may reach down to the layout's limit.
float MaxHeight(const NDialogLayout& layout, float y)
{
    // At least 1, so a text that starts below the limit still gets a positive height.
    return std::max(layout.mBottomLimit - y, 1.0f);
}

float Height(NFont& font, const NString& text, const NDialogLayout& layout, float wrapWidth, float y)
{
    if (text.IsEmpty())
        return 0.0f;
    float width = 0.0f;
    float height = 0.0f;
    font.MeasureText(text.GetText(), text.GetByteLength(), width, height, layout.mScale, layout.mScale, wrapWidth,
                     MaxHeight(layout, y));
    return height;
}

void Queue(NFont& font, const NString& text, const NDialogLayout& layout, float x, float y, float wrapWidth,
           uint32_t colour)
{
    font.DrawText(text.GetText(), text.GetByteLength(), x, y, layout.mScale, layout.mScale, colour, colour, false,
                  wrapWidth, MaxHeight(layout, y));
}

// The entity filed as "Dialog Backdrop", made and filed on first use once the
// renderer runs; null when the name holds something else.
NDialogBackdrop* FindOrMakeBackdrop(NAppFrame& app)
{
    static const NHashedString name = NHashedString::FromText("Dialog Backdrop");
    static const NHashedString group = NHashedString::FromText("__VELK_Dialog_Backdrop_Group");
    // A filed entity of another type gives null; DrawDialog then draws the texts without a box.
    if (NEntity* filed = app.FindTrackedObject(name))
        return filed->IsA(NDialogBackdrop::StaticTypeId()) ? static_cast<NDialogBackdrop*>(filed) : nullptr;
    // Nothing is filed at this point, so a call made too early is simply repeated by the next
    // draw.
    NRenderer* renderer = NRenderer::GetExisting();
    if (renderer == nullptr || !renderer->IsInitialised())
        return nullptr;
    auto* backdrop = new NDialogBackdrop();
    NRenderableComponent* renderables = CreateComponent<NRenderableComponent>(backdrop);
    auto* quad = new NDialogBackdropQuad();
    // The quad's placement and frame come from the entity.
    quad->AddParamSource(backdrop);
    backdrop->SetSlot(quad, BoxSlot());
    if (NRenderGroup* found = renderer->FindRenderGroup(group))
        found->Add(quad);
    renderables->AddRenderable(gNullNameId, quad);
    // Hidden until DrawDialog has given the slot its rectangle.
    renderables->SetVisible(false);
    app.TrackObject(name, backdrop);
    return backdrop;
}
} // namespace

NDialogLayout LayOutDialog(const NDialogView& view, NFont& font, float screenHeight)
{
    NDialogLayout layout;
    // View coordinates count 768 units to the screen height, for x and width too. At 1080 pixels a
    // unit is 1.40625, the margin 16.875 pixels and a font 56 high gets the scale 0.703.
    const float unit = screenHeight / kMenuScreenHeight;
    const float fontHeight = static_cast<float>(font.GetMetrics().mHeight);
    const float scale = fontHeight > 0.0f ? kTextUnits * unit / fontHeight : 1.0f;
    const float margin = kMarginUnits * unit;
    const float gap = kGapUnits * unit;
    layout.mScale = scale;
    layout.mLeft = view.x * unit;
    layout.mTop = view.y * unit;
    layout.mWidth = view.width * unit;
    layout.mTextX = layout.mLeft + margin;
    layout.mTextY = layout.mTop + margin;
    layout.mWrapWidth = std::max(layout.mWidth - 2.0f * margin, 1.0f);
    // A view with a fixed height keeps its texts above the lower margin; one without may fill the
    // screen down to its bottom edge.
    layout.mBottomLimit = view.height > 0.0f ? (view.y + view.height) * unit - margin : screenHeight;

    // From here y is the running lower edge of what has been placed.
    float y = layout.mTextY + Height(font, view.text, layout, layout.mWrapWidth, layout.mTextY);
    float markerWidth = 0.0f;
    float markerHeight = 0.0f;
    font.MeasureText(kMarker, -1, markerWidth, markerHeight, scale, scale);
    // Options are indented by the marker's width whether selected or not, so their texts don't
    // shift when the selection moves.
    layout.mOptionX = layout.mTextX + markerWidth;
    const float optionWrap = std::max(layout.mWrapWidth - markerWidth, 1.0f);
    if (view.options.GetCount() != 0 && !view.text.IsEmpty())
        y += gap;
    for (const NDialogView::Option& option : view.options)
    {
        layout.mOptionY.Add(y);
        // An empty option still takes a row as high as the marker.
        y += std::max(Height(font, option.text, layout, optionWrap, y), markerHeight);
    }
    if (!view.description.IsEmpty())
    {
        // The gap is left out when the description is the first thing in the box.
        if (y > layout.mTextY)
            y += gap;
        layout.mDescriptionY = y;
        y += Height(font, view.description, layout, layout.mWrapWidth, y);
    }
    else
    {
        layout.mDescriptionY = y;
    }
    // Without a fixed height the box closes one margin below the last text: a single text 100 high
    // gives 100 plus two margins.
    layout.mHeight = view.height > 0.0f ? view.height * unit : y + margin - layout.mTop;
    return layout;
}

void QueueDialogText(const NDialogView& view, const NDialogLayout& layout, NFont& font)
{
    const float scale = layout.mScale;
    if (!view.text.IsEmpty())
        Queue(font, view.text, layout, layout.mTextX, layout.mTextY, layout.mWrapWidth, kDialogTextColour);
    // Gets the marker's width back from the layout, so options wrap here as they were measured.
    const float optionWrap = std::max(layout.mWrapWidth - (layout.mOptionX - layout.mTextX), 1.0f);
    // Bounded by both arrays, in case the layout holds fewer rows than the view has options.
    for (uint32_t i = 0; i < view.options.GetCount() && i < layout.mOptionY.GetCount(); ++i)
    {
        const NDialogView::Option& option = view.options[i];
        const uint32_t colour = option.selected ? kDialogSelectedColour : kDialogOptionColour;
        if (option.selected)
            font.DrawText(kMarker, 2, layout.mTextX, layout.mOptionY[i], scale, scale, colour, colour);
        if (!option.text.IsEmpty())
            Queue(font, option.text, layout, layout.mOptionX, layout.mOptionY[i], optionWrap, colour);
    }
    if (!view.description.IsEmpty())
        Queue(font, view.description, layout, layout.mTextX, layout.mDescriptionY, layout.mWrapWidth,
              kDialogDescriptionColour);
}

void DrawDialog(const NDialogView& view)
{
    const NAppDrawing* drawing = NAppDrawing::Get();
    const NAppScreen* screen = NAppScreen::Get();
    NFont* font = drawing != nullptr ? drawing->GetHUDFont() : nullptr;
    // The sizes are divisors below, so a screen without a size draws nothing.
    if (font == nullptr || screen->GetChosenWidth() <= 0 || screen->GetChosenHeight() <= 0)
        return;
    const float screenWidth = static_cast<float>(screen->GetChosenWidth());
    const float screenHeight = static_cast<float>(screen->GetChosenHeight());
    const NDialogLayout layout = LayOutDialog(view, *font, screenHeight);
    if (NDialogBackdrop* backdrop = FindOrMakeBackdrop(*NAppFrame::Get()))
    {
        // The backdrop takes fractions of the screen: a box 960 wide on a screen of 1920 is 0.5.
        backdrop->SetSlotRect(BoxSlot(), NBackdropRect{layout.mWidth / screenWidth, layout.mHeight / screenHeight,
                                                       layout.mLeft / screenWidth, layout.mTop / screenHeight});
        NRenderableComponent* renderables = GetComponent<NRenderableComponent>(backdrop);
        if (renderables != nullptr && !renderables->IsVisible())
            renderables->SetVisible(true);
    }
    QueueDialogText(view, layout, *font);
}
