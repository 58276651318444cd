#pragma once
// The entity that fills the depth buffer behind the scene. It is its own
// render object: its constructor gives it a renderable component and puts it
// in a render group through the group joiner the renderer installs (the
// renderer does not link the entity layer); its destructor takes it out of
// every group again. Without a joiner it is in no group. Built by the engine's
// entity creator; complete on return from its constructor. Main thread only.

#include "entity/NEntity.h"
#include "entity/NRenderObject.h"

class NDepthBackdrop : public NRTTIClass<NEntity, "NDepthBackdrop">, public NRenderObject
{
public:
    // Puts the backdrop in the render group that draws it.
    using RenderGroupJoinerFn = void (*)(NDepthBackdrop* backdrop);

    NDepthBackdrop();
    ~NDepthBackdrop() override;

    static void SetRenderGroupJoiner(RenderGroupJoinerFn joiner);
};
