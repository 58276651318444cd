#pragma once
// Connects the contact components (basing, pusher, attachment, facing,
// surface override) and the health component to the collision, spatial and
// physics code below them: GetContactComponentServices answers what that code
// asks (physics/CollisionContactServices.h; the program installs it), and
// InstallContactComponentServices fills the script and verb services the contact
// components answer: the base and riders of an entity, its facing and "face".

class NCollisionContactServices;

NCollisionContactServices& GetContactComponentServices();
void InstallContactComponentServices();
