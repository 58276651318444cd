#pragma once
// The gameplay side of the script and verb services (entity/ScriptServices.h,
// entity/VerbServices.h): health, spawning, respawning, checkpoints, timers,
// animation, frob, sprite palettes, allegiance, collecting, the AI and the
// shadow's pinning; tags, "canspawn", "facingplayer" and the random
// generators of the conditions. The program installs them at start-up.

void InstallGameplayScriptServices();
