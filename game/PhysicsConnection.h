#pragma once
// Connects the collision, physics and contact components to the running
// application: the script and verb services they answer, the contact hooks
// between them, and the application's fixed-step time, interpolation fraction
// and menu blocking that they read, and the control registry the player
// controllers read the game's controls from. Called once from preinit.

void ConnectPhysics();
