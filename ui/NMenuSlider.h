#pragma once
// Slider items. A slider draws a track of eight glyphs of the "ui" glyph set
// and a knob glyph over it; the knob's centre moves between k/2 and W - k/2
// (W the track's width, k the knob's), and its position along that run of
// W - k gives the value. Left and right step it to the next of the positions
// a whole number of steps from the start of the run (a knob between two of
// them, as a saved value may leave it, goes to the nearer one ahead), the
// mouse drags it, and snap points catch it when a step lands near one that
// lies ahead. The value follows the knob's position through an exponent, so
// a curve of 2 gives a quarter of the range at the middle.
//
// NMenuConfigSlider binds a slider to a float configuration variable: every
// knob move writes the variable (its change callback runs) and shows the
// value in a label beside it. CreateMenuWidget builds one with its two labels.
// Main thread only.

#include "core/NArray.h"
#include "core/NHashedString.h"
#include "core/NString.h"
#include "data/NSetting.h"
#include "ui/NMenuItem.h"

#include <cstdint>

class NMenuSlider : public NMenuItem
{
public:
    // Move hints of UpdateKnob.
    static constexpr int32_t kNoHint = 0;
    static constexpr int32_t kMovingDown = 1;
    static constexpr int32_t kMovingUp = 2;

    NMenuSlider();

    void HandleInput(int32_t, const NMenuPointerEvent*) override {}
    void SetText(const NString&) override {}
    bool IsHorizontalValue() const override { return true; }
    void Step(int32_t delta) override;
    void Drag(float distance) override;
    void PointAt(float x) override;
    void EndDrag() override;
    // The track, then the knob over it.
    void Draw(NColor32 color, NColor32 second, bool flag) override;
    void MeasureContent(float& width, float& height, float scale) override;
    // Clamps the knob target to the track and snaps it.
    virtual void UpdateKnob(int32_t hint);

    void SetValue(float value);
    float GetValue() const;
    void AddSnapPoint(float value);
    // The knob glyph's width at the item's text scale.
    float GetKnobWidth() const;
    // The position (0..1 along the knob's run) delta steps of step from
    // position, counted on the steps' grid; not held to the run.
    static float StepPosition(float position, float step, int32_t delta);

    float mMin = 0.0f;
    float mMax = 1.0f;
    float mLastValue = 0.0f;     // the value last given to SetValue
    float mStep = 0.05f;         // one step as a fraction of the range
    NArray<float> mSnapPoints;   // knob positions 0..1
    float mExponent = 1.0f;      // value = min + range * position^exponent
    NString mTrackText;
    NString mKnobText;
    float mKnobTarget = 0.0f;    // where input puts the knob centre, from mLeft
    float mKnobX = 0.0f;         // the shown knob centre
};

class NMenuConfigSlider : public NMenuSlider
{
public:
    // Shows the help text in the help target.
    void OnSelected() override;
    // Also writes the variable and the value label.
    void UpdateKnob(int32_t hint) override;

    void SetLabel(const NString& text);
    // Two-character "\n" sequences become line breaks.
    void SetHelpText(const NString& text);

    NMenuItem* mLabelItem = nullptr;  // left of the slider
    NMenuItem* mValueItem = nullptr;  // right of it, shows the value
    NMenuItem* mHelpTarget = nullptr; // receives the help text; may be null
    NString mLabel;
    NString mHelpText;
    NString mDisplayFormat;           // printf form of one float, e.g. "%.0f"
    NString mStoreFormat;
    NHashedString mSection = gNullNameId; // the variable; null until bound
    NHashedString mKey = gNullNameId;
};

class NMenu;

// A label, the slider and its value label at (x, y), bound to the float
// setting with its range and step; the setting is not written. A setting
// without a range (maximum not above minimum) gives a slider that cannot be
// selected.
NMenuConfigSlider* CreateMenuWidget(NMenu& menu, float x, float y, float labelScale, float sliderScale,
                                    float exponent, const NSetting<float>& setting, const NString& label,
                                    const NString& helpText, NMenuItem* helpTarget, const char* displayFormat,
                                    const char* storeFormat);
