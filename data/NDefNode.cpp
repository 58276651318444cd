/*
 * Edits definition trees in memory and converts them to and from a counted binary form. Loading
 * runs from LoadFile through ReadFileBytes and ReadBinary into the recursive Read; one Reader
 * serves the whole tree, so its offset and error belong to the read as a whole and not to a single
 * node. Write walks the tree in the same order and refuses the lengths and depths that Read
 * refuses. A failed read leaves a partial tree behind, so the returned bool is what tells a
 * complete one.
 */
#include "data/NDefNode.h"

#include "core/TextFormat.h"
#include "core/NLog.h"
#include "data/LittleEndian.h"
#include "data/NStreamMgr.h"

#include <cstring>
#include <memory>
#include <utility>

namespace
{
// Smallest encodings: an attribute is two empty strings, a child a node with
// an empty name and no counts.
constexpr uint64_t kMinAttributeBytes = 8;
// Three 4-byte fields: the byte count of the name, the attribute count and the child count.
constexpr uint64_t kMinChildBytes = 12;

// Gives strlen and the appends a real string for an id without text; such a name is written as an
// empty one.
const char* NameText(NHashedString name)
{
    const char* text = name.GetText();
    return text != nullptr ? text : "";
}

// Why a string of size bytes cannot be written so that it reads back.
std::string TooLong(const std::string& what, size_t size)
{
    return what + " is " + std::to_string(size) + " bytes long; at most " + std::to_string(NDefNode::kMaxStringBytes) +
           " are read back";
}
} // namespace

// Bounds-checked cursor over the bytes being read.
struct NDefNode::Reader
{
    std::span<const uint8_t> bytes;
    size_t offset;
    ReadNotes* notes = nullptr;
    const char* error = nullptr;

    // Relies on offset never passing the end, or the unsigned subtraction would wrap to a huge
    // number. ReadBinary tests the starting offset, and the read methods advance only over bytes
    // they have checked.
    size_t BytesLeft() const { return bytes.size() - offset; }

    bool Fail(const char* why)
    {
        error = why;
        return false;
    }

    bool ReadU32(uint32_t& value)
    {
        if (BytesLeft() < 4)
            return Fail("the data ends inside a count");
        value = LoadLE32(bytes.data() + offset);
        offset += 4;
        return true;
    }

    bool ReadString(NString& out)
    {
        uint32_t byteCount = 0;
        if (!ReadU32(byteCount))
            return false;
        if (byteCount > kMaxStringBytes)
        {
            // Steps back over the count, so that the reported offset is where the string begins. A
            // string at offset 20 that claims 2000 bytes leaves offset at 20, not 24.
            offset -= 4;
            return Fail("a string is longer than 1023 bytes");
        }
        if (byteCount > BytesLeft())
        {
            offset -= 4;
            return Fail("the data ends inside a string");
        }
        const uint8_t* text = bytes.data() + offset;
        if (notes != nullptr)
        {
            const void* nul = memchr(text, 0, byteCount);
            // The old value of cutAtNul is compared, so only the first cut string sets
            // firstCutOffset. That offset counts from the start of bytes: a text at 30 with its
            // NUL at index 5 gives 35.
            if (nul != nullptr && notes->cutAtNul++ == 0)
                notes->firstCutOffset = offset + static_cast<size_t>(static_cast<const uint8_t*>(nul) - text);
            // Looks through all byteCount bytes, also those behind a NUL, and counts a string once
            // however many 0x7F bytes it has.
            if (memchr(text, 0x7F, byteCount) != nullptr)
                ++notes->lostMarkers;
        }
        out = NString::FromOutsideText(reinterpret_cast<const char*>(text), static_cast<int>(byteCount));
        offset += byteCount;
        return true;
    }
};

void NDefNode::Clear()
{
    mAttributes.Clear();
    mChildren.Clear();
}

NDefNode& NDefNode::GetNull()
{
    static NDefNode null;
    null.mIsNull = true;
    return null;
}

const NDefNode& NDefNode::FindChild(uint32_t start, NHashedString name) const
{
    for (uint32_t i = start; i < mChildren.GetCount(); ++i)
    {
        if (mChildren[i].mName == name)
            return mChildren[i];
    }
    return GetNull();
}

