/*
 * Tests a balanced tree map through structural walks, a reference tree, a std::map model and small
 * worked cases. CheckTree recounts links and heights from the root, while KeysInOrder reads the
 * keys through the iterator. The random test applies the same insertions and erasures to the map
 * and to ReferenceTree and compares their shapes after every step, so a change to the map's
 * rotation or replacement rules has to be matched in ReferenceTree. The remaining tests cover
 * references to values, iterator markers, key order and copying.
 */
#include "core/NTreeMap.h"

#include "core/NArray.h"
#include "core/NHandle.h"
#include "core/NHashedString.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <random>
#include <string>
#include <vector>

namespace
{

using IntMap = NTreeMap<int32_t, std::string>;
using IntNode = NTreeNode<int32_t, std::string>;

// Checks order, parent links, exact heights and AVL balance of a subtree and
// returns its height (0 for none, 1 for a leaf).
template <typename K, typename V>
int32_t CheckSubtree(const NTreeNode<K, V>* node, const NTreeNode<K, V>* parent, uint32_t& count)
{
    if (!node)
        return 0;
    ++count;
    EXPECT_EQ(node->GetParent(), parent);
    if (node->GetLeft())
    {
        EXPECT_TRUE(NTreeKeyOrder<K>::Less(node->GetLeft()->GetKey(), node->GetKey()));
    }
    if (node->GetRight())
    {
        EXPECT_TRUE(NTreeKeyOrder<K>::Less(node->GetKey(), node->GetRight()->GetKey()));
    }
    const int32_t left = CheckSubtree(node->GetLeft(), node, count);
    const int32_t right = CheckSubtree(node->GetRight(), node, count);
    // A stored height counts the levels below on that side: a leaf holds 0 and 0, and a node whose
    // only child is a left leaf holds 1 and 0.
    EXPECT_EQ(node->GetLeftHeight(), left);
    EXPECT_EQ(node->GetRightHeight(), right);
    EXPECT_LE(std::abs(right - left), 1);
    return 1 + std::max(left, right);
}

// The root must have a null parent, and the nodes reached must add up to the map's own count, so a
// subtree dropped by a wrong relink fails even when the rest is well formed.
template <typename K, typename V>
void CheckTree(const NTreeMap<K, V>& map)
{
    uint32_t count = 0;
    CheckSubtree<K, V>(map.GetRoot(), nullptr, count);
    EXPECT_EQ(count, map.GetCount());
}

template <typename K, typename V>
std::vector<K> KeysInOrder(NTreeMap<K, V>& map)
{
    std::vector<K> keys;
    for (NTreeIterator<K, V> it(map); it.IsAtEntry(); it.Next())
        keys.push_back(it.GetKey());
    return keys;
}

// The balancing rules in their plainest form: recursive insertion that
// rebalances every node of the path, heights recounted over the whole tree
// before each balance test, and erasure by replacement. The map keeps heights
// incrementally and must take exactly the same shape.
class ReferenceTree
{
public:
    // The two heights are valid only just after ComputeHeight, because rotations move links and
    // leave the heights stale.
    struct Node
    {
        int32_t key;
        Node* parent;
        Node* left = nullptr;
        Node* right = nullptr;
        int32_t leftHeight = 0;
        int32_t rightHeight = 0;
    };

    ~ReferenceTree() { Free(mRoot); }

    void Set(int32_t key)
    {
        if (!mRoot)
        {
            mRoot = new Node{key, nullptr};
            return;
        }
        // A rotation at the top changes which node is the root, so the returned node has to be
        // stored. Setting a key that exists adds nothing and leaves the shape as it was.
        mRoot = InsertOrAssign(mRoot, key);
    }

