/*
 * Implements a string as one owned buffer with its byte length, a cached character count and an
 * ASCII state. Assigning or appending text builds the new buffer first and then hands it to
 * TakeBuffer, which frees the old one and recounts, so the operand may be the string's own text.
 * Substrings go through FromBytes, which skips the count. Text from a plain pointer is measured by
 * RichTextLength, which steps over inline records, while comparison, case and number functions
 * stop at the first zero byte. Number conversions read a trimmed lower-case copy when the text
 * needs one.
 */
#include "core/NString.h"

#include "core/AsciiCase.h"
#include "core/MathUtil.h"
#include "core/NArray.h"
#include "core/NCoreApp.h"
#include "core/NHashedString.h"
#include "core/NInlineTextRecord.h"
#include "core/NVector.h"
#include "core/TextFormat.h"

#include <cstdlib>
#include <cstring>

namespace
{
// Shared by every empty string a constructor makes; never written or freed.
char sEmptyText[1] = {'\0'};

bool IsWhiteSpace(char c)
{
    return c == ' ' || (c >= '\t' && c <= '\r');
}

bool IsUpper(char c)
{
    return c >= 'A' && c <= 'Z';
}

// The caller owns the result. With length 0 the bytes are not read and the result is still a
// separate one-byte array, not the shared empty text.
char* NewTextBuffer(const char* bytes, int32_t byteLength)
{
    char* buffer = new char[byteLength + 1];
    if (byteLength > 0)
    {
        std::memcpy(buffer, bytes, static_cast<size_t>(byteLength));
    }
    buffer[byteLength] = '\0';
    return buffer;
}

// Character count of the first maxBytes bytes of a text of byteLength bytes.
// Every step stays inside byteLength, so a stray 0x7F or a record cut short
// ends the count instead of sending the walk past the buffer.
int CountCharsIn(const char* text, int32_t byteLength, int maxBytes)
{
    // The limit only decides where a character may start: with maxBytes 1 the two bytes C3 A9
    // still count as one character.
    const int limit = (maxBytes < 0 || maxBytes > byteLength) ? byteLength : maxBytes;
    int count = 0;
    int i = 0;
    while (i < limit)
    {
        const auto b = static_cast<unsigned char>(text[i]);
        if (b >= 0x80)
        {
            // The sequence's trailing bytes go with it, even past the limit.
            ++count;
            ++i;
            // Bounded by byteLength, not by limit, so a sequence cut off by the end of the text
            // stays inside the buffer. A run of continuation bytes without a lead byte counts as
            // one character.
            while (i < byteLength && (static_cast<unsigned char>(text[i]) & 0xC0) == 0x80)
            {
                ++i;
            }
        }
        else if (text[i] == kInlineRecordMarker)
        {
            NInlineTextRecord record;
            if (!ReadInlineTextRecord(text + i, byteLength - i, record))
            {
                break;
            }
            // The glyph count comes from the record's own bytes, so a negative one must not lower
            // the total.
            if (record.glyphCount > 0)
            {
                count += record.glyphCount;
            }
            i += record.TotalBytes();
        }
        else
        {
            ++count;
            ++i;
        }
    }
    return count;
}

// Calls fn with the text a property conversion reads: the string's own text
// when it has no outer white space and no capitals, else a trimmed lower-case
// copy.
template <typename Fn>
auto WithPropertyText(const NString& s, Fn fn)
{
    if (!s.HasOuterSpace() && s.IsLowerCase())
    {
        return fn(s.GetText());
    }
    const NString normal = s.Trim().ToLower();
    // The copy dies on return, so fn has to return a value and not a pointer into the text it was
    // given.
    return fn(normal.GetText());
}

// Number of non-overlapping matches of search (non-empty) in text, left to right.
int CountMatches(const char* text, int32_t length, const char* search, int32_t searchLength)
{
    // An empty search would match without moving pos and loop forever; Split and Replace both
    // return before calling with one. After a match the scan resumes behind it, so "aa" is found
    // once in "aaa".
    int matches = 0;
    int32_t pos = 0;
    while (pos + searchLength <= length)
    {
        if (std::memcmp(text + pos, search, static_cast<size_t>(searchLength)) == 0)
        {
            ++matches;
            pos += searchLength;
        }
        else
        {
            ++pos;
        }
    }
    return matches;
}
} // namespace

NString::NString() : mText(sEmptyText), mByteLength(0), mCharCount(0), mAsciiState(kAsciiUnset)
{
}

