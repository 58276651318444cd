#pragma once
// A render object as the entity layer sees it: something with a visible flag
// that the render groups obey, deleted through its virtual destructor once it
// is out of every group. The renderer derives its render objects from it and
// installs the function that takes an object out of all render groups.

#include <cstdint>

class NRenderableInterface
{
public:
    virtual ~NRenderableInterface() = default;

    bool IsVisible() const { return mVisible != 0; }
    void SetVisible(bool visible) { mVisible = visible ? 1 : 0; }

    // Takes an object out of every render group; installed by the renderer.
    // Without a renderer there are no groups and nothing to leave.
    using GroupRemoverFn = void (*)(NRenderableInterface* object);
    static void SetGroupRemover(GroupRemoverFn remover);
    static void RemoveFromAllRenderGroups(NRenderableInterface* object);

private:
    uint8_t mVisible = 1; // non-zero: drawn by the groups it is in
};
