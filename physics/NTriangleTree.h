#pragma once
// A bounding-volume tree over the triangles of a collision mesh: boxes of
// boxes down to leaves of a few triangles, so finding the triangles whose
// boxes meet a box costs about the logarithm of the mesh's size rather than a
// look at every triangle. Built from the placed triangles' boxes, anew
// whenever they move. Main thread only.

#include "core/NArray.h"
#include "physics/NCollisionBounds.h"

#include <cstdint>

class NTriangleTree
{
public:
    // Replaces the tree with one over boxes (triangle i's box at index i).
    void Build(const NArray<NCollisionBounds>& boxes);
    void Clear();
    // Replaces out with every triangle whose box overlaps box on all three
    // axes, touching included (NCollisionBounds::Overlaps), in ascending order.
    void FindOverlapping(const NCollisionBounds& box, NArray<uint32_t>& out) const;

private:
    struct Node
    {
        NCollisionBounds mBounds; // holds every box below; what is not a number is left out
        uint32_t mFirst = 0;      // a leaf's first place in mOrder, else its first child (the second follows)
        uint32_t mCount = 0;      // a leaf's triangles; 0 for an inner node
    };

    NArray<Node> mNodes;               // the root first
    NArray<uint32_t> mOrder;           // triangle indices, each leaf's together
    NArray<NCollisionBounds> mLeafBoxes; // the triangles' boxes in mOrder's order
};
