/*
 * Moves a slider's knob along its track, turns the knob position into a value and back, and builds
 * sliders bound to a float setting. Stepping, dragging, pointing and SetValue all go through
 * mKnobTarget and the virtual UpdateKnob, which clamps and snaps the target into mKnobX. GetValue
 * works from mKnobX, and the config slider's override uses it, once the base has placed the knob,
 * to refresh the value label and write the variable. The knob's width comes from the font, so a
 * slider needs its font, scale and width before a value is set.
 */
#include "ui/NMenuSlider.h"

#include "core/NCoreApp.h"
#include "core/NLog.h"
#include "core/RichText.h"
#include "core/TextFormat.h"
#include "data/NConfigVar.h"
#include "ui/NMenu.h"
#include "ui/NMenuFont.h"
#include "ui/NMenuMgr.h"

#include <cmath>
#include <cstdio>

namespace
{
constexpr float kSnapDistance = 0.02f;
constexpr float kPassedMargin = 0.0001f;
constexpr float kOnStep = 0.001f; // of a step
constexpr int kFormattedBytes = 16;

float Clamp01(float value)
{
    return value < 0.0f ? 0.0f : (value > 1.0f ? 1.0f : value);
}

bool IsCurved(float exponent)
{
    return std::fabs(exponent - 1.0f) > 0.0001f;
}

// A float in a format given by the code that builds the slider; anything
// but one float conversion gives an empty text.
NString FormatValue(const NString& format, float value)
{
    char text[kFormattedBytes] = {};
    // The check comes first because a format with another conversion would make snprintf read
    // arguments that were not passed. Longer results are cut to 15 characters and the terminator.
    if (IsFormatOf(format.GetText(), "f"))
        snprintf(text, sizeof(text), format.GetText(), static_cast<double>(value));
    return NString(text);
}

const NString& TrackMarkup()
{
    static const NString track = ParseMarkupText(
        NString("<img src=\"ui:s_l:no\"/><img src=\"ui:s_m:no\"/><img src=\"ui:s_m:no\"/><img src=\"ui:s_m:no\"/>"
                "<img src=\"ui:s_m:no\"/><img src=\"ui:s_m:no\"/><img src=\"ui:s_m:no\"/><img src=\"ui:s_r:no\"/>"));
    return track;
}

const NString& KnobMarkup()
{
    static const NString knob = ParseMarkupText(NString("<img src=\"ui:s_b:no\"/>"));
    return knob;
}
} // namespace

NMenuSlider::NMenuSlider() : mTrackText(TrackMarkup()), mKnobText(KnobMarkup())
{
    mClickKind = kClickSlider;
}

float NMenuSlider::GetKnobWidth() const
{
    float width = 0.0f;
    float height = 0.0f;
    if (mFont)
        mFont->MeasureText(mKnobText, mTextScale, mTextScale, width, height);
    return width;
}

void NMenuSlider::MeasureContent(float& width, float& height, float scale)
{
    // Only the track is measured, as the knob moves within it. Without a font, width and height
    // stay as the caller set them.
    if (mFont)
        mFont->MeasureText(mTrackText, scale, scale, width, height);
}

void NMenuSlider::UpdateKnob(int32_t hint)
{
    const float k = GetKnobWidth();
    const float span = mWidth - k;
    float target = mKnobTarget;
    if (target > mWidth - k * 0.5f)
        target = mWidth - k * 0.5f;
    if (target < k * 0.5f)
        target = k * 0.5f;
    // The knob's centre as a fraction of its run: with a width of 448 and a knob of 48 the run is
    // 400, and a target of 224 gives 0.5. Only the local copy of the target was clamped, not
    // mKnobTarget.
    const float m = span > 0.0f ? (target - k * 0.5f) / span : 0.0f;

    int32_t nearest = -1;
    float nearestDistance = 0.0f;
    for (uint32_t i = 0; i < mSnapPoints.GetCount(); ++i)
    {
        const float distance = std::fabs(mSnapPoints[i] - m);
        if (nearest < 0 || distance < nearestDistance)
        {
            nearest = static_cast<int32_t>(i);
            nearestDistance = distance;
        }
    }
    if (nearest >= 0 && nearestDistance < kSnapDistance)
    {
        // Only a point still ahead of a step catches the knob.
        const float point = mSnapPoints[static_cast<uint32_t>(nearest)];
        // Stepping down by 0.05 from a point at 0.56 reaches 0.55, still within the snap distance;
        // without the hint the point would pull the knob back each time and it could never leave.
        if (hint == kNoHint || (hint == kMovingDown && point < m - kPassedMargin) ||
            (hint == kMovingUp && point > m + kPassedMargin))
        {
            mKnobX = k * 0.5f + span * point;
            return;
        }
    }
    mKnobX = k * 0.5f + m * span;
}