NString::NString(const NString& other) : NString()
{
    if (other.mByteLength > 0)
    {
        mText = NewTextBuffer(other.mText, other.mByteLength);
        mByteLength = other.mByteLength;
        // Counted anew rather than copied, because other may be a substring result whose count is
        // -1.
        mCharCount = CountChars(-1);
    }
    mAsciiState = other.mAsciiState;
}

NString::NString(const NHashedString& name) : NString(name.GetText())
{
}

NString::NString(const char* text, int maxBytes) : NString()
{
    if (text == nullptr)
    {
        return;
    }
    const int32_t length = RichTextLength(text, maxBytes);
    if (length > 0)
    {
        mText = NewTextBuffer(text, length);
        mByteLength = length;
        mCharCount = CountChars(maxBytes);
    }
}

NString::~NString()
{
    Release();
    mText = nullptr;
    mByteLength = -1;
    mCharCount = -1;
}

NString NString::FromOutsideText(const char* bytes, int byteCount)
{
    NString result;
    if (bytes == nullptr || byteCount <= 0)
    {
        return result;
    }
    // Copied in runs between the dropped bytes: outside text can be long (a
    // file's indentation), and memchr and memcpy take it many bytes at a time.
    const auto* zero = static_cast<const char*>(std::memchr(bytes, '\0', static_cast<size_t>(byteCount)));
    const char* const end = zero != nullptr ? zero : bytes + byteCount;
    // Sized for the case where nothing is dropped; the length recorded below is what was really
    // kept.
    char* buffer = new char[byteCount + 1];
    int32_t length = 0;
    // For the bytes 'a', 0x7F, 'b' the first pass copies "a" and steps over the marker, the second
    // copies "b" and reaches end, giving length 2. Two markers in a row just make an empty run.
    for (const char* run = bytes; run < end;)
    {
        const auto* marker =
            static_cast<const char*>(std::memchr(run, kInlineRecordMarker, static_cast<size_t>(end - run)));
        const char* const runEnd = marker != nullptr ? marker : end;
        std::memcpy(buffer + length, run, static_cast<size_t>(runEnd - run));
        length += static_cast<int32_t>(runEnd - run);
        run = runEnd + (marker != nullptr ? 1 : 0);
    }
    buffer[length] = '\0';
    result.TakeBuffer(buffer, length);
    return result;
}

NString& NString::operator=(const NString& other)
{
    if (this == &other)
    {
        return *this;
    }
    // Copy before releasing, so assigning a string's own text stays sound.
    TakeBuffer(NewTextBuffer(other.mText, other.mByteLength), other.mByteLength);
    // TakeBuffer leaves the ASCII state alone, so it is carried over here.
    mAsciiState = other.mAsciiState;
    return *this;
}

NString& NString::operator=(const char* text)
{
    if (text == nullptr)
    {
        Release();
        mText = sEmptyText;
        mByteLength = 0;
        mCharCount = 0;
    }
    else
    {
        // The text may point into this string's own buffer: it is measured and copied before
        // TakeBuffer frees that buffer.
        const int32_t length = RichTextLength(text);
        TakeBuffer(NewTextBuffer(text, length), length);
    }
    mAsciiState = kAsciiUnset;
    return *this;
}

void NString::Adopt(char* buffer, int maxBytes)
{
    mAsciiState = kAsciiUnset;
    if (buffer == nullptr)
    {
        Release();
        mText = sEmptyText;
        mByteLength = 0;
        mCharCount = 0;
        return;
    }
    const int32_t length = RichTextLength(buffer, maxBytes);
    // Adopting the buffer the string already holds, for instance after it was edited in place,
    // only measures it again; releasing it first would leave mText dangling.
    if (buffer != mText)
    {
        Release();
    }
    mText = buffer;
    mByteLength = length;
    mCharCount = CountChars(maxBytes);
}

int NString::CopyToBuffer(char** buffer) const
{
    if (*buffer != nullptr && *buffer != sEmptyText)
    {
        delete[] *buffer;
    }
    *buffer = NewTextBuffer(mText, mByteLength);
    return mByteLength;
}

NString& NString::operator+=(const NString& other)
{
    const int32_t length = mByteLength + other.mByteLength;
    // Both operands are read before TakeBuffer frees the old buffer, so a string can be appended
    // to itself.
    TakeBuffer(ConcatBuffers(mText, mByteLength, other.mText, other.mByteLength), length);
    return *this;
}

