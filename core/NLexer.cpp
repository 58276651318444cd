/*
 * Cuts script text into tokens in two steps. Tokenize first finds where words end, at white space
 * outside quotes, then passes each word to TokenizeWord, which picks a scan by the byte under the
 * cursor. The scans share that cursor: each appends what it found and leaves the cursor on the
 * first byte it did not consume. The operator scan takes the first match in gOperatorTable, so the
 * table's order decides how operators are cut.
 */
#include "core/NLexer.h"

#include <cstddef>
#include <cstring>

NArray<NString> gOperatorTable;

namespace
{
bool IsLexSpace(char c)
{
    // The range covers tab, line feed, vertical tab, form feed and carriage return.
    return c == ' ' || (c >= '\t' && c <= '\r');
}

bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}

bool IsLetter(char c)
{
    // Bytes of 0x80 and above fall in neither range, so they end an identifier.
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

bool IsIdentifierChar(char c)
{
    return IsLetter(c) || IsDigit(c) || c == '_';
}

bool IsQuote(char c)
{
    return c == '"' || c == '\'';
}

void AddToken(NArray<NString>& tokens, const char* start, const char* end)
{
    tokens.Add(NString(start, static_cast<int>(end - start)));
}

// A '-' or '.' starts a number only when a digit follows ('-' also through
// ".digit"), wherever it stands: "a-5" is 'a' and '-5'.
bool StartsNumber(const char* cursor, const char* end)
{
    const char* next = cursor + 1;
    if (*cursor == '.')
        return next < end && IsDigit(*next);
    if (*cursor != '-' || next >= end)
        return false;
    if (IsDigit(*next))
        return true;
    return *next == '.' && next + 1 < end && IsDigit(next[1]);
}
} // namespace

int Tokenize(const NString& source, NArray<NString>& tokens)
{
    // Emptying tokens may free the storage that source lives in.
    const NString text(source);
    const char* bytes = text.GetText();
    const int32_t length = text.GetByteLength();

    // Word ends: the separators outside quotes, then the end of the text.
    NArray<int32_t> wordEnds;
    // Holds the quote character that is open, or 0. A quote never closed keeps it set, so the rest
    // of the text becomes one word.
    char quote = 0;
    for (int32_t i = 0; i < length; ++i)
    {
        const char c = bytes[i];
        if (quote != 0)
        {
            // Only the same character closes a quote: an apostrophe inside double quotes is plain
            // text.
            if (c == quote)
                quote = 0;
        }
        else if (IsQuote(c))
        {
            quote = c;
        }
        else if (IsLexSpace(c))
        {
            wordEnds.Add(i);
        }
    }
    wordEnds.Add(length);
    const uint32_t words = wordEnds.GetCount();

    tokens.RemoveAll();
    const uint32_t oldMinCapacity = tokens.GetMinCapacity();
    tokens.SetMinCapacity(words);
    int32_t start = 0;
    for (int32_t end : wordEnds)
    {
        // Neighbouring separators leave an empty range, which gives no token but still counts as a
        // word: "a  b" with two spaces has ends 1, 2 and 4, yields two tokens and returns 3.
        if (start < length && end > start)
            TokenizeWord(NString(bytes + start, end - start), tokens);
        start = end + 1;
    }
    tokens.SetMinCapacity(oldMinCapacity);
    return static_cast<int>(words);
}

void TokenizeWord(const NString& word, NArray<NString>& tokens)
{
    const NString text(word); // tokens may hold the word
    const char* cursor = text.GetText();
    const char* end = cursor + text.GetByteLength();
    // Ends because each scan moves the cursor by at least one byte, even when it adds no token.
    while (cursor < end)
    {
        const char c = *cursor;
        if (IsLetter(c) || c == '_')
            ScanIdentifierToken(cursor, end, tokens);
        else if (IsDigit(c) || ((c == '-' || c == '.') && StartsNumber(cursor, end)))
            ScanNumberToken(cursor, end, tokens);
        else if (IsQuote(c))
            ScanQuotedToken(cursor, end, tokens);
        else if (c == '&')
            ScanEntityToken(cursor, end, tokens);
        else
            ScanOperatorToken(cursor, end, tokens);
    }
}

