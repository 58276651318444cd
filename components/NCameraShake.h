#pragma once
// The process-wide camera shake: an amount that decays exponentially and a
// direction resampled 24 times per second of game time, by which camera
// components offset their view. Nothing in the engine raises the amount; a
// game that wants a shake sets it (0.5 and above shake). The record starts
// with ResetCameraShake's values before the program's entry point runs, and
// camera components advance it from their late tick of the fixed steps.
// Main thread only.

struct NCameraShake
{
    float mDecayRate = 3.0f;  // per second
    float mScaleX = 1.0f;
    float mScaleY = 1.0f;
    float mScaleZ = 0.0f;
    float mAmount = 0.0f;     // below 0.5 it is cleared and does not shake
    float mStep = 1.0f / 24.0f; // seconds between samples
    float mLastSampleTime = -1.0f;
    float mDirectionX = 0.0f;
    float mDirectionY = 0.0f;
    float mDirectionZ = 0.0f;
};

extern NCameraShake gCameraShake;

// Puts the start values back.
void ResetCameraShake();
// Catches up with the fixed game time in steps of 1/24 second: decays the
// amount and draws a new direction from the engine's 15-bit generator.
void AdvanceCameraShake(float fixedTime);
