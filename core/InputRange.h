#pragma once
// How raw game-controller axes become control values. A thumbstick axis is a
// signed 16-bit reading whose magnitude counts from a dead zone of 8192 up to
// full deflection at 30720; a trigger reads 0..255 with its dead zone at 64
// and full pull at 240. Pure functions: any thread may call them.

#include "core/MathUtil.h"

inline constexpr float kStickDeadZone = 8192.0f;
inline constexpr float kStickFullDeflection = 30720.0f;
inline constexpr float kTriggerDeadZone = 64.0f;
inline constexpr float kTriggerFullPull = 240.0f;

inline constexpr float gStickRangeScale = 1.0f / (kStickFullDeflection - kStickDeadZone);
inline constexpr float gTriggerRangeScale = 1.0f / (kTriggerFullPull - kTriggerDeadZone);

// -1..1 with the reading's sign; 0 inside the dead zone.
inline constexpr float ScaleStickAxis(int value)
{
    const float magnitude = Clamp(static_cast<float>(value < 0 ? -value : value), kStickDeadZone, kStickFullDeflection);
    const float scaled = (magnitude - kStickDeadZone) * gStickRangeScale;
    return value < 0 ? -scaled : scaled;
}

// 0..1; 0 inside the dead zone.
inline constexpr float ScaleTriggerAxis(int value)
{
    return (Clamp(static_cast<float>(value), kTriggerDeadZone, kTriggerFullPull) - kTriggerDeadZone) * gTriggerRangeScale;
}