NString& NString::operator+=(const char* text)
{
    if (text == nullptr)
    {
        return *this;
    }
    const int32_t textLength = RichTextLength(text);
    TakeBuffer(ConcatBuffers(mText, mByteLength, text, textLength), mByteLength + textLength);
    return *this;
}

NString NString::operator+(const NString& other) const
{
    NString result(*this);
    result += other;
    return result;
}

NString NString::operator+(const char* text) const
{
    NString result(*this);
    result += text;
    return result;
}

bool NString::operator==(const NString& other) const
{
    return std::strcmp(mText, other.mText) == 0;
}

bool NString::operator==(const char* text) const
{
    if (text == nullptr)
    {
        return mByteLength == 0;
    }
    return std::strcmp(mText, text) == 0;
}

bool NString::EqualsNoCase(const char* text) const
{
    if (text == nullptr)
    {
        return mByteLength == 0;
    }
    return EqualsAsciiNoCase(mText, text);
}

NString NString::Left(int n) const
{
    if (n < 0)
    {
        // With "abcdef", Left(-2) becomes Left(4) and gives "abcd"; Left(-9) becomes -3, is
        // clamped to 0 and gives an empty string.
        n += mByteLength;
    }
    n = n < 0 ? 0 : (n > mByteLength ? mByteLength : n);
    return FromBytes(mText, n);
}

NString NString::Right(int n) const
{
    if (n < 0)
    {
        // With "abcdef", Right(-2) becomes Right(4) and gives "cdef", so a negative n is the
        // number of bytes to leave out at the front.
        n += mByteLength;
    }
    n = n < 0 ? 0 : (n > mByteLength ? mByteLength : n);
    return FromBytes(mText + (mByteLength - n), n);
}

NString NString::Mid(int start, int count) const
{
    start = start < 0 ? 0 : (start > mByteLength ? mByteLength : start);
    // Never past the end: a count reaching beyond byteLength is cut there.
    const int available = mByteLength - start;
    // Comparing count with the bytes left, not start + count with the length, cannot overflow for
    // a huge count. With "abcdef", start 4 and count 10, two bytes are left and the result is
    // "ef".
    count = count < 0 ? 0 : (count > available ? available : count);
    return FromBytes(mText + start, count);
}

NString NString::TwoCharsAt(int pos) const
{
    return Mid(pos, 2);
}

NString NString::Trim() const
{
    int32_t first = 0;
    int32_t last = mByteLength;
    while (first < last && IsWhiteSpace(mText[first]))
    {
        ++first;
    }
    // Testing last against first stops the scan on a text of white space only, where first has
    // already reached last; the result is then empty.
    while (last > first && IsWhiteSpace(mText[last - 1]))
    {
        --last;
    }
    return FromBytes(mText + first, last - first);
}

bool NString::HasOuterSpace() const
{
    return mByteLength > 0 && (IsWhiteSpace(mText[0]) || IsWhiteSpace(mText[mByteLength - 1]));
}

int NString::Find(const NString& search, int start) const
{
    if (search.mByteLength <= 0 || start >= mByteLength)
    {
        return -1;
    }
    if (start < 0)
    {
        start = 0;
    }
    // The comparison is by bytes and length, so the search goes on past zero bytes inside records
    // and can also match within a record.
    for (int32_t i = start; i + search.mByteLength <= mByteLength; ++i)
    {
        if (std::memcmp(mText + i, search.mText, static_cast<size_t>(search.mByteLength)) == 0)
        {
            return i;
        }
    }
    return -1;
}

