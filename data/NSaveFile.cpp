/*
 * Reads save files field by field from a byte span and writes them in the current layout. The
 * reader is driven in file order: ReadHeader, then ReadPackageStart for a package, then for a
 * record ReadRecordStart followed by either ReadRecordState or SkipRecord. The version kept from
 * the header decides which fields the later calls expect, and mOffset carries the position from
 * one call to the next. The writers append the same fields in the same order to a byte vector.
 */
#include "data/NSaveFile.h"

#include "core/NString.h"
#include "data/LittleEndian.h"
#include "data/NSaveMgr.h"

#include <cstring>
#include <limits>
#include <string>

// Only the pointer is kept, so the text must outlive the reader. A later read that succeeds does
// not clear it; the returned bool, not the text, tells whether a read failed.
bool NSaveFileReader::Fail(const char* why)
{
    mError = why;
    return false;
}

bool NSaveFileReader::ReadU16(uint16_t& value)
{
    if (BytesLeft() < 2)
        return Fail("the file ends inside a number");
    value = LoadLE16(mBytes.data() + mOffset);
    mOffset += 2;
    return true;
}

bool NSaveFileReader::ReadU32(uint32_t& value)
{
    if (BytesLeft() < 4)
        return Fail("the file ends inside a number");
    value = LoadLE32(mBytes.data() + mOffset);
    mOffset += 4;
    return true;
}

// The result points into the reader's span, without a copy or a terminator, so it must be used
// with its count and while those bytes exist.
bool NSaveFileReader::ReadString(const char*& outBytes, uint32_t& outCount, const char* what)
{
    if (!ReadU32(outCount))
        return false;
    if (outCount > BytesLeft())
    {
        // Steps back over the count, so GetOffset shows where the string starts.
        mOffset -= 4;
        return Fail(what);
    }
    outBytes = reinterpret_cast<const char*>(mBytes.data() + mOffset);
    mOffset += outCount;
    return true;
}

bool NSaveFileReader::ReadHeader(NSaveFileHeader& out)
{
    // Filled as a local, so a failed read leaves both out and mHeader as they were, although the
    // cursor has moved.
    NSaveFileHeader header;
    if (BytesLeft() < sizeof(header.mMagic))
        return Fail("the file ends inside its header");
    memcpy(header.mMagic, mBytes.data() + mOffset, sizeof(header.mMagic));
    mOffset += sizeof(header.mMagic);
    if (!ReadU16(header.mMajor) || !ReadU16(header.mMinor))
        return false;
    // The time stamp came in with a later version than the change lists but stands before them, so
    // the tests follow the file order, not the version order.
    if (header.AtLeast(5) && !ReadU32(header.mTimeStamp))
        return false;
    if (header.AtLeast(3))
    {
        uint32_t engine = 0;
        uint32_t project = 0;
        if (!ReadU32(engine) || !ReadU32(project))
            return false;
        header.mEngineChangeList = static_cast<int32_t>(engine);
        header.mProjectChangeList = static_cast<int32_t>(project);
    }
    if (header.AtLeast(6) && !ReadU32(header.mPackageCount))
        return false;

    // A package takes at least its counts (and its name's length from 1.6).
    const uint64_t minPackageBytes = 4 + (header.AtLeast(2) ? 4 : 0) + (header.AtLeast(6) ? 4 : 0);
    // From 1.6 a package needs at least 4 + 4 + 4 = 12 bytes, so a count of 100 with 500 bytes
    // left is refused. The product is 64 bits wide, so a huge count cannot wrap to a small one.
    if (header.mPackageCount * minPackageBytes > BytesLeft())
        return Fail("the package count exceeds the bytes left");
    mHeader = header;
    out = header;
    return true;
}

bool NSaveFileReader::ReadPackageStart(NHashedString& outId, uint32_t& outNextAutoGuid, uint32_t& outRecordCount)
{
    NHashedString id = gNullNameId;
    if (mHeader.AtLeast(6))
    {
        const char* text = nullptr;
        uint32_t count = 0;
        if (!ReadString(text, count, "the file ends inside a package name"))
            return false;
        // Names end at a zero byte, as the name registry reads them.
        const std::string name(text, count < NSaveFileHeader::kMaxNameBytes ? count : NSaveFileHeader::kMaxNameBytes);
        // ReadString has already stepped over the full name, so cutting the kept part does not
        // shift the fields that follow.
        id = NHashedString::FromText(name.c_str());
    }
    uint32_t nextAutoGuid = NPackageState::kFirstAutoGuid;
    if (mHeader.AtLeast(2) && !ReadU32(nextAutoGuid))
        return false;
    uint32_t recordCount = 0;
    if (!ReadU32(recordCount))
        return false;
    // A 1.7 record takes at least 4 + 4 + 8 = 16 bytes: GUID, size, node flag and text count. A
    // 1.1 record is its 4-byte GUID alone.
    const uint64_t minRecordBytes = 4 + (mHeader.AtLeast(7) ? 4 : 0) + (mHeader.AtLeast(4) ? 8 : 0);
    if (recordCount * minRecordBytes > BytesLeft())
        return Fail("the record count exceeds the bytes left");
    outId = id;
    outNextAutoGuid = nextAutoGuid;
    outRecordCount = recordCount;
    return true;
}

