#pragma once
// Turns the objects of a mesh model into one positions-only object, the form
// the triangle-mesh collision primitive is built from. Main thread.

#include "core/NArray.h"

struct NM3DObject;

// Merges every object into one, in order: each object's indices are shifted
// by the vertices of the objects before it, and of its streams only the
// positions (the first stream) are kept. The former objects' blocks are
// released and the array is left holding the merged object alone, which owns
// its new blocks.
//
// Every object must list as many streams as its stream count says, start
// with a POSITION stream of three floats when it has vertices, carry blocks
// for its vertices and indices, a whole number of triangles and indices below
// its own vertex count, and all vertices together must fit 16-bit indices.
// Otherwise, or with no objects, nothing is merged: a line is logged, the
// objects stay as they were and the answer is false.
bool MergeMeshObjects(NArray<NM3DObject>& objects);