    void Erase(int32_t key)
    {
        Node* node = mRoot;
        while (node && node->key != key)
            node = key < node->key ? node->left : node->right;
        if (!node)
            return;
        Node* parent = node->parent;
        // The replacement is the nearest smaller key when there is a left subtree, otherwise the
        // nearest larger one, so order holds without moving any other key. Erasing 4 from the
        // perfect tree of 1 to 7 picks 3.
        Node* replacement = node->left ? Rightmost(node->left) : node->right ? Leftmost(node->right) : nullptr;
        Node* start = parent;
        if (replacement)
        {
            // Rebalancing starts at the deepest node whose subtree may have lost a level: the
            // replacement itself if it was a direct child, otherwise its old parent. In the
            // example 3 leaves 2, so the walk starts at 2. This must be read before the
            // replacement's parent link is overwritten.
            start = replacement->parent == node ? replacement : replacement->parent;
            Relink(parent, node, replacement);
            // The replacement is skipped here and below, or it would become its own parent or
            // child.
            if (node->left && node->left != replacement)
                node->left->parent = replacement;
            if (node->right && node->right != replacement)
                node->right->parent = replacement;
            // A replacement from deeper down is first cut out of its old place, and its single
            // possible child moves up there. A direct child needs no cutting and keeps its own
            // outer subtree.
            if (replacement->parent != node)
            {
                Node* child = replacement->left ? replacement->left : replacement->right;
                Relink(replacement->parent, replacement, child);
                if (child)
                    child->parent = replacement->parent;
            }
            replacement->parent = parent;
            if (node->left != replacement)
                replacement->left = node->left;
            if (node->right != replacement)
                replacement->right = node->right;
        }
        else
        {
            Relink(parent, node, nullptr);
        }
        // Relink does nothing for a null parent, so a replaced root is recorded here. Erasing the
        // only node leaves mRoot null.
        if (mRoot == node)
            mRoot = replacement;
        delete node;
        // Walks up to the root, since an erasure can unbalance several ancestors. mRoot is only
        // right after the last pass, when top has no parent; that does no harm in between because
        // Rebalance finds the top through parent links.
        for (Node* at = start; at;)
        {
            Node* top = Rebalance(at);
            mRoot = top;
            at = top->parent;
        }
    }

    Node* GetRoot() const { return mRoot; }

private:
    static Node* Leftmost(Node* node) { return node->left ? Leftmost(node->left) : node; }
    static Node* Rightmost(Node* node) { return node->right ? Rightmost(node->right) : node; }

    // Changes only the parent's downward link; the caller sets the new child's parent. A null
    // parent is accepted and ignored.
    static void Relink(Node* parent, Node* oldChild, Node* newChild)
    {
        if (parent)
            (parent->left == oldChild ? parent->left : parent->right) = newChild;
    }

    // Returns the height without the node itself, so a leaf gives 0 and the 1 added by its parent
    // makes the stored height 1. That matches the heights CheckSubtree expects from the map.
    static int32_t ComputeHeight(Node* node)
    {
        node->leftHeight = node->left ? 1 + ComputeHeight(node->left) : 0;
        node->rightHeight = node->right ? 1 + ComputeHeight(node->right) : 0;
        return std::max(node->leftHeight, node->rightHeight);
    }

    // The left child rises, and its right subtree, whose keys lie between the two, becomes the
    // node's left. 3 with left chain 2, 1 turns into 2 over 1 and 3. The parent's link is updated
    // here, but mRoot is left to the caller.
    static Node* RotateRight(Node* node)
    {
        Node* left = node->left;
        Node* parent = node->parent;
        const bool wasLeft = parent && parent->left == node;
        left->parent = parent;
        node->parent = left;
        node->left = left->right;
        if (node->left)
            node->left->parent = node;
        left->right = node;
        if (parent)
            (wasLeft ? parent->left : parent->right) = left;
        return left;
    }

    static Node* RotateLeft(Node* node)
    {
        Node* right = node->right;
        Node* parent = node->parent;
        const bool wasLeft = parent && parent->left == node;
        right->parent = parent;
        node->parent = right;
        node->right = right->left;
        if (node->right)
            node->right->parent = node;
        right->left = node;
        if (parent)
            (wasLeft ? parent->left : parent->right) = right;
        return right;
    }

