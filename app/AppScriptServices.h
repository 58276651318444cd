#pragma once
// The application's answers to the script layer (entity/ScriptServices.h,
// entity/VerbServices.h): the player, the world and the fixed game time of
// script values, and the achievements, the dialog start and the sound bus of
// the script verbs. Every entry asks the application object anew, so a
// game's overrides answer. The program installs them at start-up
// (programs/common/EngineServices.cpp). Main thread only.

// Fills the application entries of the script and verb services.
void InstallAppScriptServices();