int NString::Split(const NString& source, const NString& separator, NArray<NString>& out)
{
    // Emptying out may move or reuse its storage: a source or separator that
    // lives in it is copied first.
    const auto begin = reinterpret_cast<uintptr_t>(out.GetItems());
    // Spans the whole capacity, so a string in a slot beyond the current count is caught as well.
    const uintptr_t end = begin + out.GetCapacity() * sizeof(NString);
    // Addresses are compared as integers, since C++ does not define an order between pointers into
    // unrelated objects.
    const auto inOut = [&](const NString& s) {
        const auto at = reinterpret_cast<uintptr_t>(&s);
        return at >= begin && at < end;
    };
    // The copies are locals outside out's storage, so the nested call passes this test and does
    // the work.
    if (inOut(source) || inOut(separator))
    {
        const NString sourceCopy(source);
        const NString separatorCopy(separator);
        return Split(sourceCopy, separatorCopy, out);
    }
    if (separator.mByteLength <= 0)
    {
        out.RemoveAll();
        return 0;
    }
    // For "a,,b" and "," there are two matches and three pieces: "a", an empty one and "b". An
    // empty source gives one empty piece.
    const int pieces = CountMatches(source.mText, source.mByteLength, separator.mText, separator.mByteLength) + 1;

    // The earlier elements are reused by assignment; the raised minimum keeps
    // the storage from shrinking while the pieces go in.
    out.RemoveAll();
    const uint32_t oldMinCapacity = out.GetMinCapacity();
    out.SetMinCapacity(static_cast<uint32_t>(pieces));

    const char* text = source.mText;
    const int32_t length = source.mByteLength;
    const int32_t sepLength = separator.mByteLength;
    int32_t pieceStart = 0;
    int32_t pos = 0;
    // This has to step exactly as CountMatches does, or the number returned would not agree with
    // the pieces added.
    while (pos + sepLength <= length)
    {
        if (std::memcmp(text + pos, separator.mText, static_cast<size_t>(sepLength)) == 0)
        {
            out.Add(FromBytes(text + pieceStart, pos - pieceStart));
            pos += sepLength;
            pieceStart = pos;
        }
        else
        {
            ++pos;
        }
    }
    // The rest after the last separator is added even when empty, so "a," gives "a" and an empty
    // piece.
    out.Add(FromBytes(text + pieceStart, length - pieceStart));

    out.SetMinCapacity(oldMinCapacity);
    return pieces;
}

NString NString::Replace(const NString& search, const NString& replacement) const
{
    if (search.mByteLength <= 0)
    {
        // No pieces to join: the result is empty.
        return NString();
    }
    const int matches = CountMatches(mText, mByteLength, search.mText, search.mByteLength);
    // Replacing "-" by "::" in "a-b-c" gives 5 + 2 * (2 - 1) = 7 bytes. The buffer has no slack,
    // so the copy loop below must find the same matches as the count.
    const int32_t length = mByteLength + matches * (replacement.mByteLength - search.mByteLength);
    char* buffer = new char[length + 1];
    int32_t out = 0;
    int32_t pos = 0;
    while (pos < mByteLength)
    {
        // The length test comes first, so memcmp never reads past the text; a tail shorter than
        // search is copied byte by byte. Inserted replacements are not searched again.
        if (pos + search.mByteLength <= mByteLength &&
            std::memcmp(mText + pos, search.mText, static_cast<size_t>(search.mByteLength)) == 0)
        {
            std::memcpy(buffer + out, replacement.mText, static_cast<size_t>(replacement.mByteLength));
            out += replacement.mByteLength;
            pos += search.mByteLength;
        }
        else
        {
            buffer[out++] = mText[pos++];
        }
    }
    buffer[out] = '\0';
    NString result;
    result.TakeBuffer(buffer, out);
    return result;
}

NString NString::ExpandNewlineEscapes() const
{
    return Replace(NString("\\n"), NString("\n"));
}

bool NString::IsLowerCase() const
{
    for (const char* p = mText; *p != '\0'; ++p)
    {
        if (IsUpper(*p))
        {
            return false;
        }
    }
    return true;
}

NString NString::ToLower() const
{
    // Stops at the first zero byte, so text behind a record that contains one is not in the
    // result.
    const size_t length = std::strlen(mText);
    char* buffer = new char[length + 1];
    for (size_t i = 0; i < length; ++i)
    {
        buffer[i] = FoldAsciiLower(mText[i]);
    }
    buffer[length] = '\0';
    // The scan ends at the first zero byte, which may cut a record: measure
    // the result so a cut record is left out.
    const int32_t kept = RichTextLength(buffer, static_cast<int>(length));
    buffer[kept] = '\0';
    NString result;
    result.TakeBuffer(buffer, kept);
    return result;
}