    // Returns the node that now tops this subtree. Balance is right height minus left height, and
    // since each change is followed by rebalancing up the path, it goes no further than 2 either
    // way.
    static Node* Rebalance(Node* node)
    {
        Node* top = node;
        while (top->parent)
            top = top->parent;
        ComputeHeight(top);
        const int32_t balance = node->rightHeight - node->leftHeight;
        if (balance == -2)
        {
            const int32_t b = node->left->rightHeight - node->left->leftHeight;
            // A left child leaning right needs a rotation of its own first. For 3, 1, 2 the node 3
            // has balance -2 and its child 1 has +1: rotating 1 gives the chain 3, 2, 1, and the
            // second rotation puts 2 on top.
            if (b == 1)
                node->left = RotateLeft(node->left);
            return RotateRight(node);
        }
        if (balance == 2)
        {
            const int32_t b = node->right->rightHeight - node->right->leftHeight;
            if (b == -1)
                node->right = RotateRight(node->right);
            return RotateLeft(node);
        }
        return node;
    }

    static Node* InsertOrAssign(Node* node, int32_t key)
    {
        if (key < node->key)
        {
            if (node->left)
                node->left = InsertOrAssign(node->left, key);
            else
                node->left = new Node{key, node};
        }
        else if (key > node->key)
        {
            if (node->right)
                node->right = InsertOrAssign(node->right, key);
            else
                node->right = new Node{key, node};
        }
        // Runs as the recursion unwinds, so every node on the path is tested from the bottom up.
        // An equal key takes neither branch and arrives here directly.
        return Rebalance(node);
    }

    static void Free(Node* node)
    {
        if (!node)
            return;
        Free(node->left);
        Free(node->right);
        delete node;
    }

    Node* mRoot = nullptr;
};

void ExpectSameShape(const IntNode* node, const ReferenceTree::Node* reference)
{
    // A fatal assertion leaves only this call, which is enough to avoid dereferencing a null node
    // below. The caller has to check for failure itself.
    ASSERT_EQ(node == nullptr, reference == nullptr);
    if (!node)
        return;
    ASSERT_EQ(node->GetKey(), reference->key);
    ExpectSameShape(node->GetLeft(), reference->left);
    ExpectSameShape(node->GetRight(), reference->right);
}

} // namespace

TEST(NTreeMap, ThreeInsertionsRotateTheMiddleKeyToTheRoot)
{
    // The first two orders need one rotation, the last two need a double one.
    const std::vector<std::vector<int32_t>> orders = {{1, 2, 3}, {3, 2, 1}, {3, 1, 2}, {1, 3, 2}};
    for (const std::vector<int32_t>& order : orders)
    {
        IntMap map;
        for (int32_t key : order)
            map.Set(key, std::to_string(key));
        const IntNode* root = map.GetRoot();
        ASSERT_NE(root, nullptr);
        EXPECT_EQ(root->GetKey(), 2);
        EXPECT_EQ(root->GetLeft()->GetKey(), 1);
        EXPECT_EQ(root->GetRight()->GetKey(), 3);
        EXPECT_EQ(map.Find(3), "3");
        CheckTree(map);
    }
}

TEST(NTreeMap, IncrementalHeightsTakeTheShapeOfAFullRecount)
{
    std::mt19937 random(12345);
    IntMap map;
    ReferenceTree reference;
    std::map<int32_t, std::string> model;
    for (int step = 0; step < 3000; ++step)
    {
        // The cast comes before the subtraction so that the result can be negative. Only 80 keys,
        // -40 to 39, over 3000 steps make repeated insertions and successful erasures frequent.
        const int32_t key = int32_t(random() % 80) - 40;
        if (random() % 3 == 0)
        {
            map.Erase(key);
            reference.Erase(key);
            model.erase(key);
        }
        else
        {
            map.Set(key, std::to_string(step));
            reference.Set(key);
            model[key] = std::to_string(step);
        }
        ExpectSameShape(map.GetRoot(), reference.GetRoot());
        ASSERT_EQ(map.GetCount(), model.size());
        // Stops at the first difference, as later steps would only repeat it.
        if (HasFailure())
            FAIL() << "diverged at step " << step;
    }
    CheckTree(map);
    for (const auto& [key, value] : model)
        EXPECT_EQ(map.Find(key), value);
}

TEST(NTreeMap, SortedRunsStayBalanced)
{
    IntMap ascending;
    IntMap descending;
    for (int32_t i = 0; i < 1000; ++i)
    {
        ascending.Set(i, "");
        descending.Set(-i, "");
    }
    CheckTree(ascending);
    CheckTree(descending);
    // A perfect AVL bound: height <= 1.44 log2(n + 2).
    EXPECT_LE(std::max(ascending.GetRoot()->GetLeftHeight(), ascending.GetRoot()->GetRightHeight()), 14);
    for (int32_t i = 0; i < 1000; i += 2)
        ascending.Erase(i);
    CheckTree(ascending);
    EXPECT_EQ(ascending.GetCount(), 500u);
}

