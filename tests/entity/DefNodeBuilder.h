#pragma once
// Definition nodes built in code for tests: a node with attributes and
// children, as a definition file would hold it.

#include "data/NDefNode.h"

#include <initializer_list>
#include <utility>

inline NDefNode Node(const char* name, std::initializer_list<std::pair<const char*, const char*>> attributes = {},
                     std::initializer_list<NDefNode> children = {})
{
    NDefNode node;
    node.SetName(NHashedString::FromText(name));
    for (const auto& [key, value] : attributes)
        node.SetAttribute(NHashedString::FromText(key), value);
    for (const NDefNode& child : children)
        node.AddChild(child);
    return node;
}
