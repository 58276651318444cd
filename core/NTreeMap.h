#pragma once
// NTreeMap<K,V>: the engine's associative container, an AVL tree of separately
// allocated nodes with parent links, so it can be walked both ways without a
// stack.
//
// Users rely on three things: nodes never move (a value reference stays valid
// until its key is erased or the map cleared), a missing key can be looked up
// without inserting it (Find returns a shared default), and a walk may erase
// the entry it stands on by stepping back first.
//
// Key order comes from NTreeKeyOrder<K>: name ids compare as signed 32-bit
// numbers, handles and other unsigned keys as unsigned numbers, pointers as
// unsigned addresses, texts (NString, core/NStringMap.h) byte by byte.
// The map owns its nodes, keys and values, never what pointer values point
// to; copies are deep. No locking: owners that share a map lock around it.

#include "core/BlockPool.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>

// Each search step tests Equal first, then Less.
template <typename K>
struct NTreeKeyOrder
{
    static bool Equal(const K& a, const K& b) { return a == b; }
    static bool Less(const K& a, const K& b) { return a < b; }
};

template <typename T>
struct NTreeKeyOrder<T*>
{
    static bool Equal(T* a, T* b) { return a == b; }
    static bool Less(T* a, T* b) { return reinterpret_cast<uintptr_t>(a) < reinterpret_cast<uintptr_t>(b); }
};

// Text keys compare as zero-terminated byte strings, bytes unsigned, without
// case folding: the byte length of the string takes no part
// (core/NStringMap.cpp).
class NString;
template <>
struct NTreeKeyOrder<NString>
{
    static bool Equal(const NString& a, const NString& b);
    static bool Less(const NString& a, const NString& b);
};

template <typename K, typename V>
class NTreeMap;

template <typename K, typename V>
class NTreeNode
{
public:
    NTreeNode(const NTreeNode&) = delete;
    NTreeNode& operator=(const NTreeNode&) = delete;

    // Nodes come and go with every insertion and removal: they come from the
    // block pool.
    static void* operator new(std::size_t size) { return AllocateBlock(size, alignof(NTreeNode)); }
    static void operator delete(void* node, std::size_t size) { FreeBlock(node, size, alignof(NTreeNode)); }

    const K& GetKey() const { return mKey; }
    V& GetValue() { return mValue; }
    const V& GetValue() const { return mValue; }

    NTreeNode* GetLeft() const { return mLeft; }
    NTreeNode* GetRight() const { return mRight; }
    NTreeNode* GetParent() const { return mParent; }
    int32_t GetLeftHeight() const { return mLeftHeight; }
    int32_t GetRightHeight() const { return mRightHeight; }
    int32_t GetBalance() const { return mRightHeight - mLeftHeight; }

    // The smallest (greatest) key of this subtree.
    NTreeNode* Leftmost();
    NTreeNode* Rightmost();
    const NTreeNode* Leftmost() const { return const_cast<NTreeNode*>(this)->Leftmost(); }
    const NTreeNode* Rightmost() const { return const_cast<NTreeNode*>(this)->Rightmost(); }
    // The next (previous) entry in key order, or null at the end of the map.
    NTreeNode* Successor();
    NTreeNode* Predecessor();
    const NTreeNode* Successor() const { return const_cast<NTreeNode*>(this)->Successor(); }
    const NTreeNode* Predecessor() const { return const_cast<NTreeNode*>(this)->Predecessor(); }

private:
    friend class NTreeMap<K, V>;

    NTreeNode(const K& key, NTreeNode* parent) : mKey(key), mValue(), mParent(parent) {}
    NTreeNode(const K& key, const V& value, NTreeNode* parent) : mKey(key), mValue(value), mParent(parent) {}

    NTreeNode* FindNode(const K& key);
    // Restores the balance of this node and returns the node now at the top
    // of its subtree. The heights below must be exact.
    NTreeNode* Rebalance();
    // Lifts the child on side up into this node's place; that child's subtree
    // on side across becomes this node's child on side up. Returns the child.
    NTreeNode* Rotate(NTreeNode* NTreeNode::*up, NTreeNode* NTreeNode::*across);
    NTreeNode* RotateLeft() { return Rotate(&NTreeNode::mRight, &NTreeNode::mLeft); }
    NTreeNode* RotateRight() { return Rotate(&NTreeNode::mLeft, &NTreeNode::mRight); }
    // Sets both heights from the children's.
    void ComputeHeight();
    void FreeSubtree();

