#pragma once
// The lexer of script text (condition and command lines from definition
// files). It only cuts text into tokens; the script framework tells them apart
// by their text alone: identifiers, numbers, quoted strings (without their
// quotes), entities ("&lt;") and operators. Bytes that start no token and
// match no operator are dropped; the lexer never fails.
//
// Operators are matched against gOperatorTable, sorted longest first so the
// longest operator wins ("<<=" before "<<" before "<"). BuildOperatorTable
// fills it once during start-up; before that, every operator byte is dropped.
//
// Threads: main thread only; the table is written at start-up and only read
// afterwards.

#include "core/NArray.h"
#include "core/NString.h"

#include <cstdint>

// The operators, longest first after BuildOperatorTable.
extern NArray<NString> gOperatorTable;

// Empties tokens (reusing its elements) and appends the tokens of source.
// Returns the number of words: white-space separators outside quotes plus one
// (1 for an empty source, which yields no token).
int Tokenize(const NString& source, NArray<NString>& tokens);

// Appends the tokens of one word, a text without white space outside quotes.
void TokenizeWord(const NString& word, NArray<NString>& tokens);

// Each scan appends one token (the operator scan possibly none) starting at
// cursor, which must lie before end, and moves cursor past what it consumed.
void ScanIdentifierToken(const char*& cursor, const char* end, NArray<NString>& tokens);
void ScanNumberToken(const char*& cursor, const char* end, NArray<NString>& tokens);
void ScanQuotedToken(const char*& cursor, const char* end, NArray<NString>& tokens);
void ScanEntityToken(const char*& cursor, const char* end, NArray<NString>& tokens);
void ScanOperatorToken(const char*& cursor, const char* end, NArray<NString>& tokens);

// Builds the 49 operators and installs them through SortOperatorTable.
void BuildOperatorTable();
// Makes gOperatorTable a copy of operators (replacing, not growing, the
// table) and sorts it longest first.
void SortOperatorTable(const NArray<NString>& operators);
// Sort order of the table: second length minus first.
int CompareByteLengthDesc(const NString* first, const NString* second, void* user);