float NMenuSlider::StepPosition(float position, float step, int32_t delta)
{
    if (!(step > 0.0f) || delta == 0)
        return position;
    // Within a thousandth of a step of the grid counts as on it, so that
    // rounding never turns one step into none or two.
    const float steps = position / step;
    // For a position of 0.12 and a step of 0.05 there are 2.4 steps: up goes to 3 steps, 0.15, and
    // down to 2 steps, 0.10.
    const float from = delta > 0 ? std::floor(steps + kOnStep) : std::ceil(steps - kOnStep);
    return (from + static_cast<float>(delta)) * step;
}

void NMenuSlider::Step(int32_t delta)
{
    const float k = GetKnobWidth();
    const float span = mWidth - k;
    if (span > 0.0f)
        mKnobTarget = k * 0.5f + span * StepPosition((mKnobX - k * 0.5f) / span, mStep, delta);
    UpdateKnob(delta < 0 ? kMovingDown : kMovingUp);
    EndDrag();
}

void NMenuSlider::Drag(float distance)
{
    // The target keeps the sum of the moves while the knob may sit on a snap point. Were it reset
    // to the knob each time, moves smaller than the snap distance would never get away from the
    // point.
    mKnobTarget += distance;
    UpdateKnob(kNoHint);
}

void NMenuSlider::PointAt(float x)
{
    mKnobTarget = x - mLeft;
    UpdateKnob(kNoHint);
}

void NMenuSlider::EndDrag()
{
    // Drops what clamping or snapping took off the target, so that the next drag starts from the
    // knob as shown.
    mKnobTarget = mKnobX;
}

void NMenuSlider::SetValue(float value)
{
    mLastValue = value;
    const float range = mMax - mMin;
    float p = range != 0.0f ? (value - mMin) / range : 0.0f;
    // A value off the track (a setting saved by hand) puts the knob at its
    // nearer end; a curve's root of a value below it would be no number.
    p = p < 0.0f ? 0.0f : (p > 1.0f ? 1.0f : p);
    // Undoes the curve of GetValue: with exponent 2 and a range of 0 to 1, a value of 0.25 lies at
    // position 0.5.
    if (IsCurved(mExponent))
        p = std::pow(p, 1.0f / mExponent);
    const float k = GetKnobWidth();
    mKnobTarget = (mWidth - k) * p + k * 0.5f;
    UpdateKnob(kNoHint);
    EndDrag();
}

float NMenuSlider::GetValue() const
{
    const float k = GetKnobWidth();
    const float span = mWidth - k;
    float p = span > 0.0f ? Clamp01((mKnobX - k * 0.5f) / span) : 0.0f;
    if (IsCurved(mExponent))
        p = Clamp01(std::pow(p, mExponent));
    const float value = mMin + (mMax - mMin) * p;
    return value < mMin ? mMin : (value > mMax ? mMax : value);
}

void NMenuSlider::AddSnapPoint(float value)
{
    const float range = mMax - mMin;
    float p = Clamp01(range != 0.0f ? (value - mMin) / range : 0.0f);
    if (IsCurved(mExponent))
        p = std::pow(p, 1.0f / mExponent);
    // Stored as a position, so the range and exponent must be final before this call; changing
    // them later would not move the point.
    mSnapPoints.Add(p);
}

void NMenuSlider::Draw(NColor32 color, NColor32 second, bool flag)
{
    if (!mFont)
        return;
    mFont->DrawText(mTrackText, mLeft, mTop, mTextScale, mTextScale, color, second, flag);
    mFont->DrawText(mKnobText, mLeft + mKnobX - GetKnobWidth() * 0.5f, mTop, mTextScale, mTextScale, color, second,
                    flag);
}

