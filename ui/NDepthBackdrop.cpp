#include "ui/NDepthBackdrop.h"

#include "entity/ComponentAccess.h"
#include "entity/EngineComponentFactories.h"
#include "entity/NRenderableComponent.h"

namespace
{
NDepthBackdrop::RenderGroupJoinerFn sRenderGroupJoiner = nullptr;
} // namespace

NDepthBackdrop::NDepthBackdrop()
{
    CreateComponent<NRenderableComponent>(this);
    if (sRenderGroupJoiner != nullptr)
        sRenderGroupJoiner(this);
}

NDepthBackdrop::~NDepthBackdrop()
{
    // The groups must not keep a pointer to a destroyed backdrop.
    NRenderObject::RemoveFromAllRenderGroups(this);
}

void NDepthBackdrop::SetRenderGroupJoiner(RenderGroupJoinerFn joiner)
{
    sRenderGroupJoiner = joiner;
}

NEntity* CreateDepthBackdrop()
{
    return new NDepthBackdrop();
}
