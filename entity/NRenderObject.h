#pragma once
// A render object as the entity layer sees it: something with a visible flag
// that the render groups obey, deleted through its virtual destructor once it
// is out of every group. The renderer's renderables derive from it and the
// renderer installs the function that takes an object out of all render
// groups.

#include <cstdint>

class NRenderObject
{
public:
    virtual ~NRenderObject() = default;

    bool IsVisible() const { return mVisible != 0; }
    void SetVisible(bool visible) { mVisible = visible ? 1 : 0; }

    // Takes an object out of every render group; installed by the renderer.
    // Without a renderer there are no groups and nothing to leave.
    using GroupRemoverFn = void (*)(NRenderObject* object);
    static void SetGroupRemover(GroupRemoverFn remover);
    static void RemoveFromAllRenderGroups(NRenderObject* object);

private:
    uint8_t mVisible = 1; // non-zero: drawn by the groups it is in
};
