#pragma once
// Vertex and index buffers that many of the game's meshes draw alike: the
// capsule toy's icosphere and the quad of toy pictures and blob shadows. Every
// toy spawned during play would otherwise build and upload the same geometry
// again. Each shape is built on first use into a mesh that the renderer owns,
// so the renderer's teardown gives its buffers back; a mesh drawing with them
// never releases them itself (ForgetSharedBuffers). Main thread only.

class NMesh;

enum class SharedShape
{
    kIcosphere,
    kQuad,
};

// Points mesh at the shape's buffers, building them when there are none.
void UseSharedBuffers(NMesh& mesh, SharedShape shape);
// Clears mesh's buffer pointers, leaving the buffers to the renderer.
void ForgetSharedBuffers(NMesh& mesh);
