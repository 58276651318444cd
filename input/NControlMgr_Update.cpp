// The control update: binding values summed per control, the response curves,
// the two-dimensional stick mappings and the active input kind.

#include "core/MathUtil.h"
#include "core/NTickMgr.h"
#include "input/ControlAppServices.h"
#include "input/NControlMgr.h"
#include "input/NInputHandler.h"

#include <cmath>

namespace
{
// Starts, grows or holds the curve's ramp for magnitude r; answers the
// curved magnitude.
float RunCurve(NControlCurve& curve, float r, float delta, float time)
{
    // RestartCurve sets mStartTime to infinity, so this test holds until a magnitude above
    // mThreshold starts the curve. Once started, only RestartCurve returns it to this state;
    // falling below the threshold does not.
    if (curve.mStartTime > time)
    {
        if (r > curve.mThreshold)
        {
            curve.mStartTime = time;
            curve.mRamp = curve.mBase;
        }
    }
    else if (curve.mStartTime + curve.mDelay < time)
    {
        // The clamp keeps one step from carrying the ramp past its target, however large delta is.
        const float k = Clamp(ExpSmoothingFactor(curve.mRate, delta), 0.0f, 1.0f);
        // The target is never below the ramp, so the ramp holds when the stick is eased back. With
        // k 0.5 and r 1, a ramp of 0.2 goes to 0.6 and then 0.8.
        const float target = curve.mRamp > r ? curve.mRamp : r;
        curve.mRamp = curve.mRamp + k * (target - curve.mRamp);
    }
    const float shaped = std::pow(r, curve.mExponent);
    // The smaller of the two wins, so easing back shows at once although the ramp is held: ramp
    // 0.9, r 0.5 and exponent 2 give 0.25.
    return curve.mRamp < shaped ? curve.mRamp : shaped;
}

void RestartCurve(NControlCurve& curve)
{
    curve.mStartTime = INFINITY;
    curve.mRamp = curve.mBase;
}

// The phase is a set of bits, so a call that carries both updates both sorts of group.
bool TakesPart(const NControlGroup& group, int32_t phase)
{
    return group.mPerFrame ? (phase & kFrameGroup) != 0 : (phase & kFixedStepGroup) != 0;
}
} // namespace

float NControlMgr::EvaluateBindings(NControl& control, bool& active, bool& mouse, int32_t& activeInputKind, float time)
{
    const NInputHandler* handler = NInputHandler::GetInstance();
    active = false;
    mouse = false;
    float raw = 0.0f;
    for (NControlBinding& binding : control.mResolved)
    {
        const float value = handler->EvaluateBinding(binding, false, active, mouse);
        raw += value;
        if (value == 0.0f)
            continue;
        // The second reading gets flags of its own, so it cannot disturb the active and mouse
        // results handed back to Update.
        bool unusedActive = false;
        bool unusedMouse = false;
        const float before = handler->EvaluateBinding(binding, true, unusedActive, unusedMouse);
        // Only a nonzero input whose two readings differ claims the input kind and stamps mTime.
        // When several bindings do so, the last one in mResolved sets the kind.
        if (before != value)
        {
            activeInputKind = binding.GetInputKind();
            binding.mTime = time;
        }
    }
    return raw;
}

void NControlMgr::Update(float delta, float time, int32_t phase)
{
    const int32_t kindBefore = mActiveInputKind;
    // The raw values of all groups taking part are gathered before any value is shaped.
    for (NControlGroup* group : mGroups)
    {
        if (!TakesPart(*group, phase))
            continue;
        for (NControl* control : group->mControls)
        {
            bool active = false;
            bool mouse = false;
            control->mRawValue = EvaluateBindings(*control, active, mouse, mActiveInputKind, time);
            control->mActive = active ? 1 : 0;
            control->mMouseDriven = mouse ? 1 : 0;
            control->mRepeatTimer = control->mRepeatTimer - delta > 0.0f ? control->mRepeatTimer - delta : 0.0f;
        }
    }
    for (NControlGroup* group : mGroups)
    {
        if (!TakesPart(*group, phase))
            continue;
        for (NControl* control : group->mControls)
        {
            // Saved before the axis mappings run, which may replace mValue again below, so it
            // holds the final value of this group's last update.
            control->mPreviousValue = control->mValue;
            if (control->mActive && !control->mMouseDriven)
            {
                control->mValue = control->mScale * RunCurve(control->mCurve, control->mRawValue, delta, time);
            }
            else
            {
                // Mouse-driven and inactive controls bypass the curve. Restarting it here makes
                // the next press ramp from mBase again.
                RestartCurve(control->mCurve);
                control->mValue = control->mMouseScale * control->mRawValue;
            }
        }
    }
    // Runs after the loop above because a mapping overwrites the mValue that each of its four
    // controls was just given.
    if (phase & kFixedStepGroup)
    {
        for (NAxisMapping* mapping : mAxisMappings)
            UpdateAxisMapping(*mapping, delta, time);
    }
    NControlAppServices* app = GetControlAppServices();
    // Compared once at the end, so an update in which the kind changes several times gives at most
    // one call, and none if it ends where it began.
    if (mActiveInputKind != kindBefore && app != nullptr)
        app->InputKindChanged();
}

