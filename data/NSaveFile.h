#pragma once
// The layout of save files ("packages.nsd"). Numbers are little-endian;
// a string is a u32 byte count and the bytes, no terminator. A field marked
// "from 1.n" is present when the file's (major, minor) is at least (1, n);
// files of every version from 1.0 on are read, version 1.7 is written.
//
//   header  := ".nsd" (not checked), u16 major, u16 minor,
//              u32 time stamp (from 1.5; seconds since 1970, low 32 bits),
//              u32 engine change list, u32 project change list (from 1.3),
//              u32 package count (from 1.6; before, one package)
//   package := string name (from 1.6; before, the default package),
//              u32 next automatic GUID (from 1.2), u32 record count, records
//   record  := u32 GUID, u32 bytes of the record after this field (from 1.7),
//              then from 1.4: u32 has-node flag, the node in NDefNode's binary
//              form when the flag is set, u32 text count, texts
// Records of 1.1 to 1.3 are bare GUIDs standing for empty states; records of
// 1.0 are bare GUIDs that are not taken over.
//
// The reader is a cursor over bytes: every count and size is checked against
// the bytes left before it is used, and a failed read leaves an error text.

#include "core/NHashedString.h"
#include "data/NEntitySaveState.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

struct NSaveFileHeader
{
    static constexpr uint16_t kMajorVersion = 1;
    static constexpr uint16_t kMinorVersion = 7;
    // Longest package name kept; the rest of a longer one is skipped.
    static constexpr uint32_t kMaxNameBytes = 1023;

    // Whether fields marked "from 1.minor" are present.
    bool AtLeast(uint16_t minor) const { return mMajor > 1 || (mMajor == 1 && mMinor >= minor); }

    char mMagic[4] = {'.', 'n', 's', 'd'};
    uint16_t mMajor = kMajorVersion;
    uint16_t mMinor = kMinorVersion;
    uint32_t mTimeStamp = 0;        // 0 before 1.5
    int32_t mEngineChangeList = 0;  // 0 before 1.3
    int32_t mProjectChangeList = 0; // 0 before 1.3
    uint32_t mPackageCount = 1;     // 1 before 1.6
};

struct NSaveEntityRecord
{
    uint32_t mGuid = 0;
    uint32_t mRecordSize = 0; // from 1.7; a negative value as int32 means unknown
    NEntitySaveState mState;  // empty before 1.4
};

class NSaveFileReader
{
public:
    explicit NSaveFileReader(std::span<const uint8_t> bytes) : mBytes(bytes) {}

    // The header; the other reads follow the version it gives.
    bool ReadHeader(NSaveFileHeader& out);
    bool ReadPackageStart(NHashedString& outId, uint32_t& outNextAutoGuid, uint32_t& outRecordCount);
    // The GUID and, from 1.7, the record size.
    bool ReadRecordStart(NSaveEntityRecord& record);
    // The state fields (from 1.4) into record.mState, which starts empty.
    bool ReadRecordState(NSaveEntityRecord& record);
    // Steps over the record's fields by its size.
    bool SkipRecord(const NSaveEntityRecord& record);

    const NSaveFileHeader& GetHeader() const { return mHeader; }
    size_t GetOffset() const { return mOffset; }
    // Why the last read failed; null when none did.
    const char* GetError() const { return mError; }

private:
    size_t BytesLeft() const { return mBytes.size() - mOffset; }
    bool Fail(const char* why);
    bool ReadU16(uint16_t& value);
    bool ReadU32(uint32_t& value);
    bool ReadString(const char*& outBytes, uint32_t& outCount, const char* what);

    std::span<const uint8_t> mBytes;
    size_t mOffset = 0;
    const char* mError = nullptr;
    NSaveFileHeader mHeader;
};

// Writers of the current version, appending to out.
void AppendSaveFileHeader(std::vector<uint8_t>& out, const NSaveFileHeader& header);
void AppendSavePackageStart(std::vector<uint8_t>& out, NHashedString id, uint32_t nextAutoGuid, uint32_t recordCount);
// False, with *outProblem naming the node and key, when the state's node holds
// what the reader would refuse (NDefNode::WriteBinary).
bool AppendSaveEntityRecord(std::vector<uint8_t>& out, uint32_t guid, const NEntitySaveState& state,
                            std::string* outProblem = nullptr);
