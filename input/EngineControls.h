#pragma once
// The engine's own control groups and controls, their default bindings and
// the loading of the bindings at start-up: the shipped device translations
// ("DeviceTranslations_TOSK.ndd"), then the user's "ControlBindings.bnd" over
// the defaults.

#include <cstdint>

// "General", "Utility", "Menus", "VisOnly" and "GameTimeSubs" with their
// controls; a group or control that exists already is kept.
void CreateEngineControls();
// The engine's default bindings, in the order of its table.
void BindEngineDefaults();
// Whether the key (the input handler's code) opens or closes the console:
// bound to "OpenConsole" of "Utility", or to "Pause" of "General", which
// closes the open console.
bool IsConsoleKey(int32_t keyCode);
// Device translations from the data sources, then the bindings file at path.
void LoadEngineControlBindings(const char* path);