TEST(NTreeMap, SetReplacesAndFindOrInsertAddsOneFreshValue)
{
    NTreeMap<int32_t, NHashedString> names;
    names.Set(7, NHashedString(1234));
    names.Set(7, NHashedString(99));
    EXPECT_EQ(names.GetCount(), 1u);
    EXPECT_EQ(names.Find(7), NHashedString(99));

    NHashedString& fresh = names.FindOrInsert(8);
    EXPECT_EQ(fresh, gNullNameId);
    EXPECT_EQ(names.GetCount(), 2u);
    EXPECT_EQ(&names.FindOrInsert(8), &fresh);
    EXPECT_EQ(names.GetCount(), 2u);

    NTreeMap<uint32_t, void*> pointers;
    // A fresh pointer value is null, not indeterminate.
    EXPECT_EQ(pointers.FindOrInsert(3), nullptr);
    EXPECT_TRUE(pointers.Contains(3));
    EXPECT_FALSE(pointers.Contains(4));
}

TEST(NTreeMap, FindOfAMissingKeyGivesOneSharedDefaultAndInsertsNothing)
{
    IntMap empty;
    IntMap filled;
    filled.Set(1, "one");
    const std::string& missing = empty.Find(5);
    EXPECT_EQ(missing, "");
    // The address is the same for two different maps, so the default belongs to the map type and
    // not to one map.
    EXPECT_EQ(&filled.Find(2), &missing);
    EXPECT_EQ(empty.GetCount(), 0u);
    EXPECT_EQ(empty.GetRoot(), nullptr);
    EXPECT_EQ(filled.GetCount(), 1u);

    NTreeMap<int32_t, NHashedString> names;
    EXPECT_EQ(names.Find(1), gNullNameId);
}

TEST(NTreeMap, EraseTakesItsReplacementFromTheLeftSubtreeFirst)
{
    struct Case
    {
        const char* name;
        std::vector<int32_t> keys;
        int32_t erased;
        int32_t expectedRoot;
        std::vector<int32_t> expectedRootChildren; // left, right; 0 for none
    };
    const Case cases[] = {
        // 1..7 in order build the perfect tree 4 / 2 6 / 1 3 5 7.
        {"root with two children", {1, 2, 3, 4, 5, 6, 7}, 4, 3, {2, 6}},
        {"inner node with two children", {1, 2, 3, 4, 5, 6, 7}, 2, 4, {1, 6}},
        {"node with only a right child", {2, 1, 3, 4}, 3, 2, {1, 4}},
        {"root with only a right child", {1, 2}, 1, 2, {0, 0}},
        {"leaf", {2, 1, 3}, 1, 2, {0, 3}},
    };
    // With keys 2, 1, 3, 4, node 3 has no left child, so 4 takes its place and the root 2 ends
    // with children 1 and 4. All keys are positive, which lets 0 mean a missing child.
    for (const Case& c : cases)
    {
        IntMap map;
        for (int32_t key : c.keys)
            map.Set(key, std::to_string(key));
        map.Erase(c.erased);
        const IntNode* root = map.GetRoot();
        ASSERT_NE(root, nullptr) << c.name;
        EXPECT_EQ(root->GetKey(), c.expectedRoot) << c.name;
        EXPECT_EQ(root->GetLeft() ? root->GetLeft()->GetKey() : 0, c.expectedRootChildren[0]) << c.name;
        EXPECT_EQ(root->GetRight() ? root->GetRight()->GetKey() : 0, c.expectedRootChildren[1]) << c.name;
        EXPECT_FALSE(map.Contains(c.erased)) << c.name;
        EXPECT_EQ(map.GetCount(), c.keys.size() - 1) << c.name;
        CheckTree(map);
    }
}

