/*
 * Pins down the byte layout of save files from both sides: the Append functions write header,
 * package start and entity record, and NSaveFileReader reads them back in that same order. Files
 * for older versions and damaged files are assembled with SaveFileBytes. A reader keeps an offset
 * and, after a failed step, an error text; the tests check both, since they tell how far a read
 * got.
 */
#include "data/NSaveFile.h"

#include "tests/data/SaveFileBytes.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace
{
NHashedString Name(const char* text)
{
    return NHashedString::FromText(text);
}

TEST(NSaveFile, WritesHeaderPackageAndRecordInTheCurrentLayout)
{
    NSaveFileHeader header;
    header.mTimeStamp = 0x11223344;
    header.mEngineChangeList = 7;
    // A negative change list checks the signed field: -1 is stored as four FF bytes.
    header.mProjectChangeList = -1;
    header.mPackageCount = 1;
    NEntitySaveState state;
    state.mTexts.Add(NString("hi"));

    std::vector<uint8_t> out;
    AppendSaveFileHeader(out, header);
    // The default package has no name of its own in the file; its null id is written as the text
    // "NULL".
    AppendSavePackageStart(out, gNullNameId, 0xC0000000u, 1);
    AppendSaveEntityRecord(out, 0x2A, state);

    // Numbers are stored lowest byte first. The record's 14 bytes are 4 for the absent node, 4 for
    // the text count, 4 for the text's length and 2 for "hi", which has no terminator.
    const std::vector<uint8_t> expected = {
        '.',  'n',  's',  'd',  0x01, 0x00, 0x07, 0x00, // magic, version 1.7
        0x44, 0x33, 0x22, 0x11,                         // time stamp
        0x07, 0x00, 0x00, 0x00, 0xFF, 0xFF, 0xFF, 0xFF, // engine and project change lists
        0x01, 0x00, 0x00, 0x00,                         // package count
        0x04, 0x00, 0x00, 0x00, 'N',  'U',  'L',  'L',  // the default package's name
        0x00, 0x00, 0x00, 0xC0, 0x01, 0x00, 0x00, 0x00, // next automatic GUID, record count
        0x2A, 0x00, 0x00, 0x00, 0x0E, 0x00, 0x00, 0x00, // GUID, 14 bytes follow
        0x00, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, // no node, one text
        0x02, 0x00, 0x00, 0x00, 'h',  'i',
    };
    EXPECT_EQ(out, expected);
}

TEST(NSaveFile, RecordSizeCountsTheBytesAfterItsField)
{
    NEntitySaveState state;
    state.mNode = StateNode("Health", "Health", "5");
    std::vector<uint8_t> out;
    AppendSaveEntityRecord(out, 1, state);

    uint32_t size = 0;
    // The size field follows the 4-byte GUID. GUID and size field together make the 8 bytes that
    // it leaves out.
    memcpy(&size, out.data() + 4, 4);
    EXPECT_EQ(size, out.size() - 8);
}

TEST(NSaveFile, HeaderFieldsFollowTheVersion)
{
    struct Case
    {
        uint16_t minor;
        uint32_t time, engine, project, packages;
    };
    // Fields absent from a version read as time 0, change lists 0, one package.
    const Case cases[] = {
        {0, 0, 0, 0, 1}, {2, 0, 0, 0, 1}, {3, 0, 11, 22, 1}, {4, 0, 11, 22, 1},
        {5, 99, 11, 22, 1}, {6, 99, 11, 22, 2}, {7, 99, 11, 22, 2},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.minor);
        SaveFileBytes bytes;
        bytes.Header(c.minor, 99, 11, 22, 2);
        const size_t headerBytes = bytes.data.size();
        // The packages have to be there because ReadHeader refuses a package count that the
        // remaining bytes cannot hold.
        for (uint32_t i = 0; i < c.packages; ++i)
            bytes.Package(c.minor, "NULL", 0, 0);
        NSaveFileReader reader(bytes.data);
        NSaveFileHeader header;
        ASSERT_TRUE(reader.ReadHeader(header));
        EXPECT_EQ(header.mMinor, c.minor);
        EXPECT_EQ(header.mTimeStamp, c.time);
        EXPECT_EQ(header.mEngineChangeList, static_cast<int32_t>(c.engine));
        EXPECT_EQ(header.mProjectChangeList, static_cast<int32_t>(c.project));
        EXPECT_EQ(header.mPackageCount, c.packages);
        // The reader must stop exactly where the header of that version ends, or the next package
        // start would be read from the wrong place.
        EXPECT_EQ(reader.GetOffset(), headerBytes);
    }
}

TEST(NSaveFile, LaterMajorVersionsReadAsTheCurrentLayout)
{
    NSaveFileHeader header;
    // The major version decides first: 2.0 is at least 1.7 although its minor number is lower.
    // Within major 1 the minor number counts.
    header.mMajor = 2;
    header.mMinor = 0;
    for (uint16_t minor = 0; minor <= 7; ++minor)
        EXPECT_TRUE(header.AtLeast(minor));
    header.mMajor = 1;
    header.mMinor = 3;
    EXPECT_TRUE(header.AtLeast(3));
    EXPECT_FALSE(header.AtLeast(4));
}

TEST(NSaveFile, MagicIsNotChecked)
{
    SaveFileBytes bytes;
    bytes.Header(7, 1, 2, 3, 0);
    // The first four bytes are passed over whatever they hold, so a wrong magic alone does not
    // make a file unreadable.
    memcpy(bytes.data.data(), "XXXX", 4);
    NSaveFileReader reader(bytes.data);
    NSaveFileHeader header;
    EXPECT_TRUE(reader.ReadHeader(header));
}