void NControlMgr::RestDroppedKeys()
{
    const NInputHandler* handler = NInputHandler::GetInstance();
    for (NControlGroup* group : mGroups)
    {
        for (NControl* control : group->mControls)
        {
            float raw = 0.0f;
            bool active = false;
            bool mouse = false;
            for (const NControlBinding& binding : control->mResolved)
                raw += handler->EvaluateBinding(binding, false, active, mouse);
            // A pad or mouse button still held keeps its control as it is.
            if (raw != 0.0f)
                continue;
            // mPreviousValue is left alone here; the group's next Update copies the zero into it.
            control->mRawValue = 0.0f;
            control->mValue = 0.0f;
            RestartCurve(control->mCurve);
        }
    }
}

// Treats four controls as one stick, so that the curve acts on the stick's length and keeps its
// direction. If a control is missing, none is active or one is mouse-driven, the values Update
// computed for each control stand.
void NControlMgr::UpdateAxisMapping(NAxisMapping& mapping, float delta, float time)
{
    NControl* up = GetControl(mapping.mGroup, mapping.mUp);
    NControl* down = GetControl(mapping.mGroup, mapping.mDown);
    NControl* right = GetControl(mapping.mGroup, mapping.mRight);
    NControl* left = GetControl(mapping.mGroup, mapping.mLeft);
    if (!up || !down || !right || !left)
        return;
    const bool anyActive = up->mActive || down->mActive || right->mActive || left->mActive;
    const bool anyMouse = up->mMouseDriven || down->mMouseDriven || right->mMouseDriven || left->mMouseDriven;
    if (!anyActive || anyMouse)
    {
        RestartCurve(mapping.mCurve);
        return;
    }
    float x = right->mRawValue - left->mRawValue;
    // Down is positive y, which is why up takes the negative part at the end.
    float y = down->mRawValue - up->mRawValue;
    const float lengthSquared = x * x + y * y;
    const float length = std::sqrt(lengthSquared);
    const float nx = length != 0.0f ? x / length : 0.0f;
    const float ny = length != 0.0f ? y / length : 0.0f;
    // Two keys held together give (1, 1) with length 1.41; this brings them to (0.71, 0.71), so a
    // diagonal is no stronger than a straight push. Shorter vectors keep their length.
    if (lengthSquared > 1.0f)
    {
        x = nx;
        y = ny;
    }
    const float magnitude = std::sqrt(x * x + y * y);
    // The sum is the cosine of the angle between the last direction and this one: 1 for the same
    // direction, 0 for a quarter turn, -1 for a reversal. A turn that falls below the threshold
    // ramps up afresh, as does a centred stick.
    if (nx * mapping.mPreviousX + ny * mapping.mPreviousY < mapping.mDirectionChangeThreshold || magnitude < 0.0001f)
        RestartCurve(mapping.mCurve);
    mapping.mPreviousX = nx;
    mapping.mPreviousY = ny;
    const float curved = RunCurve(mapping.mCurve, magnitude, delta, time);
    const float vx = nx * curved;
    const float vy = ny * curved;
    // Each opposite pair shares one signed component, so at most one of the two is nonzero. A
    // curved length of 1 towards (0.6, -0.8) gives right 0.6 and up 0.8, each times its own
    // mScale.
    up->mValue = (-vy > 0.0f ? -vy : 0.0f) * up->mScale;
    down->mValue = (vy > 0.0f ? vy : 0.0f) * down->mScale;
    right->mValue = (vx > 0.0f ? vx : 0.0f) * right->mScale;
    left->mValue = (-vx > 0.0f ? -vx : 0.0f) * left->mScale;
}
