#pragma once
// Definition nodes built in code, and definition files written from them the
// engine's way (header, then the root node in binary) into a test folder.

#include "data/NDefNode.h"
#include "tests/support/TempFolder.h"

#include <cstdint>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

// A node with attributes and children.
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

// Writes a definition file whose root holds the blocks.
inline void WriteDefinitionFile(const TempFolder& folder, const std::string& fileName,
                                std::initializer_list<NDefNode> blocks)
{
    NDefNode root = Node("Root");
    for (const NDefNode& block : blocks)
        root.AddChild(block);
    std::vector<uint8_t> bytes(NDefNode::kFileHeaderBytes, 0);
    root.WriteBinary(bytes);
    folder.WriteFile(fileName, std::string(bytes.begin(), bytes.end()));
}