// ---- Configuration slider ----

void NMenuConfigSlider::OnSelected()
{
    if (mHelpTarget)
        mHelpTarget->SetText(mHelpText);
}

void NMenuConfigSlider::UpdateKnob(int32_t hint)
{
    NMenuSlider::UpdateKnob(hint);
    const float value = GetValue();
    if (mValueItem)
        mValueItem->SetText(FormatValue(mDisplayFormat, value));
    // A slider bound to no variable writes nothing.
    if (mSection == gNullNameId && mKey == gNullNameId)
        return;
    NConfigVarMgr::GetInstance().SetFromText(mSection, mKey, FormatValue(mStoreFormat, value).GetText());
}

void NMenuConfigSlider::SetLabel(const NString& text)
{
    mLabel = text;
    if (mLabelItem)
        mLabelItem->SetText(mLabel);
}

void NMenuConfigSlider::SetHelpText(const NString& text)
{
    mHelpText = text.ExpandNewlineEscapes();
}

NMenuConfigSlider* CreateMenuWidget(NMenu& menu, float x, float y, float labelScale, float sliderScale,
                                    float exponent, const NSetting<float>& setting, const NString& label,
                                    const NString& helpText, NMenuItem* helpTarget, const char* displayFormat,
                                    const char* storeFormat)
{
    NMenuFont* font = NMenuMgr::GetMenuFont();
    // The 56 / size factor below cancels the font's own size: a font of size 28 at scale 1 is
    // drawn at scale 2. Without a usable size the factor is 1.
    const float size = font && font->GetSize() > 0.0f ? font->GetSize() : 56.0f;
    const float trackWidth = sliderScale * 56.0f * 8.0f;

    auto* labelItem = new NMenuLabel(NString(), x - 16.0f, y, 5, font, labelScale * 56.0f / size, gNullNameId);
    menu.AddItem(labelItem);
    auto* valueItem =
        new NMenuLabel(NString(), x + trackWidth + 16.0f, y, 4, font, labelScale * 56.0f / size, gNullNameId);
    menu.AddItem(valueItem);

    NConfigVar& var = setting.Var();
    var.mHasRange = true;
    const float step = var.mStep.mFloat;
    const float minimum = var.mMinimum.mFloat;
    const float maximum = var.mMaximum.mFloat;
    const float defaultValue = var.mDefault.mFloat;
    const float value = var.mValue.mFloat;

    auto* slider = new NMenuConfigSlider();
    slider->Place(x, y, 4, font, sliderScale * 56.0f / size);
    slider->mHelpTarget = helpTarget;
    slider->SetHelpText(helpText);
    // Set before SetLabel, which passes the text on only when it knows the item.
    slider->mLabelItem = labelItem;
    slider->SetLabel(label);
    slider->mValueItem = valueItem;
    slider->mDisplayFormat = displayFormat;
    slider->mStoreFormat = storeFormat;
    if (maximum > minimum)
    {
        slider->mMin = minimum;
        slider->mMax = maximum;
        // Steps are fractions of the knob's run: 5 in a range of 0 to 100 becomes 0.05. With a
        // curved exponent, equal steps of the knob are unequal steps of the value.
        slider->mStep = step / (maximum - minimum);
    }
    else
    {
        // No range to move in: dividing by it would store "nan". The slider
        // stands still and shows the value.
        slider->mMin = value;
        slider->mMax = value;
        slider->mEnabled = false;
        if (NCoreApp::ShouldLog())
            NLog::GetInstance()->Write("A menu slider was bound to a setting without a range.");
    }
    slider->mExponent = exponent;
    // Comes before AddSnapPoint, so that a saved value near the default is not snapped to it, and
    // before mSection and mKey are set, so that UpdateKnob finds no variable to write.
    slider->SetValue(value);
    slider->AddSnapPoint(defaultValue);
    slider->mSection = setting.SectionId();
    slider->mKey = setting.NameId();
    slider->mOwner = &menu;
    menu.AddItem(slider);
    return slider;
}