    K mKey;
    V mValue;
    NTreeNode* mLeft = nullptr;   // smaller keys
    NTreeNode* mRight = nullptr;  // greater keys
    NTreeNode* mParent = nullptr; // null at the root
    int32_t mLeftHeight = 0;      // 0 without a left child, else 1 + its larger height
    int32_t mRightHeight = 0;     // the same for the right child
};

// Iterator markers: where a walk stands when it is not on an entry.
enum class NTreeMarker : int32_t
{
    None = 0,         // no position (the walk of an empty map): steps do nothing
    BeforeFirst = -1, // Next goes to the first entry
    PastLast = -2,    // Prev goes to the last entry
};

template <typename K, typename V>
class NTreeIterator
{
public:
    // Stands on the first entry, or on no position when the map is empty.
    explicit NTreeIterator(NTreeMap<K, V>& map) : mMap(&map), mCurrent(map.GetFirst()) {}
    NTreeIterator(NTreeMap<K, V>& map, NTreeMarker marker) : mMap(&map), mMarker(marker) {}

    void Next();
    void Prev();

    bool IsAtEntry() const { return mCurrent != nullptr; }
    // Where the walk stands when it is not on an entry.
    NTreeMarker GetMarker() const { return mMarker; }
    NTreeNode<K, V>* GetNode() const { return mCurrent; }
    const K& GetKey() const { return mCurrent->GetKey(); }
    V& GetValue() const { return mCurrent->GetValue(); }

private:
    NTreeMap<K, V>* mMap;
    NTreeNode<K, V>* mCurrent = nullptr; // the entry, or null at mMarker
    NTreeMarker mMarker = NTreeMarker::None;
};

template <typename K, typename V>
class NTreeMap
{
public:
    using Node = NTreeNode<K, V>;

    NTreeMap() = default;
    NTreeMap(const NTreeMap& other) { other.InsertAll(*this); }
    NTreeMap(NTreeMap&& other) noexcept : mCount(other.mCount), mRoot(other.mRoot)
    {
        other.mCount = 0;
        other.mRoot = nullptr;
    }
    ~NTreeMap() { Clear(); }

    NTreeMap& operator=(const NTreeMap& other)
    {
        Assign(other);
        return *this;
    }
    NTreeMap& operator=(NTreeMap&& other) noexcept
    {
        if (&other != this)
        {
            Clear();
            mCount = other.mCount;
            mRoot = other.mRoot;
            other.mCount = 0;
            other.mRoot = nullptr;
        }
        return *this;
    }

    // The value of key, or one shared default value when the key is missing
    // (read-only; never inserts).
    const V& Find(const K& key) const;
    // The value slot of key, inserting a value-initialised one when missing.
    V& FindOrInsert(const K& key);
    // Inserts or replaces; a present key keeps its stored key object.
    void Set(const K& key, const V& value);
    bool Contains(const K& key) const { return FindNode(key) != nullptr; }
    // Removes the entry; nothing when missing. Other nodes stay where they are.
    void Erase(const K& key);
    void Clear();
    // Sets every entry of this map into target, in key order, without
    // clearing target first.
    void InsertAll(NTreeMap& target) const;
    // Clears this map, then copies every entry of source into it.
    void Assign(const NTreeMap& source);

    Node* FindNode(const K& key) { return mRoot ? mRoot->FindNode(key) : nullptr; }
    const Node* FindNode(const K& key) const { return mRoot ? mRoot->FindNode(key) : nullptr; }

    uint32_t GetCount() const { return mCount; }
    Node* GetRoot() const { return mRoot; }
    // The smallest (greatest) entry, or null when empty.
    Node* GetFirst() const { return mRoot ? mRoot->Leftmost() : nullptr; }
    Node* GetLast() const { return mRoot ? mRoot->Rightmost() : nullptr; }

private:
    static const V& SharedDefault();
    // The node of key; a missing key gets a new node holding a copy of *value,
    // or a value-initialised one when value is null.
    Node* FindOrInsertNode(const K& key, const V* value, bool& inserted);
    // Rebalances from node up to the root, which it leaves in mRoot.
    void RebalanceUpFrom(Node* node);
    static void ReplaceChild(Node* parent, Node* oldChild, Node* newChild);