TEST(NTreeMap, EraseOfTheOnlyOrAMissingKey)
{
    IntMap map;
    map.Erase(3);
    EXPECT_EQ(map.GetCount(), 0u);
    map.Set(3, "three");
    map.Erase(4);
    EXPECT_EQ(map.GetCount(), 1u);
    EXPECT_EQ(map.Find(3), "three");
    map.Erase(3);
    EXPECT_EQ(map.GetCount(), 0u);
    EXPECT_EQ(map.GetRoot(), nullptr);
}

TEST(NTreeMap, ValueReferencesSurviveOtherInsertionsAndErasures)
{
    IntMap map;
    std::string& kept = map.FindOrInsert(500);
    kept = "kept";
    // These keys are multiples of 3, and 500 is not, so its entry is never set or erased here.
    // Rotations and replacements must relink nodes and not move values between them, or the
    // reference would go stale.
    for (int32_t i = 0; i < 400; ++i)
        map.Set(i * 3, std::string(32, 'v'));
    for (int32_t i = 0; i < 400; i += 2)
        map.Erase(i * 3);
    EXPECT_EQ(&map.FindOrInsert(500), &kept);
    EXPECT_EQ(kept, "kept");
    CheckTree(map);
}

TEST(NTreeMap, IteratorMarkersAtBothEnds)
{
    IntMap map;
    for (int32_t key : {20, 10, 30})
        map.Set(key, "");

    NTreeIterator<int32_t, std::string> before(map, NTreeMarker::BeforeFirst);
    EXPECT_FALSE(before.IsAtEntry());
    before.Next();
    ASSERT_TRUE(before.IsAtEntry());
    EXPECT_EQ(before.GetKey(), 10);
    before.Prev();
    EXPECT_FALSE(before.IsAtEntry());
    EXPECT_EQ(before.GetMarker(), NTreeMarker::BeforeFirst);
    before.Prev(); // stays before the first entry
    EXPECT_EQ(before.GetMarker(), NTreeMarker::BeforeFirst);

    NTreeIterator<int32_t, std::string> past(map, NTreeMarker::PastLast);
    past.Prev();
    ASSERT_TRUE(past.IsAtEntry());
    EXPECT_EQ(past.GetKey(), 30);
    past.Next();
    EXPECT_FALSE(past.IsAtEntry());
    EXPECT_EQ(past.GetMarker(), NTreeMarker::PastLast);
    past.Next();
    EXPECT_EQ(past.GetMarker(), NTreeMarker::PastLast);

    IntMap empty;
    NTreeIterator<int32_t, std::string> none(empty);
    EXPECT_FALSE(none.IsAtEntry());
    EXPECT_EQ(none.GetMarker(), NTreeMarker::None);
    none.Next();
    none.Prev();
    EXPECT_FALSE(none.IsAtEntry());
    NTreeIterator<int32_t, std::string> emptyBefore(empty, NTreeMarker::BeforeFirst);
    emptyBefore.Next();
    EXPECT_FALSE(emptyBefore.IsAtEntry());
}

TEST(NTreeMap, WalkErasesTheEntryItStandsOnByStepsBack)
{
    IntMap map;
    for (int32_t key = 1; key <= 20; ++key)
        map.Set(key, std::to_string(key));
    for (NTreeIterator<int32_t, std::string> it(map); it.IsAtEntry(); it.Next())
    {
        const int32_t key = it.GetKey();
        if (key % 2 == 1 || key == 2 || key == 20)
        {
            // Stepping back first keeps the iterator off the node about to be deleted, and the
            // loop's Next then reaches the following key. At 1, 2 and 3 nothing smaller is left,
            // so the iterator waits at BeforeFirst and Next finds the new first entry.
            it.Prev();
            map.Erase(key);
            if (!it.IsAtEntry())
            {
                ASSERT_EQ(it.GetMarker(), NTreeMarker::BeforeFirst);
            }
        }
    }
    EXPECT_EQ(KeysInOrder(map), (std::vector<int32_t>{4, 6, 8, 10, 12, 14, 16, 18}));
    CheckTree(map);
}

