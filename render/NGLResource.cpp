/*
 * Keeps the list of living records: the constructor appends and the destructor removes.
 */
#include "render/NGLResource.h"

namespace
{
NArray<NGLResource*>& ResourceList()
{
    // Built on first use, so even a record made during static initialisation finds it.
    static NArray<NGLResource*> list;
    return list;
}
} // namespace

NGLResource::NGLResource(uint32_t name) : mName(name)
{
    ResourceList().Add(this);
}

NGLResource::~NGLResource()
{
    NArray<NGLResource*>& list = ResourceList();
    const uint32_t index = list.IndexOf(this);
    if (index != NArray<NGLResource*>::kNotFound)
        list.RemoveAt(index);
}

const NArray<NGLResource*>& GetGLResourceList()
{
    return ResourceList();
}
