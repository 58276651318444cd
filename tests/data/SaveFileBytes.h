#pragma once
// Hand-made save files of any version, laid out field by field as the save
// file format gives them, for the save store's tests.

#include "data/NDefNode.h"
#include "tests/data/ByteWriter.h"

#include <cstdint>
#include <string>
#include <vector>

struct SaveFileBytes : ByteWriter<SaveFileBytes>
{
    // The fields a file of version 1.minor carries.
    SaveFileBytes& Header(uint16_t minor, uint32_t time, uint32_t engine, uint32_t project, uint32_t packageCount)
    {
        data.insert(data.end(), {'.', 'n', 's', 'd'});
        U16(1).U16(minor);
        if (minor >= 5)
            U32(time);
        if (minor >= 3)
            U32(engine).U32(project);
        if (minor >= 6)
            U32(packageCount);
        return *this;
    }
    SaveFileBytes& Package(uint16_t minor, const std::string& name, uint32_t nextAutoGuid, uint32_t recordCount)
    {
        if (minor >= 6)
            Str(name);
        if (minor >= 2)
            U32(nextAutoGuid);
        return U32(recordCount);
    }
    // A record; before 1.4 the GUID alone. An empty node is written with the
    // has-node flag clear.
    SaveFileBytes& Record(uint16_t minor, uint32_t guid, const NDefNode& node, const std::vector<std::string>& texts)
    {
        U32(guid);
        if (minor < 4)
            return *this;
        SaveFileBytes rest;
        const bool hasNode = node.GetAttributes().GetCount() != 0 || node.GetChildCount() != 0;
        rest.U32(hasNode ? 1 : 0);
        if (hasNode)
            node.WriteBinary(rest.data);
        rest.U32(static_cast<uint32_t>(texts.size()));
        for (const std::string& text : texts)
            rest.Str(text);
        if (minor >= 7)
            U32(static_cast<uint32_t>(rest.data.size()));
        return Raw(rest.data);
    }
};

// A "KVPs" state node with one component child holding one attribute.
inline NDefNode StateNode(const char* component, const char* key, const char* value)
{
    NDefNode node;
    node.SetName(NHashedString::FromText("KVPs"));
    NDefNode& child = node.FindOrAddChild(NHashedString::FromText(component));
    child.SetAttribute(NHashedString::FromText(key), value);
    return node;
}
