#include "entity/NRenderObject.h"

namespace
{
NRenderObject::GroupRemoverFn sGroupRemover = nullptr;
} // namespace

void NRenderObject::SetGroupRemover(GroupRemoverFn remover)
{
    sGroupRemover = remover;
}

void NRenderObject::RemoveFromAllRenderGroups(NRenderObject* object)
{
    if (sGroupRemover != nullptr)
        sGroupRemover(object);
}