TEST(NSaveFile, PackageNamesAreLookedUpIgnoringCaseAndCutAt1023Bytes)
{
    const std::string longName(2000, 'q');
    SaveFileBytes bytes;
    bytes.Header(7, 0, 0, 0, 2).Package(7, "LEVEL_two", 5, 0).Package(7, longName, 6, 0);
    // The lower-case spelling is entered as a name before the read; the file's "LEVEL_two" must
    // come back as that same id.
    Name("level_two");
    NSaveFileReader reader(bytes.data);
    NSaveFileHeader header;
    ASSERT_TRUE(reader.ReadHeader(header));
    NHashedString id;
    uint32_t next = 0;
    uint32_t count = 0;
    ASSERT_TRUE(reader.ReadPackageStart(id, next, count));
    EXPECT_EQ(id, Name("level_two"));
    ASSERT_TRUE(reader.ReadPackageStart(id, next, count));
    EXPECT_EQ(std::string(id.GetText()), longName.substr(0, 1023));
    EXPECT_EQ(next, 6u);
    // Only the kept name is cut. The reader still steps over all 2000 bytes, otherwise the GUID
    // counter behind the name would be wrong.
    EXPECT_EQ(reader.GetOffset(), bytes.data.size());
}

TEST(NSaveFile, CountsAndSizesBeyondTheBytesStopTheRead)
{
    struct Case
    {
        const char* what;
        SaveFileBytes bytes;
        // A refused count leaves the offset behind the count field, whereas a refused string
        // leaves it on the string's length field. Example: the package start takes 16 bytes, GUID
        // and size 8, the node field 4 and the text count 4, so a bad first text stops at h + 32.
        size_t stopOffset;
    };
    SaveFileBytes header;
    header.Header(7, 0, 0, 0, 1);
    const size_t h = header.data.size(); // 24
    const Case cases[] = {
        {"the file ends inside its header", SaveFileBytes().Raw({'.', 'n', 's'}), 0},
        {"the file ends inside a number", SaveFileBytes().Raw({'.', 'n', 's', 'd', 1, 0, 7}), 6},
        {"the package count exceeds the bytes left", SaveFileBytes().Header(7, 0, 0, 0, 0x40000000), h},
        {"the file ends inside a package name", SaveFileBytes(header).U32(0xFFFFFFFF).U32(0).U32(0), h},
        {"the record count exceeds the bytes left", SaveFileBytes(header).Package(7, "NULL", 0, 0x10000000), h + 16},
        {"the text count exceeds the bytes left",
         SaveFileBytes(header).Package(7, "NULL", 0, 1).U32(1).U32(8).U32(0).U32(0x7FFFFFFF), h + 32},
        {"the file ends inside a text", SaveFileBytes(header).Package(7, "NULL", 0, 1).U32(1).U32(12).U32(0).U32(1).U32(50),
         h + 32},
        {"a string is longer than 1023 bytes",
         SaveFileBytes(header).Package(7, "NULL", 0, 1).U32(1).U32(8).U32(1).U32(5000), h + 28},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        NSaveFileReader reader(c.bytes.data);
        NSaveFileHeader fileHeader;
        bool ok = reader.ReadHeader(fileHeader);
        // The calls follow the layout: header, then for each package its start, then for each
        // record its start and state. Every condition tests ok, so nothing is read after the first
        // failure and the error and offset stay those of that step.
        for (uint32_t p = 0; ok && p < fileHeader.mPackageCount; ++p)
        {
            NHashedString id;
            uint32_t next = 0;
            uint32_t count = 0;
            ok = reader.ReadPackageStart(id, next, count);
            for (uint32_t r = 0; ok && r < count; ++r)
            {
                NSaveEntityRecord record;
                ok = reader.ReadRecordStart(record) && reader.ReadRecordState(record);
            }
        }
        EXPECT_FALSE(ok);
        ASSERT_NE(reader.GetError(), nullptr);
        EXPECT_STREQ(reader.GetError(), c.what);
        EXPECT_EQ(reader.GetOffset(), c.stopOffset);
    }
}

TEST(NSaveFile, SkipStepsOverTheRecordOrRefusesASizePastTheEnd)
{
    NEntitySaveState state;
    state.mNode = StateNode("Health", "Health", "5");
    SaveFileBytes bytes;
    bytes.Header(7, 0, 0, 0, 1).Package(7, "NULL", 0, 2);
    AppendSaveEntityRecord(bytes.data, 1, state);
    // The second record claims 0x1000 bytes, but the data ends right behind its size field.
    bytes.U32(2).U32(0x1000);

    NSaveFileReader reader(bytes.data);
    NSaveFileHeader header;
    NHashedString id;
    uint32_t next = 0;
    uint32_t count = 0;
    ASSERT_TRUE(reader.ReadHeader(header) && reader.ReadPackageStart(id, next, count));
    NSaveEntityRecord record;
    ASSERT_TRUE(reader.ReadRecordStart(record));
    EXPECT_TRUE(reader.SkipRecord(record));
    // This succeeds only if the skip landed exactly on the second record; its start is still
    // readable, and the size is refused by the skip alone.
    ASSERT_TRUE(reader.ReadRecordStart(record));
    EXPECT_EQ(record.mGuid, 2u);
    EXPECT_FALSE(reader.SkipRecord(record));
    EXPECT_STREQ(reader.GetError(), "a record size exceeds the bytes left");
}
} // namespace
