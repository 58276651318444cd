#pragma once
// Engine strings. NString owns a zero-terminated byte buffer of exactly its
// length plus one: no spare capacity, so every change allocates a new buffer
// and frees the old one. Text is UTF-8 and may carry inline rich-text records
// (core/NInlineTextRecord.h): the byte 0x7F only ever starts a record, and
// lengths step over records whole, so the zero bytes inside a record do not
// end the text. Text that comes from outside (files, typed input, replies)
// should enter through NString::FromOutsideText, which drops stray 0x7F bytes.
//
// Buffers handed to Adopt and handed out by CopyToBuffer are new[] arrays,
// released with delete[]. Every empty string made by a constructor shares one
// static zero byte, which is never written or freed.
//
// Threads: a string belongs to one thread at a time; the shared empty text is
// read-only and may be read from any thread.

#include <cstdint>

class NHashedString;
struct Vec4;
template <typename T>
class NArray;

class NString
{
public:
    // asciiState values, set only by UpdateAsciiState.
    static constexpr int32_t kAsciiUnset = 0;
    static constexpr int32_t kAsciiOnly = 1;    // every byte below 0x80
    static constexpr int32_t kAsciiHigh = 2;    // some byte 0x80 or above

    NString();
    NString(const NString& other);
    // The registered text of a name; an id without text gives the empty string.
    explicit NString(const NHashedString& name);
    // Copies the text up to its end (records stepped over whole), cut to
    // maxBytes when 0 <= maxBytes < that length. A record that does not fit in
    // maxBytes is left out whole. A null text gives the empty string.
    NString(const char* text, int maxBytes = -1);
    virtual ~NString();

    // Copies byteCount bytes of outside text, stopping at a zero byte and
    // dropping every 0x7F byte, so the result holds no records.
    static NString FromOutsideText(const char* bytes, int byteCount);

    NString& operator=(const NString& other);
    NString& operator=(const char* text);

    // Takes ownership of a new[] buffer without copying; its length is measured
    // as the constructor measures text. Bytes after the length stay untouched.
    void Adopt(char* buffer, int maxBytes = -1);

    // Replaces *buffer (delete[] unless null or the shared empty text) with a
    // new[] zero-terminated copy of this string; returns byteLength.
    int CopyToBuffer(char** buffer) const;

    NString& operator+=(const NString& other);
    NString& operator+=(const char* text); // null appends nothing
    NString operator+(const NString& other) const;
    NString operator+(const char* text) const;

    // Byte comparison up to the first zero byte (also one inside a record).
    bool operator==(const NString& other) const;
    // A null text equals an empty string.
    bool operator==(const char* text) const;
    // Ignores the case of A-Z only; a null text equals an empty string.
    bool EqualsNoCase(const char* text) const;

    // Substrings work on bytes; results have charCount -1 and own a buffer of
    // their own even when empty. A negative n counts from the end.
    NString Left(int n) const;
    NString Right(int n) const;
    // start clamped to 0..byteLength, count to the bytes after start.
    NString Mid(int start, int count) const;
    NString TwoCharsAt(int pos) const;
    // Without leading and trailing white space (bytes 9 to 13 and 32).
    NString Trim() const;
    bool HasOuterSpace() const;
    // First byte index of search at or after start; -1 when absent, when search
    // is empty or start >= byteLength.
    int Find(const NString& search, int start = 0) const;
    // Pieces of source between the separator's non-overlapping occurrences,
    // empty pieces included; returns their number (matches + 1), or 0 with an
    // empty output for an empty separator.
    static int Split(const NString& source, const NString& separator, NArray<NString>& out);
    // The Split pieces joined with replacement. An empty search gives an empty
    // string (no pieces), which callers rely on.
    NString Replace(const NString& search, const NString& replacement) const;
    // Every backslash followed by 'n' becomes one newline byte.
    NString ExpandNewlineEscapes() const;

    // These scan the bytes up to the first zero byte.
    bool IsLowerCase() const;
    NString ToLower() const;
    // Keeps only 0-9, A-Z, a-z and '_'.
    NString KeepIdentifierChars() const;
    void UpdateAsciiState();

    // Property values from definition attributes and script arguments. A text
    // with outer white space or capitals is read trimmed and in lower case; the
    // string itself never changes. Conversions never fail.
    int32_t ToInt() const;
    float ToFloat() const;
    float ToFloatPercent() const; // "25%" gives 0.25
    bool ToBool() const;
    int32_t ToHexInt() const;     // non-digits count as 0: "#ff" gives 255
    Vec4 ToVec4() const;          // up to four blank-separated numbers, missing 0
    // The name of the text as it stands (no trimming), ignoring case.
    NHashedString ToHashedString() const;

    // Characters in the first maxBytes bytes (all when negative or larger than
    // byteLength): a UTF-8 sequence counts one, a record its glyph count.
    int CountChars(int maxBytes) const;

    // Rich-text records, appended as operator+= appends a string.
    void AppendImageRecord(uint32_t setId, uint32_t glyphId, bool noResolve);
    void AppendTagRecord(uint32_t tagId, bool closing);
    void AppendColourRecord(uint8_t red, uint8_t green, uint8_t blue, uint8_t alpha, bool endsColour);

    const char* GetText() const { return mText; }
    int GetByteLength() const { return mByteLength; }
    // Cached count; -1 after a substring operation (CountChars(-1) counts).
    int GetCharCount() const { return mCharCount; }
    int GetAsciiState() const { return mAsciiState; }
    bool IsEmpty() const { return mByteLength <= 0; }

private:
    // Takes ownership of a new[] buffer whose first byteLength bytes are the text.
    void TakeBuffer(char* buffer, int32_t byteLength);
    void Release();
    static NString FromBytes(const char* bytes, int32_t byteLength);
    void AppendRecord(uint8_t kind, int32_t glyphCount, const char* payload, int32_t payloadBytes);

    char* mText;          // owned; never null in a live string
    int32_t mByteLength;  // bytes before the terminating zero, records included
    int32_t mCharCount;   // CountChars of the whole string, -1 when not counted
    int32_t mAsciiState;  // kAsciiUnset, kAsciiOnly or kAsciiHigh
};

// Byte length of zero-terminated text that may hold records, stepping over
// each record whole. With maxBytes >= 0 the walk stops there, and a record
// that does not fit ends the text before its marker. A stray 0x7F that starts
// no plausible record ends the text as well.
int RichTextLength(const char* text, int maxBytes = -1);

// The 16-bit character code at text and its length in bytes (byteCount may be
// null). Four-byte sequences keep the low 16 bits of the code point. A lead
// byte whose sequence is cut by a zero byte stands for itself; a null text
// gives 0 and 0 bytes.
uint16_t DecodeUtf8Char(const char* text, int* byteCount);
