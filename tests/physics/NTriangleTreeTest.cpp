/*
 * Checks a tree of bounding boxes against known answers. Build takes the whole array of boxes,
 * then FindOverlapping fills a list with the indices of those that meet a query box. The lists are
 * compared element by element, so a wrong order fails as a missing box does. One test compares
 * random boxes with a plain scan, the other uses a row of boxes that share faces.
 */
#include "physics/NTriangleTree.h"

#include <gtest/gtest.h>

#include <limits>
#include <random>
#include <vector>

// The tree finds exactly the boxes a look at every box finds, in ascending
// order, for meshes of any size, boxes that are not numbers among them.
TEST(NTriangleTree, FindsWhatALookAtEveryBoxFindsInOrder)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    for (const uint32_t count : {0u, 1u, 3u, 4u, 5u, 17u, 1000u, 4096u})
    {
        SCOPED_TRACE(count);
        // Seeding with the count makes a failure repeat with the same boxes and queries.
        std::mt19937 random(count);
        std::uniform_real_distribution<float> place(-50.0f, 50.0f);
        std::uniform_real_distribution<float> size(0.0f, 3.0f);
        NArray<NCollisionBounds> boxes;
        for (uint32_t i = 0; i < count; ++i)
        {
            const Vec3 corner(place(random), place(random), place(random) * 0.1f);
            NCollisionBounds box{corner, corner + Vec3(size(random), size(random), size(random))};
            if (i % 97 == 5)
                box.mMin.x = nan;
            if (i % 89 == 7)
                box.mMax.y = inf;
            boxes.Add(box);
        }
        NTriangleTree tree;
        tree.Build(boxes);
        // One list serves all queries, so FindOverlapping must drop the results of the query
        // before.
        NArray<uint32_t> found;
        for (int query = 0; query < 200; ++query)
        {
            const Vec3 corner(place(random), place(random), place(random) * 0.1f);
            const float reach = query % 10 == 0 ? 40.0f : 2.0f;
            const NCollisionBounds box{corner, corner + Vec3(reach, reach, reach)};
            std::vector<uint32_t> expected;
            for (uint32_t i = 0; i < count; ++i)
            {
                if (boxes[i].Overlaps(box))
                    expected.push_back(i);
            }
            tree.FindOverlapping(box, found);
            EXPECT_EQ(std::vector<uint32_t>(found.begin(), found.end()), expected);
        }
    }
}

// Boxes that only touch count, as the mesh's triangle test has it.
TEST(NTriangleTree, TouchingBoxesOverlap)
{
    NArray<NCollisionBounds> boxes;
    for (int i = 0; i < 10; ++i)
        boxes.Add(NCollisionBounds{Vec3(float(i), 0, 0), Vec3(float(i) + 1.0f, 1, 1)});
    NTriangleTree tree;
    tree.Build(boxes);
    NArray<uint32_t> found;
    // The query is flat at x = 3 and starts at y = 1 and z = 1, so it only touches box 2, which
    // ends at x = 3, and box 3, which begins there.
    tree.FindOverlapping(NCollisionBounds{Vec3(3, 1, 1), Vec3(3, 2, 2)}, found);
    EXPECT_EQ(std::vector<uint32_t>(found.begin(), found.end()), (std::vector<uint32_t>{2, 3}));
}
