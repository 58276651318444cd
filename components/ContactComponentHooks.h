#pragma once
// Connects the contact components (basing, pusher, attachment, facing,
// surface override) and the health component to the collision, spatial and
// physics code below them: GetContactComponentHooks answers what that code
// asks (physics/CollisionContactHooks.h; the program installs it), and
// InstallContactComponentHooks fills the script and verb services the contact
// components answer: the base and riders of an entity, its facing and "face".

class NCollisionContactHooks;

NCollisionContactHooks& GetContactComponentHooks();
void InstallContactComponentHooks();