NDefNode& NDefNode::FindChild(uint32_t start, NHashedString name)
{
    // Test IsNull before changing the result: after a miss it is the one node that all failed
    // lookups share.
    return const_cast<NDefNode&>(std::as_const(*this).FindChild(start, name));
}

NDefNode& NDefNode::FindOrAddChild(NHashedString name)
{
    for (NDefNode& child : mChildren)
    {
        if (child.mName == name)
            return child;
    }
    NDefNode fresh;
    fresh.mName = name;
    // Add yields the index of the new element, so the reference returned is to the stored child
    // and not to the local one.
    return mChildren[mChildren.Add(fresh)];
}

void NDefNode::AddChild(const NDefNode& child)
{
    mChildren.Add(child);
}

uint32_t NDefNode::RemoveChildren(NHashedString name)
{
    uint32_t removed = 0;
    uint32_t i = 0;
    while (i < mChildren.GetCount())
    {
        if (mChildren[i].mName == name)
        {
            // i stays where it is, because the next child has moved into this place; stepping on
            // would miss the second of two neighbours. Removing A from A, A, B removes at index 0
            // twice, then steps past B and returns 2.
            mChildren.RemoveAt(i);
            ++removed;
        }
        else
        {
            ++i;
        }
    }
    return removed;
}

const NString& NDefNode::GetAttribute(NHashedString name) const
{
    return mAttributes.Find(name);
}

bool NDefNode::HasAttribute(NHashedString name) const
{
    return mAttributes.Contains(name);
}

void NDefNode::SetAttribute(NHashedString name, const char* text)
{
    // Made in the map: a string made first would be copied into it.
    mAttributes.FindOrInsert(name) = text;
}

void NDefNode::SetTrue(NHashedString name)
{
    SetAttribute(name, "true");
}

bool NDefNode::ReadBinary(std::span<const uint8_t> bytes, size_t& offset, const char** outError, ReadNotes* notes)
{
    Reader reader{bytes, offset, notes};
    const bool ok = offset <= bytes.size() ? Read(reader, 0) : reader.Fail("the offset lies past the data");
    // Handed back after a failure too, so the caller learns where reading stopped.
    offset = reader.offset;
    // Becomes null after a successful read, since only Fail sets error.
    if (outError != nullptr)
        *outError = reader.error;
    return ok;
}

bool NDefNode::Read(Reader& reader, uint32_t depth)
{
    // The root has depth 0, so a node 256 levels below it is still read and one at 257 is refused.
    // This also bounds the recursion, whose depth the data would otherwise decide.
    if (depth > kMaxDepth)
        return reader.Fail("nodes are nested more than 256 deep");

    NString text;
    if (!reader.ReadString(text))
        return false;
    mName = NHashedString::FromText(text.GetText());

    uint32_t attributeCount = 0;
    uint32_t childCount = 0;
    if (!reader.ReadU32(attributeCount) || !reader.ReadU32(childCount))
        return false;
    // The two constants are 64-bit, so the products cannot wrap even for the largest u32 counts.
    // Ten attributes and three children need at least 10 * 8 + 3 * 12 = 116 bytes.
    if (attributeCount * kMinAttributeBytes + childCount * kMinChildBytes > reader.BytesLeft())
        return reader.Fail("the attribute and child counts exceed the bytes left");

    // Attributes the node already has stay unless a key read here replaces them, whereas its
    // children are dropped below; ReadFileBytes clears both beforehand.
    for (uint32_t i = 0; i < attributeCount; ++i)
    {
        NString value;
        if (!reader.ReadString(text) || !reader.ReadString(value))
            return false;
        // A later pair of the same name replaces the earlier value.
        mAttributes.Set(NHashedString::FromText(text.GetText()), value);
    }

    // Counts are bounded by the bytes left, so this allocation is too.
    mChildren.Clear();
    mChildren.SetCount(childCount);
    for (uint32_t i = 0; i < childCount; ++i)
    {
        const size_t childStart = reader.offset;
        NDefNode child;
        const bool ok = child.Read(reader, depth + 1);
        // Moved in before ok is tested, so that a half-read child keeps its part of the tree. If
        // the child at index 2 of 5 fails, the array shrinks to 3 when the offset has moved past
        // childStart and to 2 when it has not; the empty places behind it go either way.
        mChildren[i] = std::move(child);
        if (!ok)
        {
            // A child is kept when at least its name was read.
            mChildren.SetCount(reader.offset > childStart ? i + 1 : i);
            return false;
        }
    }
    return true;
}

