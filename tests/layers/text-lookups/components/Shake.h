#pragma once
// What the settings check must find: a text lookup in a header.

float Shake() { return GameplayConfigFloat("Accessibility", "ScreenShake"); }
