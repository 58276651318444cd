#pragma once
// Owns the entity's render objects under name ids (an entity with a single
// render object uses the "NULL" id) and shows or hides them together. A
// hidden state is saved ("bPreservedVis" false) and reaches the render
// objects again at post-load. The hiding of a deletion is not the entity's
// own state: a dead entity saves the visibility it had when it was deleted,
// so one that may be spawned again comes back as it was.

#include "core/NTreeMap.h"
#include "entity/NRenderObject.h"
#include "entity/NSerialComponent.h"

class NRenderableComponent : public NRTTIClass<NSerialComponent, "NRenderableComponent">
{
public:
    ~NRenderableComponent() override;

    void Load(const NDefNode& block, NArray<NString>& strings, bool fromSave) override;
    void PostLoad(NHandle spawner, bool restored) override;
    NHashedString GetComponentName() const override;
    void Save(NDefNode& node, NArray<NString>& strings) override;

    // Sets the flag and the visible flag of every render object.
    void SetVisible(bool visible);
    bool IsVisible() const { return mVisible; }
    // Hides the render objects of an entity marked dead.
    void HideForDeletion();
    // True when at least one render object's own flag is set.
    bool IsAnyVisible() const;
    // Stores a render object, which the component then owns; an object stored
    // before under the name is released first.
    void AddRenderable(NHashedString name, NRenderObject* object);
    NRenderObject* FindRenderable(NHashedString name) const;
    // Takes the object stored under name out of its render groups and the
    // component, which no longer owns it; null when none is stored there.
    NRenderObject* TakeRenderable(NHashedString name);
    const NTreeMap<NHashedString, NRenderObject*>& GetRenderables() const { return mRenderables; }
    // Takes every object out of the render groups, deletes it, empties the map.
    void ReleaseRenderables();
    // The same without deleting: for an entity that is itself its render object.
    void DetachRenderables();

private:
    NTreeMap<NHashedString, NRenderObject*> mRenderables; // owned
    bool mVisible = true;
    bool mHiddenByDeletion = false;
    bool mVisibleWhenDeleted = true; // what is saved once mHiddenByDeletion is set
};