void ScanIdentifierToken(const char*& cursor, const char* end, NArray<NString>& tokens)
{
    const char* start = cursor;
    while (cursor < end && IsIdentifierChar(*cursor))
        ++cursor;
    AddToken(tokens, start, cursor);
}

void ScanNumberToken(const char*& cursor, const char* end, NArray<NString>& tokens)
{
    const char* start = cursor;
    bool floatSuffix = false; // an 'f' ended the digits
    bool hexPrefix = false;   // "0x" began the number
    for (; cursor < end; ++cursor)
    {
        const char c = *cursor;
        const std::ptrdiff_t index = cursor - start;
        // Once a suffix is seen digits no longer continue the number: "1f2" gives "1f" and "2",
        // while "0x1f2" stays whole.
        if (!floatSuffix && (IsDigit(c) || c == '.'))
            continue;
        if (!floatSuffix && c == 'f')
        {
            // After "0x" an 'f' is a hex digit, not a suffix.
            if (!hexPrefix)
                floatSuffix = true;
            continue;
        }
        if (!hexPrefix && c == 'x')
        {
            if (!floatSuffix && index == 1 && *start == '0')
                hexPrefix = true;
            continue;
        }
        // A minus sign belongs only at the front, so "5-3" gives "5" and "-3".
        if (index == 0 && c == '-')
            continue;
        break;
    }
    AddToken(tokens, start, cursor);
}

void ScanQuotedToken(const char*& cursor, const char* end, NArray<NString>& tokens)
{
    const char quote = *cursor++;
    // Starts after the opening quote, so an empty pair of quotes still adds a token, of length
    // zero.
    const char* start = cursor;
    while (cursor < end && *cursor != quote)
        ++cursor;
    AddToken(tokens, start, cursor);
    if (cursor < end)
        ++cursor; // the closing quote
}

void ScanEntityToken(const char*& cursor, const char* end, NArray<NString>& tokens)
{
    const char* start = cursor++;
    while (cursor < end && *cursor != ';')
        ++cursor;
    if (cursor < end)
        ++cursor; // the ';' belongs to the token
    AddToken(tokens, start, cursor);
}

void ScanOperatorToken(const char*& cursor, const char* end, NArray<NString>& tokens)
{
    const std::ptrdiff_t remaining = end - cursor;
    for (const NString& op : gOperatorTable)
    {
        const int length = op.GetByteLength();
        // The length tests come before memcmp: an empty operator would match without moving the
        // cursor and TokenizeWord would never end, and one longer than the remaining bytes would
        // be compared past the word's end.
        if (length > 0 && length <= remaining && std::memcmp(cursor, op.GetText(), static_cast<size_t>(length)) == 0)
        {
            tokens.Add(op);
            cursor += length;
            return;
        }
    }
    ++cursor; // no operator: the byte is dropped
}

void BuildOperatorTable()
{
    static const char* const kOperators[] = {
        ";", "(", ")", "{", "}", "[", "]", "?", ":", "=", ",", ".", "+", "-", "*", "/", "%",
        "**", "+=", "-=", "*=", "/=", "%=", "**=", "++", "--", "&", "|", "^", "~", "<<", ">>",
        "&=", "|=", "^=", "~=", "<<=", ">>=", "&&", "||", "^^", "!", "<", ">", "!=", "<=", ">=",
        "==", "#",
    };
    static_assert(sizeof(kOperators) / sizeof(kOperators[0]) == 49);

    NArray<NString> operators;
    for (const char* op : kOperators)
        operators.Add(NString(op));
    SortOperatorTable(operators);
}

void SortOperatorTable(const NArray<NString>& operators)
{
    gOperatorTable.Assign(operators);
    // The order among operators of equal length does not matter, since two different ones cannot
    // match the same bytes.
    QuickSort(gOperatorTable.GetItems(), gOperatorTable.GetCount(), CompareByteLengthDesc, nullptr);
}

int CompareByteLengthDesc(const NString* first, const NString* second, void*)
{
    // Positive when second is longer: "<" against "<<=" gives 3 - 1 = 2, which puts "<" later.
    return second->GetByteLength() - first->GetByteLength();
}
