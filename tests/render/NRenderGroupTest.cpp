// Render groups against plain lists kept as a group's contract reads:
// adding appends unless present, a removal takes the entry out keeping the
// others' order, leaving every group takes the object out of each, and a
// sort runs the engine's quicksort over the list as it stands. Random
// additions, removals, deletions and sorts, read at random moments as a
// draw reads them, give the same renderables in the same order.

#include "entity/NRenderObject.h"
#include "render/NMaterial.h"
#include "render/NRenderGroup.h"
#include "render/NRenderable.h"
#include "tests/render/RendererFixture.h"

#include <algorithm>
#include <map>
#include <memory>
#include <random>
#include <vector>

namespace
{
using List = std::vector<NRenderableInterface*>;

// A key per renderable for the group with its own order.
std::map<const NRenderableInterface*, int> gDepth;

// Never answers "equal", as a sort by distance to the camera does not: the
// order it leaves depends on the order it is given.
int ByDepth(NRenderableInterface* const* a, NRenderableInterface* const* b, NHashedString /*techniqueId*/)
{
    return gDepth[*b] > gDepth[*a] ? 1 : -1;
}

// A group's contract on a plain list.
struct ModelGroup
{
    NRenderGroup* group = nullptr;
    List list;
    bool resort = false;
    NHashedString lastSort;