    uint32_t mCount = 0;    // entries
    Node* mRoot = nullptr;  // null when empty
};

template <typename K, typename V>
NTreeNode<K, V>* NTreeNode<K, V>::Leftmost()
{
    NTreeNode* node = this;
    while (node->mLeft)
        node = node->mLeft;
    return node;
}

template <typename K, typename V>
NTreeNode<K, V>* NTreeNode<K, V>::Rightmost()
{
    NTreeNode* node = this;
    while (node->mRight)
        node = node->mRight;
    return node;
}

template <typename K, typename V>
NTreeNode<K, V>* NTreeNode<K, V>::Successor()
{
    if (mRight)
        return mRight->Leftmost();
    // The first ancestor reached from its left side holds the next greater key.
    NTreeNode* node = this;
    while (node->mParent && node->mParent->mRight == node)
        node = node->mParent;
    return node->mParent;
}

template <typename K, typename V>
NTreeNode<K, V>* NTreeNode<K, V>::Predecessor()
{
    if (mLeft)
        return mLeft->Rightmost();
    NTreeNode* node = this;
    while (node->mParent && node->mParent->mLeft == node)
        node = node->mParent;
    return node->mParent;
}

template <typename K, typename V>
NTreeNode<K, V>* NTreeNode<K, V>::FindNode(const K& key)
{
    NTreeNode* node = this;
    while (node)
    {
        if (NTreeKeyOrder<K>::Equal(key, node->mKey))
            return node;
        node = NTreeKeyOrder<K>::Less(key, node->mKey) ? node->mLeft : node->mRight;
    }
    return nullptr;
}

template <typename K, typename V>
void NTreeNode<K, V>::ComputeHeight()
{
    mLeftHeight = mLeft ? 1 + std::max(mLeft->mLeftHeight, mLeft->mRightHeight) : 0;
    mRightHeight = mRight ? 1 + std::max(mRight->mLeftHeight, mRight->mRightHeight) : 0;
}

// Heights are kept exact incrementally: a node's own are recomputed from its
// children on each rebalance, and rotations fix the nodes they move. Every
// change happens below the nodes rebalanced afterwards, so each decision sees
// the heights a full recount would give.
template <typename K, typename V>
NTreeNode<K, V>* NTreeNode<K, V>::Rebalance()
{
    ComputeHeight();
    const int32_t balance = GetBalance();
    if (balance == -2)
    {
        if (mLeft->GetBalance() > 0)
            mLeft = mLeft->RotateLeft();
        return RotateRight();
    }
    if (balance == 2)
    {
        if (mRight->GetBalance() < 0)
            mRight = mRight->RotateRight();
        return RotateLeft();
    }
    return this;
}

template <typename K, typename V>
NTreeNode<K, V>* NTreeNode<K, V>::Rotate(NTreeNode* NTreeNode::*up, NTreeNode* NTreeNode::*across)
{
    NTreeNode* risen = this->*up;
    if (!risen)
        return this;
    NTreeNode* parent = mParent;
    const bool wasLeftChild = parent && parent->mLeft == this;
    risen->mParent = parent;
    mParent = risen;
    this->*up = risen->*across;
    if (this->*up)
        (this->*up)->mParent = this;
    risen->*across = this;
    if (parent)
        (wasLeftChild ? parent->mLeft : parent->mRight) = risen;
    ComputeHeight();
    risen->ComputeHeight();
    return risen;
}

template <typename K, typename V>
void NTreeNode<K, V>::FreeSubtree()
{
    if (mLeft)
        mLeft->FreeSubtree();
    if (mRight)
        mRight->FreeSubtree();
    delete this;
}

template <typename K, typename V>
void NTreeIterator<K, V>::Next()
{
    if (mCurrent)
    {
        mCurrent = mCurrent->Successor();
        if (!mCurrent)
            mMarker = NTreeMarker::PastLast;
    }
    else if (mMarker == NTreeMarker::BeforeFirst)
    {
        mCurrent = mMap->GetFirst();
    }
}

template <typename K, typename V>
void NTreeIterator<K, V>::Prev()
{
    if (mCurrent)
    {
        mCurrent = mCurrent->Predecessor();
        if (!mCurrent)
            mMarker = NTreeMarker::BeforeFirst;
    }
    else if (mMarker == NTreeMarker::PastLast)
    {
        mCurrent = mMap->GetLast();
    }
}

