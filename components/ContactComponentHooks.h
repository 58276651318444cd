#pragma once
// Connects the contact components (basing, pusher, attachment, facing,
// surface override) to the collision, spatial and physics code below them
// (physics/CollisionContactHooks.h), and fills the script and verb services
// they answer: the base and riders of an entity, its facing, "face" and the
// condition "facingplayer". The program installs them at start-up.

void InstallContactComponentHooks();
