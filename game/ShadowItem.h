#pragma once
// The blob shadow a ball, toy or tree casts: a quad drawn with the shadow
// material in "Shadows Group", stored in the entity's renderable component
// under "Shadow Mesh", which deletes it with the entity and its material with
// it; it draws with the game's shared quad buffers, which stay. The entity's
// shadow component is its parameter source: it lays the quad on the ground
// the "Trace" primitive finds below and grows and fades it with the height.
// Main thread only.

class NEntity;
class NMesh;

// Makes the item and gives the shadow component its names and base size;
// null, and nothing made, without a renderable or a shadow component.
NMesh* AddShadowItem(NEntity* entity, float size);
// True for an item AddShadowItem made: its owner leaves its material and
// buffers alone.
bool IsShadowItem(const NMesh* mesh);