template <typename K, typename V>
const V& NTreeMap<K, V>::SharedDefault()
{
    static const V kDefault{};
    return kDefault;
}

template <typename K, typename V>
const V& NTreeMap<K, V>::Find(const K& key) const
{
    const Node* node = FindNode(key);
    return node ? node->mValue : SharedDefault();
}

template <typename K, typename V>
V& NTreeMap<K, V>::FindOrInsert(const K& key)
{
    bool inserted = false;
    return FindOrInsertNode(key, nullptr, inserted)->mValue;
}

template <typename K, typename V>
void NTreeMap<K, V>::Set(const K& key, const V& value)
{
    bool inserted = false;
    Node* node = FindOrInsertNode(key, &value, inserted);
    // Heights are exact, so replacing a value needs no rebalancing.
    if (!inserted)
        node->mValue = value;
}

template <typename K, typename V>
NTreeNode<K, V>* NTreeMap<K, V>::FindOrInsertNode(const K& key, const V* value, bool& inserted)
{
    Node* parent = nullptr;
    Node** link = &mRoot;
    while (*link)
    {
        parent = *link;
        if (NTreeKeyOrder<K>::Equal(key, parent->mKey))
            return parent;
        link = NTreeKeyOrder<K>::Less(key, parent->mKey) ? &parent->mLeft : &parent->mRight;
    }
    Node* node = value ? new Node(key, *value, parent) : new Node(key, parent);
    *link = node;
    ++mCount;
    inserted = true;
    RebalanceUpFrom(parent);
    return node;
}

template <typename K, typename V>
void NTreeMap<K, V>::Erase(const K& key)
{
    Node* node = FindNode(key);
    if (!node)
        return;
    --mCount;
    Node* parent = node->mParent;

    // The replacement is the greatest key of the left subtree, else the
    // smallest of the right subtree.
    Node* replacement = nullptr;
    if (node->mLeft)
        replacement = node->mLeft->Rightmost();
    else if (node->mRight)
        replacement = node->mRight->Leftmost();

    Node* start = parent;
    if (replacement)
    {
        if (replacement->mParent == node)
        {
            start = replacement;
        }
        else
        {
            // Its only child, if any, takes its old place.
            start = replacement->mParent;
            Node* orphan = replacement->mLeft ? replacement->mLeft : replacement->mRight;
            ReplaceChild(start, replacement, orphan);
            if (orphan)
                orphan->mParent = start;
        }
        if (node->mLeft != replacement)
        {
            replacement->mLeft = node->mLeft;
            if (replacement->mLeft)
                replacement->mLeft->mParent = replacement;
        }
        if (node->mRight != replacement)
        {
            replacement->mRight = node->mRight;
            if (replacement->mRight)
                replacement->mRight->mParent = replacement;
        }
        replacement->mParent = parent;
    }
    ReplaceChild(parent, node, replacement);
    if (!parent)
        mRoot = replacement;
    delete node;

    RebalanceUpFrom(start);
    if (mCount == 0)
        mRoot = nullptr;
}

template <typename K, typename V>
void NTreeMap<K, V>::Clear()
{
    if (mRoot)
        mRoot->FreeSubtree();
    mRoot = nullptr;
    mCount = 0;
}

template <typename K, typename V>
void NTreeMap<K, V>::InsertAll(NTreeMap& target) const
{
    if (&target == this)
        return;
    for (const Node* node = GetFirst(); node; node = node->Successor())
        target.Set(node->mKey, node->mValue);
}

template <typename K, typename V>
void NTreeMap<K, V>::Assign(const NTreeMap& source)
{
    if (&source == this)
        return;
    Clear();
    source.InsertAll(*this);
}

template <typename K, typename V>
void NTreeMap<K, V>::RebalanceUpFrom(Node* node)
{
    while (node)
    {
        Node* top = node->Rebalance();
        mRoot = top;
        node = top->mParent;
    }
}

template <typename K, typename V>
void NTreeMap<K, V>::ReplaceChild(Node* parent, Node* oldChild, Node* newChild)
{
    if (!parent)
        return;
    if (parent->mLeft == oldChild)
        parent->mLeft = newChild;
    else
        parent->mRight = newChild;
}
