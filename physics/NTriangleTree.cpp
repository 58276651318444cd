#include "physics/NTriangleTree.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace
{
constexpr uint32_t kLeafSize = 4;

// The box that holds every box of the list, leaving out what is not a number
// (the box of a triangle with such a corner overlaps nothing anyway).
NCollisionBounds Union(const NArray<NCollisionBounds>& boxes, const uint32_t* first, const uint32_t* last)
{
    const float inf = std::numeric_limits<float>::infinity();
    NCollisionBounds united{Vec3(inf, inf, inf), Vec3(-inf, -inf, -inf)};
    for (const uint32_t* i = first; i != last; ++i)
    {
        united.Include(boxes[*i].mMin);
        united.Include(boxes[*i].mMax);
    }
    return united;
}

// Where a box lies along an axis, as a key the split can order by: a centre
// that is not a number goes last.
float CentreKey(const NCollisionBounds& box, int axis)
{
    const float* lo = &box.mMin.x;
    const float* hi = &box.mMax.x;
    const float centre = lo[axis] * 0.5f + hi[axis] * 0.5f;
    return std::isnan(centre) ? std::numeric_limits<float>::infinity() : centre;
}
} // namespace

void NTriangleTree::Clear()
{
    mNodes.Clear();
    mOrder.Clear();
    mLeafBoxes.Clear();
}

void NTriangleTree::Build(const NArray<NCollisionBounds>& boxes)
{
    Clear();
    const uint32_t count = boxes.GetCount();
    if (count == 0)
        return;
    mOrder.SetCount(count);
    for (uint32_t i = 0; i < count; ++i)
        mOrder[i] = i;

    // Nodes waiting to be split: (node, first place, count). Each split takes
    // the longer side of its boxes' centres and halves the triangles there.
    struct Pending
    {
        uint32_t node;
        uint32_t first;
        uint32_t count;
    };
    NArray<Pending> pending;
    mNodes.Add(Node());
    pending.Add(Pending{0, 0, count});
    while (pending.GetCount() != 0)
    {
        const Pending p = pending[pending.GetCount() - 1];
        pending.RemoveAt(pending.GetCount() - 1);
        uint32_t* first = mOrder.GetItems() + p.first;
        mNodes[p.node].mBounds = Union(boxes, first, first + p.count);
        if (p.count <= kLeafSize)
        {
            mNodes[p.node].mFirst = p.first;
            mNodes[p.node].mCount = p.count;
            continue;
        }
        const NCollisionBounds& bounds = mNodes[p.node].mBounds;
        const Vec3 size = bounds.mMax - bounds.mMin;
        const int axis = size.x >= size.y && size.x >= size.z ? 0 : (size.y >= size.z ? 1 : 2);
        const uint32_t half = p.count / 2;
        std::nth_element(first, first + half, first + p.count, [&](uint32_t a, uint32_t b) {
            return CentreKey(boxes[a], axis) < CentreKey(boxes[b], axis);
        });
        const uint32_t children = mNodes.GetCount();
        mNodes[p.node].mFirst = children;
        mNodes.Add(Node());
        mNodes.Add(Node());
        pending.Add(Pending{children, p.first, half});
        pending.Add(Pending{children + 1, p.first + half, p.count - half});
    }
    mLeafBoxes.SetCount(count);
    for (uint32_t i = 0; i < count; ++i)
        mLeafBoxes[i] = boxes[mOrder[i]];
}

void NTriangleTree::FindOverlapping(const NCollisionBounds& box, NArray<uint32_t>& out) const
{
    out.RemoveAll();
    if (mNodes.GetCount() == 0)
        return;
    // Deep enough for any tree a 16-bit indexed mesh can have.
    uint32_t stack[64];
    uint32_t depth = 0;
    stack[depth++] = 0;
    while (depth != 0)
    {
        const Node& node = mNodes[stack[--depth]];
        if (!node.mBounds.Overlaps(box))
            continue;
        if (node.mCount != 0)
        {
            for (uint32_t i = node.mFirst; i < node.mFirst + node.mCount; ++i)
            {
                if (mLeafBoxes[i].Overlaps(box))
                    out.Add(mOrder[i]);
            }
            continue;
        }
        stack[depth++] = node.mFirst;
        stack[depth++] = node.mFirst + 1;
    }
    std::sort(out.begin(), out.end());
}
