#pragma once
// Definition nodes: the trees that definition files (".ndd") describe
// entities, components, render paths and device translations with, and that
// carry saved entity and component state. A node has a hashed name, text
// attributes keyed by name ids (one value per id, walked in id order) and
// child nodes in file order (names may repeat). Nodes are values: copies are
// deep, and a node owns its attributes and children.
//
// Binary encoding (little-endian), also used inside save files:
//   node   := string name, u32 attributeCount, u32 childCount,
//             attributeCount x (string key, string value), childCount x node
//   string := u32 byteCount, then the bytes, no terminator
// A definition file is an 8-byte header, which readers skip, and the root node.
// Names match ignoring ASCII case; values keep their bytes up to a first NUL.
//
// Lookups that find nothing return the shared null node (IsNull() true) or the
// shared empty value; both live until program exit.
//
// Threads: main thread only.

#include "core/NArray.h"
#include "core/NHashedString.h"
#include "core/NString.h"
#include "core/NTreeMap.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <span>
#include <string>
#include <vector>

class NDefNode
{
public:
    using AttributeMap = NTreeMap<NHashedString, NString>;

    // Bytes in the header of a definition file, before the root node.
    static constexpr size_t kFileHeaderBytes = 8;
    // Longest name or value the reader accepts; longer ones mark damaged data.
    static constexpr uint32_t kMaxStringBytes = 1023;
    // Deepest nesting the reader follows below a root node.
    static constexpr uint32_t kMaxDepth = 256;

    // What a read changed in the texts it kept: strings cut at a NUL byte and
    // strings that lost 0x7F bytes, with the offset of the first NUL cut at.
    struct ReadNotes
    {
        uint32_t cutAtNul = 0;
        uint32_t lostMarkers = 0;
        size_t firstCutOffset = 0;
    };

    // Copies are deep (the map and the array copy their contents); moves take
    // the subtree over without copying it.
    NDefNode() = default;

    // Removes every attribute and child; the null flag and the name stay.
    void Clear();

    // The shared node that lookups return when they find nothing; its null
    // flag is set anew at every call.
    static NDefNode& GetNull();

    // The first child at or after start whose name is name, else the null node.
    NDefNode& FindChild(uint32_t start, NHashedString name);
    const NDefNode& FindChild(uint32_t start, NHashedString name) const;
    // The first child with the name, appending an empty one when there is none.
    NDefNode& FindOrAddChild(NHashedString name);
    // Appends a deep copy.
    void AddChild(const NDefNode& child);
    // Removes every child with the name, keeping the others' order; returns how
    // many went.
    uint32_t RemoveChildren(NHashedString name);

    // The stored text, or the shared empty value; never inserts.
    const NString& GetAttribute(NHashedString name) const;
    bool HasAttribute(NHashedString name) const;
    // Stores a copy of text (null stores the empty text), replacing any value.
    void SetAttribute(NHashedString name, const char* text);
    // SetAttribute with "true".
    void SetTrue(NHashedString name);

    // Reads one node with its subtree from bytes at offset, which moves past
    // what was read. Names and values longer than kMaxStringBytes, counts that
    // the bytes left cannot hold, data that ends early and nesting deeper than
    // kMaxDepth stop the read: false, with offset where it stopped, what was
    // read kept and *outError (when given) saying why. A NUL ends a text;
    // 0x7F bytes, which would start rich-text records, are dropped; notes
    // (when given) counts both.
    bool ReadBinary(std::span<const uint8_t> bytes, size_t& offset, const char** outError = nullptr,
                    ReadNotes* notes = nullptr);
    // Clears the node and reads a whole definition file held in bytes: the
    // header, then the root node. Bytes shorter than the header, or a damaged
    // node, give false with what was read kept, offset where reading stopped
    // and *outError (when given) saying why; bytes after the root are left.
    bool ReadFileBytes(std::span<const uint8_t> bytes, size_t& offset, const char** outError = nullptr,
                       ReadNotes* notes = nullptr);
    // Appends the encoding of the node and its subtree: each name as the text
    // registered first for its id, attributes in ascending id order. False,
    // with *outProblem (when given) naming the node and key, when the subtree
    // holds what ReadBinary refuses (a name or value over kMaxStringBytes,
    // nesting deeper than kMaxDepth); out then holds no usable encoding.
    bool WriteBinary(std::vector<uint8_t>& out, std::string* outProblem = nullptr) const;
    // The same written at the file's position; false when the write fails.
    bool WriteBinary(FILE* file) const;

    // Clears the node and, when a stream source holds the file, reads its
    // header and root node into it. A missing file leaves it cleared silently;
    // a damaged one is logged and keeps what was read. True when the whole
    // tree was read.
    bool LoadFile(const char* fileName);

    bool IsNull() const { return mIsNull; }
    NHashedString GetName() const { return mName; }
    void SetName(NHashedString name) { mName = name; }
    const AttributeMap& GetAttributes() const { return mAttributes; }
    AttributeMap& GetAttributes() { return mAttributes; }
    uint32_t GetChildCount() const { return mChildren.GetCount(); }
    NDefNode& GetChild(uint32_t index) { return mChildren[index]; }
    const NDefNode& GetChild(uint32_t index) const { return mChildren[index]; }
    NArray<NDefNode>& GetChildren() { return mChildren; }
    const NArray<NDefNode>& GetChildren() const { return mChildren; }

private:
    struct Reader;
    bool Read(Reader& reader, uint32_t depth);
    bool Write(std::vector<uint8_t>& out, uint32_t depth, std::string* outProblem) const;

    bool mIsNull = false;           // only the shared null node
    NHashedString mName;            // "NULL" until named
    AttributeMap mAttributes;       // by name id
    NArray<NDefNode> mChildren;     // file order
};