bool NSaveFileReader::ReadRecordStart(NSaveEntityRecord& record)
{
    if (!ReadU32(record.mGuid))
        return false;
    record.mRecordSize = 0;
    return !mHeader.AtLeast(7) || ReadU32(record.mRecordSize);
}

bool NSaveFileReader::ReadRecordState(NSaveEntityRecord& record)
{
    // Texts are appended further down, so a record used again must first lose those of its last
    // read.
    record.mState = NEntitySaveState();
    if (!mHeader.AtLeast(4))
        return true;

    uint32_t hasNode = 0;
    if (!ReadU32(hasNode))
        return false;
    if (hasNode != 0)
    {
        const char* nodeError = nullptr;
        // The node is read at the cursor itself: mOffset must end up just behind it, because the
        // text count is read from there.
        if (!record.mState.mNode.ReadBinary(mBytes, mOffset, &nodeError))
            return Fail(nodeError);
    }

    uint32_t textCount = 0;
    if (!ReadU32(textCount))
        return false;
    // Each text takes at least the 4 bytes of its own count, which bounds the loop by the bytes
    // left.
    if (uint64_t{textCount} * 4 > BytesLeft())
        return Fail("the text count exceeds the bytes left");
    for (uint32_t i = 0; i < textCount; ++i)
    {
        const char* text = nullptr;
        uint32_t count = 0;
        if (!ReadString(text, count, "the file ends inside a text"))
            return false;
        // NString takes an int length; a larger count would not fit the cast below.
        if (count > static_cast<uint32_t>(std::numeric_limits<int>::max()))
            return Fail("a text is too long");
        // The length bounds the walk over rich-text records; one that does
        // not fit ends the text.
        record.mState.mTexts.Add(NString(text, static_cast<int>(count)));
    }
    return true;
}

// Must come straight after ReadRecordStart: the size counts from the byte behind the size field,
// so after ReadRecordState it would step too far. Before 1.7 the size is 0 and the cursor stays.
bool NSaveFileReader::SkipRecord(const NSaveEntityRecord& record)
{
    if (record.mRecordSize > BytesLeft())
        return Fail("a record size exceeds the bytes left");
    mOffset += record.mRecordSize;
    return true;
}

// Writes all fields whatever version the header names, so that version must be one that has them,
// as the defaults of NSaveFileHeader do.
void AppendSaveFileHeader(std::vector<uint8_t>& out, const NSaveFileHeader& header)
{
    out.insert(out.end(), header.mMagic, header.mMagic + sizeof(header.mMagic));
    AppendLE16(out, header.mMajor);
    AppendLE16(out, header.mMinor);
    AppendLE32(out, header.mTimeStamp);
    AppendLE32(out, static_cast<uint32_t>(header.mEngineChangeList));
    AppendLE32(out, static_cast<uint32_t>(header.mProjectChangeList));
    AppendLE32(out, header.mPackageCount);
}

void AppendSavePackageStart(std::vector<uint8_t>& out, NHashedString id, uint32_t nextAutoGuid, uint32_t recordCount)
{
    const char* name = id.GetText();
    if (name == nullptr)
        name = "";
    AppendCountedString(out, name, static_cast<uint32_t>(strlen(name)));
    AppendLE32(out, nextAutoGuid);
    AppendLE32(out, recordCount);
}

bool AppendSaveEntityRecord(std::vector<uint8_t>& out, uint32_t guid, const NEntitySaveState& state,
                            std::string* outProblem)
{
    AppendLE32(out, guid);
    // Kept as an index, not a pointer, because appending may move the vector's storage.
    const size_t sizeAt = out.size();
    AppendLE32(out, 0); // the record size, known once the rest is written
    const bool hasNode = state.HasNodeContent();
    AppendLE32(out, hasNode ? 1 : 0);
    // On failure out is not cut back: it still holds the GUID, the zero size and whatever was
    // written after them.
    if (hasNode && !state.mNode.WriteBinary(out, outProblem))
        return false;
    AppendLE32(out, state.mTexts.GetCount());
    for (const NString& text : state.mTexts)
        AppendCountedString(out, text.GetText(), static_cast<uint32_t>(text.GetByteLength()));
    // The size leaves out the GUID and itself. With no node and no texts, only the flag and the
    // text count follow, and 8 is stored.
    StoreLE32(out.data() + sizeAt, static_cast<uint32_t>(out.size() - sizeAt - 4));
    return true;
}