bool NDefNode::WriteBinary(std::vector<uint8_t>& out, std::string* outProblem) const
{
    return Write(out, 0, outProblem);
}

bool NDefNode::Write(std::vector<uint8_t>& out, uint32_t depth, std::string* outProblem) const
{
    const char* name = NameText(mName);
    const auto fail = [outProblem](std::string problem) {
        if (outProblem != nullptr)
            *outProblem = std::move(problem);
        return false;
    };
    // A lambda, so that the text is put together only when something is refused.
    const auto node = [name] { return std::string("node \"") + name + "\""; };
    if (depth > kMaxDepth)
        return fail(node() + " is nested more than " + std::to_string(kMaxDepth) + " deep");
    const size_t nameSize = strlen(name);
    if (nameSize > kMaxStringBytes)
        return fail(TooLong("the name of " + node(), nameSize));
    // Bytes are appended as the walk goes, before the attributes and children are checked, so a
    // refusal further down leaves the earlier part in out.
    AppendCountedString(out, name, static_cast<uint32_t>(nameSize));
    AppendLE32(out, mAttributes.GetCount());
    AppendLE32(out, mChildren.GetCount());
    for (const AttributeMap::Node* attribute = mAttributes.GetFirst(); attribute != nullptr;
         attribute = attribute->Successor())
    {
        const char* key = NameText(attribute->GetKey());
        const size_t keySize = strlen(key);
        const NString& value = attribute->GetValue();
        // The stored length is used for values, while names and keys are measured up to their
        // terminator.
        const size_t valueSize = static_cast<size_t>(value.GetByteLength());
        if (keySize > kMaxStringBytes)
            return fail(TooLong("a key of " + node(), keySize));
        if (valueSize > kMaxStringBytes)
            return fail(TooLong("the value of \"" + std::string(key) + "\" in " + node(), valueSize));
        AppendCountedString(out, key, static_cast<uint32_t>(keySize));
        AppendCountedString(out, value.GetText(), static_cast<uint32_t>(valueSize));
    }
    for (const NDefNode& child : mChildren)
    {
        if (!child.Write(out, depth + 1, outProblem))
            return false;
    }
    return true;
}

bool NDefNode::WriteBinary(FILE* file) const
{
    if (file == nullptr)
        return false;
    std::vector<uint8_t> bytes;
    // The tree is encoded in memory first, so one that Write refuses puts nothing into the file.
    return WriteBinary(bytes) && fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
}

bool NDefNode::ReadFileBytes(std::span<const uint8_t> bytes, size_t& offset, const char** outError, ReadNotes* notes)
{
    Clear();
    // The offset is output only here; the value passed in is overwritten.
    offset = 0;
    if (bytes.size() < kFileHeaderBytes)
    {
        if (outError != nullptr)
            *outError = "the data is shorter than the 8-byte header";
        return false;
    }
    offset = kFileHeaderBytes;
    return ReadBinary(bytes, offset, outError, notes);
}

bool NDefNode::LoadFile(const char* fileName)
{
    // Needed although ReadFileBytes clears as well: a missing file returns before that call.
    Clear();
    int32_t size = -1;
    std::unique_ptr<char[]> buffer;
    if (!NStreamMgr::GetInstance()->ReadFileIfPresent(fileName, false, size, buffer))
        return false;

    const std::span<const uint8_t> bytes(reinterpret_cast<const uint8_t*>(buffer.get()), static_cast<size_t>(size));
    size_t offset = 0;
    const char* error = nullptr;
    if (!ReadFileBytes(bytes, offset, &error))
    {
        // error is not null here, as each way for ReadFileBytes to fail sets it.
        ReportFileProblem(FormatTempString("Definition file %s is damaged at offset %zu: %s; kept what was read",
                                           fileName, offset, error));
        return false;
    }
    return true;
}