    void Add(NRenderableInterface* renderable)
    {
        if (std::find(list.begin(), list.end(), renderable) == list.end())
            list.push_back(renderable);
        resort = true;
    }
    void Remove(const NRenderObject* object)
    {
        for (auto it = list.begin(); it != list.end(); ++it)
        {
            if (static_cast<const NRenderObject*>(*it) == object)
            {
                list.erase(it);
                return;
            }
        }
    }
    void Sort(NHashedString techniqueId)
    {
        if (!group->mSortable || list.empty() || (!resort && techniqueId == lastSort))
            return;
        lastSort = techniqueId;
        struct Context
        {
            NRenderGroup::CompareFn compare;
            NHashedString techniqueId;
        } context{group->mSort ? group->mSort : &NRenderGroup::DefaultCompare, techniqueId};
        resort = group->mSort != nullptr;
        QuickSort(
            list.data(), static_cast<uint32_t>(list.size()),
            [](NRenderableInterface* const* a, NRenderableInterface* const* b, void* user) {
                const auto* c = static_cast<const Context*>(user);
                return c->compare(a, b, c->techniqueId);
            },
            &context);
    }
};

List AsList(const NArray<NRenderableInterface*>& renderables)
{
    return List(renderables.begin(), renderables.end());
}

class NRenderGroupTest : public RendererFixture
{
};

TEST_F(NRenderGroupTest, RandomChangesLeaveTheListsAPlainListWouldHold)
{
    constexpr int kRenderables = 48;
    constexpr int kSteps = 3000;
    const NHashedString techniques[] = {gNullNameId, NHashedString::FromText("Other Technique")};
    // Three materials for many renderables: ties everywhere, whose order only
    // the list's own order settles.
    NMaterial materials[3];

    struct GroupKind
    {
        const char* name;
        bool sortable;
        NRenderGroup::CompareFn sort;
    };
    const GroupKind kinds[] = {
        {"Model Default", true, nullptr},
        {"Model Depth", true, &ByDepth},
        {"Model Unsorted", false, nullptr},
        {"Model State", true, &NRenderGroup::CompareByState},
    };

    for (uint32_t seed = 1; seed <= 40; ++seed)
    {
        std::mt19937 random(seed);
        auto below = [&random](uint32_t n) { return static_cast<uint32_t>(random() % n); };
        std::vector<std::unique_ptr<NRenderableInterface>> renderables;
        auto make = [&] {
            auto renderable = std::make_unique<NRenderableInterface>();
            renderable->mMaterial = &materials[below(3)];
            gDepth[renderable.get()] = static_cast<int>(below(8));
            return renderable;
        };
        for (int i = 0; i < kRenderables; ++i)
            renderables.push_back(make());

        std::vector<ModelGroup> models;
        for (const GroupKind& kind : kinds)
        {
            ModelGroup model;
            model.group = mRenderer->FindOrAddRenderGroup(NHashedString::FromText(kind.name));
            model.group->RemoveAll();
            model.group->mSortable = kind.sortable;
            model.group->mSort = kind.sort;
            model.group->mResort = false;
            model.group->mLastSortTechnique = gNullNameId;
            models.push_back(model);
        }

        for (int step = 0; step < kSteps; ++step)
        {
            ModelGroup& model = models[below(static_cast<uint32_t>(models.size()))];
            NRenderableInterface* renderable = renderables[below(kRenderables)].get();
            const uint32_t action = below(100);
            if (action < 40)
            {
                if (below(2) == 0)
                    model.group->Add(renderable);
                else
                    mRenderer->AddToRenderGroup(renderable, model.group->mNameId);
                model.Add(renderable);
            }
            else if (action < 75)
            {
                mRenderer->RemoveFromRenderGroup(renderable, model.group->mNameId);
                model.Remove(renderable);
            }
            else if (action < 83)
            {
                if (below(2) == 0)
                    mRenderer->RemoveFromAllRenderGroups(renderable);
                else
                    NRenderObject::RemoveFromAllRenderGroups(renderable);
                for (ModelGroup& each : models)
                    each.Remove(renderable);
            }
            else if (action < 86)
            {
                // Deleted while the groups hold it: it leaves them first. Its
                // successor may take its address.
                const uint32_t index = below(kRenderables);
                for (ModelGroup& each : models)
                    each.Remove(renderables[index].get());
                gDepth.erase(renderables[index].get());
                renderables[index].reset();
                renderables[index] = make();
                renderable = renderables[index].get();
            }
            else if (action < 92)
            {
                renderable->mMaterial = &materials[below(3)];
                gDepth[renderable] = static_cast<int>(below(8));
            }
            else
            {
                // A draw: the group is sorted, then read.
                const NHashedString technique = techniques[below(2)];
                model.group->Sort(technique);
                model.Sort(technique);
                ASSERT_EQ(AsList(model.group->GetRenderables()), model.list) << "seed " << seed << ", step " << step;
                ASSERT_EQ(model.group->mResort, model.resort) << "seed " << seed << ", step " << step;
            }
            ASSERT_EQ(model.group->Contains(renderable),
                      std::find(model.list.begin(), model.list.end(), renderable) != model.list.end())
                << "seed " << seed << ", step " << step;
        }
        for (ModelGroup& model : models)
            EXPECT_EQ(AsList(model.group->GetRenderables()), model.list) << "seed " << seed;
        renderables.clear();
        for (ModelGroup& model : models)
            EXPECT_EQ(model.group->GetRenderables().GetCount(), 0u) << "seed " << seed;
    }
    gDepth.clear();
}

TEST_F(NRenderGroupTest, ManyRemovalsBetweenReadsKeepTheOrderOfTheRest)
{
    // Removals far apart from any read: the group closes its gaps on its own.
    std::vector<std::unique_ptr<NRenderableInterface>> renderables;
    NRenderGroup* group = mRenderer->FindOrAddRenderGroup(NHashedString::FromText("Many"));
    for (int i = 0; i < 1000; ++i)
    {
        renderables.push_back(std::make_unique<NRenderableInterface>());
        group->Add(renderables.back().get());
    }
    List expected;
    for (int i = 0; i < 1000; ++i)
    {
        if (i % 7 == 3 || i % 2 == 0)
            group->Remove(renderables[i].get());
        else
            expected.push_back(renderables[i].get());
    }
    EXPECT_EQ(AsList(group->GetRenderables()), expected);
}

TEST_F(NRenderGroupTest, ARenderableOutlivingItsGroupsIsInNone)
{
    NRenderableInterface renderable;
    NRenderGroup* group = mRenderer->FindOrAddRenderGroup(NHashedString::FromText("Gone"));
    group->Add(&renderable);
    group->Add(nullptr);
    EXPECT_EQ(group->GetRenderables().GetCount(), 1u) << "nothing to draw is not added";
    mRenderer->DestroyRenderGroups();
    EXPECT_EQ(renderable.FindPlace(group), nullptr);
    mRenderer->RemoveFromAllRenderGroups(&renderable);
}

TEST_F(NRenderGroupTest, ARenderableDeletedInAGroupLeavesIt)
{
    NRenderGroup* one = mRenderer->FindOrAddRenderGroup(NHashedString::FromText("One"));
    NRenderGroup* two = mRenderer->FindOrAddRenderGroup(NHashedString::FromText("Two"));
    NRenderableInterface kept;
    auto* gone = new NRenderableInterface();
    for (NRenderGroup* group : {one, two})
    {
        group->Add(gone);
        group->Add(&kept);
    }
    // Its owner forgot to take it out: the groups would otherwise draw what
    // is no longer there.
    delete gone;
    for (NRenderGroup* group : {one, two})
        EXPECT_EQ(AsList(group->GetRenderables()), List{&kept});
}
} // namespace
