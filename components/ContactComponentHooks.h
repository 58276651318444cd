#pragma once
// Connects the contact components (basing, pusher, attachment, facing,
// surface override) and the health component to the collision, spatial and
// physics code below them (physics/CollisionContactHooks.h), and fills the
// script and verb services the contact components answer: the base and
// riders of an entity, its facing and "face". The program installs them at
// start-up.

void InstallContactComponentHooks();
