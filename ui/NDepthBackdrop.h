#pragma once
// The entity that shows the depth backdrop: the full-screen triangle at the
// far depth that fills the scene's background with [Video] BackgroundColor.
// It asks the application for the mesh (NBaseGame::CreateDepthBackdropQuad),
// adds it to the application's default backdrop group when the render path
// made one, and keeps it in its renderable component, which deletes it with
// the entity. Spawned once at start-up by NBaseGame::CreateDepthBackdrop.
// Main thread only.

#include "entity/NEntity.h"

class NDepthBackdrop : public NRTTIClass<NEntity, "NDepthBackdrop">
{
public:
    NDepthBackdrop();
    // Takes the mesh out of the groups and deletes it.
    ~NDepthBackdrop() override;
};

NEntity* CreateDepthBackdrop();