NString NString::KeepIdentifierChars() const
{
    const size_t length = std::strlen(mText);
    // Characters are only dropped, so the input's length is enough. Bytes of 0x80 and above fall
    // outside the ranges below and go too, whether char is signed or not.
    char* buffer = new char[length + 1];
    int32_t kept = 0;
    for (size_t i = 0; i < length; ++i)
    {
        const char c = mText[i];
        if ((c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || IsUpper(c) || c == '_')
        {
            buffer[kept++] = c;
        }
    }
    buffer[kept] = '\0';
    NString result;
    result.TakeBuffer(buffer, kept);
    return result;
}

void NString::UpdateAsciiState()
{
    // Assumed until a high byte is found. The result is a snapshot: assigning a plain text or
    // adopting a buffer sets it back to unset, and it takes another call to compute it.
    mAsciiState = kAsciiOnly;
    for (const char* p = mText; *p != '\0'; ++p)
    {
        if (static_cast<unsigned char>(*p) >= 0x80)
        {
            mAsciiState = kAsciiHigh;
            return;
        }
    }
}

int32_t NString::ToInt() const
{
    // atoi reads the leading number and ignores what follows: "12px" gives 12, a text without a
    // leading number gives 0.
    return WithPropertyText(*this, [](const char* t) { return static_cast<int32_t>(std::atoi(t)); });
}

float NString::ToFloat() const
{
    return WithPropertyText(*this, [](const char* t) { return static_cast<float>(std::atof(t)); });
}

float NString::ToFloatPercent() const
{
    return WithPropertyText(*this, [](const char* t) {
        float value = static_cast<float>(std::atof(t));
        const size_t length = std::strlen(t);
        // atof stops at the '%', so "25%" reads as 25 and is divided here. The trimming done
        // beforehand matters: in "25% " the last character would otherwise be the space.
        if (length > 0 && t[length - 1] == '%')
        {
            value /= 100.0f;
        }
        return value;
    });
}

bool NString::ToBool() const
{
    return WithPropertyText(*this, [](const char* t) { return ParseBoolText(t); });
}

int32_t NString::ToHexInt() const
{
    return WithPropertyText(*this, [](const char* t) { return ParseHexInt(t); });
}

Vec4 NString::ToVec4() const
{
    return WithPropertyText(*this, [](const char* t) {
        Vec4 value;
        ParseVec4(t, value);
        return value;
    });
}

NHashedString NString::ToHashedString() const
{
    return NHashedString::FromText(mText, false);
}

int NString::CountChars(int maxBytes) const
{
    // Counts afresh on each call and leaves the cached mCharCount as it is.
    return CountCharsIn(mText, mByteLength, maxBytes);
}

void NString::AppendImageRecord(uint32_t setId, uint32_t glyphId, bool noResolve)
{
    // The set id starts at byte 0, the glyph id at byte 4 and the flag is byte 8. The glyph count
    // of 1 passed below makes an image count as one character.
    char payload[kImageRecordPayloadBytes] = {};
    WriteInlineRecordInt(payload, setId);
    WriteInlineRecordInt(payload + 4, glyphId);
    payload[8] = noResolve ? 1 : 0;
    AppendRecord(static_cast<uint8_t>(NInlineRecordKind::Image), 1, payload, kImageRecordPayloadBytes);
}

void NString::AppendTagRecord(uint32_t tagId, bool closing)
{
    // The tag id starts at byte 0 and the closing flag is byte 4. A glyph count of 0 keeps tags
    // out of the character count.
    char payload[kTagRecordPayloadBytes] = {};
    WriteInlineRecordInt(payload, tagId);
    payload[4] = closing ? 1 : 0;
    AppendRecord(static_cast<uint8_t>(NInlineRecordKind::Tag), 0, payload, kTagRecordPayloadBytes);
}

void NString::AppendColourRecord(uint8_t red, uint8_t green, uint8_t blue, uint8_t alpha, bool endsColour)
{
    // Four channel bytes in the order red, green, blue, alpha, then the flag; like a tag, the
    // record adds no characters.
    const char payload[kColourRecordPayloadBytes] = {
        static_cast<char>(red), static_cast<char>(green), static_cast<char>(blue), static_cast<char>(alpha),
        static_cast<char>(endsColour ? 1 : 0)};
    AppendRecord(static_cast<uint8_t>(NInlineRecordKind::Colour), 0, payload, kColourRecordPayloadBytes);
}

void NString::AppendRecord(uint8_t kind, int32_t glyphCount, const char* payload, int32_t payloadBytes)
{
    // Sized by the image payload, so payloadBytes must not exceed kImageRecordPayloadBytes; a new
    // kind with a longer payload needs a larger array. The zero fill covers the header bytes that
    // are not set below.
    char record[kInlineRecordHeaderBytes + kImageRecordPayloadBytes] = {};
    record[0] = kInlineRecordMarker;
    record[1] = static_cast<char>(kind);
    WriteInlineRecordInt(record + 5, static_cast<uint32_t>(payloadBytes));
    WriteInlineRecordInt(record + 9, static_cast<uint32_t>(glyphCount));
    std::memcpy(record + kInlineRecordHeaderBytes, payload, static_cast<size_t>(payloadBytes));
    const int32_t recordBytes = kInlineRecordHeaderBytes + payloadBytes;
    TakeBuffer(ConcatBuffers(mText, mByteLength, record, recordBytes), mByteLength + recordBytes);
}

void NString::TakeBuffer(char* buffer, int32_t byteLength)
{
    // The old buffer goes first, so buffer must be a different array from mText, already complete
    // and zero-terminated at byteLength.
    Release();
    mText = buffer;
    mByteLength = byteLength;
    mCharCount = CountChars(-1);
}

void NString::Release()
{
    // mText is left pointing at freed memory, so each caller has to set it straight afterwards.
    if (mText != nullptr && mText != sEmptyText)
    {
        delete[] mText;
    }
}

NString NString::FromBytes(const char* bytes, int32_t byteLength)
{
    NString result;
    // Overwrites the pointer without a release: a new string holds the shared empty text, which is
    // never freed.
    result.mText = NewTextBuffer(bytes, byteLength);
    result.mByteLength = byteLength;
    // Leaving the count open saves a scan for each substring; copying or assigning the result
    // fills it in.
    result.mCharCount = -1;
    return result;
}

int RichTextLength(const char* text, int maxBytes)
{
    if (text == nullptr)
    {
        return 0;
    }
    const bool bounded = maxBytes >= 0;
    int i = 0;
    // The bound is tested before the byte is read, so a buffer of maxBytes bytes needs no
    // terminating zero.
    while ((!bounded || i < maxBytes) && text[i] != '\0')
    {
        if (text[i] == kInlineRecordMarker)
        {
            NInlineTextRecord record;
            // The record may use only the bytes that remain. With maxBytes 10 and a 20-byte record
            // after "ab", 8 bytes remain, the record is refused and the length is 2.
            if (!ReadInlineTextRecord(text + i, bounded ? maxBytes - i : -1, record))
            {
                break;
            }
            i += record.TotalBytes();
        }
        else
        {
            ++i;
        }
    }
    return i;
}

// The lead byte's high bits give the sequence length, then the low bits of each byte are joined.
// The four bytes F0 9F 98 80 (U+1F600) give 0xF600.
uint16_t DecodeUtf8Char(const char* text, int* byteCount)
{
    int length = 0;
    uint16_t code = 0;
    if (text != nullptr)
    {
        const auto* b = reinterpret_cast<const unsigned char*>(text);
        const NCoreApp* app = NCoreApp::GetInstance();
        // A terminating zero also reports one byte, so a caller walking through text has to test
        // for code 0 before it advances.
        length = 1;
        code = b[0];
        // Without an app object the text is taken as UTF-8. When the app does not use UTF-8
        // strings, each byte is a character code by itself.
        if ((app == nullptr || app->UsesUtf8Strings()) && b[0] >= 0x80)
        {
            // Stays 1 for a continuation byte or any other byte that starts no sequence, which
            // then stands for itself.
            int needed = 1;
            if ((b[0] & 0xE0) == 0xC0)
            {
                needed = 2;
            }
            else if ((b[0] & 0xF0) == 0xE0)
            {
                needed = 3;
            }
            else if ((b[0] & 0xF8) == 0xF0)
            {
                needed = 4;
            }
            // Trailing bytes are not validated, but a zero byte ends the text:
            // a sequence cut by it leaves its lead byte standing for itself.
            for (int i = 1; i < needed; ++i)
            {
                // Checked before the bytes are combined, so decoding and the reported length never
                // go past the end of the text.
                if (b[i] == 0)
                {
                    needed = 1;
                    break;
                }
            }
            length = needed;
            if (needed == 2)
            {
                // C3 A9 gives 0x03 << 6 | 0x29 = 0xE9.
                code = static_cast<uint16_t>((b[0] & 0x1F) << 6 | (b[1] & 0x3F));
            }
            else if (needed == 3)
            {
                // E2 82 AC gives 0x2000 | 0x80 | 0x2C = 0x20AC.
                code = static_cast<uint16_t>((b[0] & 0x0F) << 12 | (b[1] & 0x3F) << 6 | (b[2] & 0x3F));
            }
            else if (needed == 4)
            {
                // Only the low 16 bits of the code point survive.
                code = static_cast<uint16_t>((b[1] & 0x0F) << 12 | (b[2] & 0x3F) << 6 | (b[3] & 0x3F));
            }
        }
    }
    if (byteCount != nullptr)
    {
        *byteCount = length;
    }
    return code;
}
