/*
 * Passes the removal of an object from its render groups to one installed function, shared by all
 * objects.
 */
#include "entity/NRenderableInterface.h"

namespace
{
NRenderableInterface::GroupRemoverFn sGroupRemover = nullptr;
} // namespace

void NRenderableInterface::SetGroupRemover(GroupRemoverFn remover)
{
    sGroupRemover = remover;
}

void NRenderableInterface::RemoveFromAllRenderGroups(NRenderableInterface* object)
{
    if (sGroupRemover != nullptr)
        sGroupRemover(object);
}