TEST(NTreeMap, KeyOrderOfNamesIsSignedAndOfHandlesAndPointersUnsigned)
{
    NTreeMap<NHashedString, int> names;
    for (int32_t id : {320, -2147483000, 261, -1, 0})
        names.Set(NHashedString(id), 0);
    std::vector<int32_t> ids;
    for (const NHashedString& name : KeysInOrder(names))
        ids.push_back(name.GetId());
    EXPECT_EQ(ids, (std::vector<int32_t>{-2147483000, -1, 0, 261, 320}));

    NTreeMap<NHandle, int> handles;
    for (uint32_t number : {0xFFFFFFF0u, 1u, 0x80000000u})
        handles.Set(NHandle(number), 0);
    std::vector<uint32_t> numbers;
    for (const NHandle& handle : KeysInOrder(handles))
        numbers.push_back(handle.GetNumber());
    EXPECT_EQ(numbers, (std::vector<uint32_t>{1u, 0x80000000u, 0xFFFFFFF0u}));

    NTreeMap<uint16_t, int> shorts;
    for (uint16_t key : {uint16_t(0xFFFF), uint16_t(2), uint16_t(0x8000)})
        shorts.Set(key, 0);
    EXPECT_EQ(KeysInOrder(shorts), (std::vector<uint16_t>{2, 0x8000, 0xFFFF}));

    // Pointers compare as unsigned addresses (the full 64 bits here).
    int block[3] = {};
    // This address is only compared, never dereferenced. Read as signed it would be -16 and sort
    // first.
    int* high = reinterpret_cast<int*>(~uintptr_t(0) - 15);
    NTreeMap<int*, int> pointers;
    for (int* pointer : {high, &block[2], &block[0], &block[1]})
        pointers.Set(pointer, 0);
    EXPECT_EQ(KeysInOrder(pointers), (std::vector<int*>{&block[0], &block[1], &block[2], high}));
}

TEST(NTreeMap, ClearDeletesNodesButNotWhatPointerValuesPointTo)
{
    std::vector<std::string> objects(10, std::string(30, 'o'));
    NTreeMap<uint32_t, std::string*> map;
    for (uint32_t i = 0; i < objects.size(); ++i)
        map.Set(i, &objects[i]);
    map.Clear();
    EXPECT_EQ(map.GetCount(), 0u);
    EXPECT_EQ(map.GetRoot(), nullptr);
    for (const std::string& object : objects)
        EXPECT_EQ(object, std::string(30, 'o'));
    map.Set(4, &objects[4]);
    EXPECT_EQ(map.Find(4), &objects[4]);
}

TEST(NTreeMap, InsertAllAddsWithoutClearingAndAssignCopiesDeeply)
{
    IntMap source;
    source.Set(1, "one");
    source.Set(2, "two");
    IntMap target;
    target.Set(2, "old");
    target.Set(9, "nine");
    // The receiver is the source here: its entries go into the argument, replacing equal keys.
    // Assign below works the other way round.
    source.InsertAll(target);
    EXPECT_EQ(KeysInOrder(target), (std::vector<int32_t>{1, 2, 9}));
    EXPECT_EQ(target.Find(2), "two");

    target.Assign(source);
    EXPECT_EQ(KeysInOrder(target), (std::vector<int32_t>{1, 2}));
    // Assigning a map to itself must not clear it before copying.
    target.Assign(target);
    EXPECT_EQ(target.GetCount(), 2u);

    NTreeMap<int32_t, NTreeMap<int32_t, std::string>> sections;
    sections.FindOrInsert(1).Set(10, "ten");
    NTreeMap<int32_t, NArray<int>> lists;
    lists.FindOrInsert(1).Add(5);

    // One map goes through the copy constructor, the other through assignment. If nested
    // containers were shared, the changes to the copies would show in the originals.
    NTreeMap<int32_t, NTreeMap<int32_t, std::string>> sectionsCopy(sections);
    NTreeMap<int32_t, NArray<int>> listsCopy;
    listsCopy = lists;
    sectionsCopy.FindOrInsert(1).Set(10, "changed");
    sectionsCopy.FindOrInsert(1).Set(11, "eleven");
    listsCopy.FindOrInsert(1).Add(6);
    EXPECT_EQ(sections.Find(1).Find(10), "ten");
    EXPECT_EQ(sections.Find(1).GetCount(), 1u);
    EXPECT_EQ(lists.Find(1).GetCount(), 1u);
    EXPECT_EQ(listsCopy.Find(1).GetCount(), 2u);
}
