#pragma once
// File utilities shared by the engine: testing, copying, moving and reading
// files, a checksum, sized strings in files of records, the user data folder
// and folder paths built from a base and a relative path.
//
// Paths: the engine writes them with '\' as separator and composes them with
// it ("Logs\\", "$ROOT$" parts, MakeFolderPath results); the platform layer
// turns them into the system's form at every call, so a path here may mix
// both separators. Every file name from data is matched ignoring case there.
//
// The user data folder: the user's documents folder, then the games folder
// ("My Games"), the product's folder, and a subfolder: "Config\\", "Logs\\",
// "Localization\\" or "Saves\\".
//
// Threads: everything here keeps no state, so any thread may call it; the web
// request threads use FileXorChecksum and ReplaceFileWith.

#include "core/NArray.h"
#include "core/NHashedString.h"
#include "core/NString.h"

#include <cstdint>
#include <cstdio>
#include <string>

// Paths built into fixed buffers hold at most 259 characters and a zero.
inline constexpr int kMaxPathBytes = 260;

// The path as the system names the file it opens for path, from the root
// (a relative path from the current folder): what every message that names a
// file shows, so the player can find it.
std::string ShownPath(const char* path);

// True when path names a regular file that may be opened for reading.
bool FileExists(const char* path);

// The whole file, from its start, in a new[] buffer with a zero after it,
// stored in *outBuffer; returns the byte count. -1 and a null buffer when the
// file cannot be sized or read, or holds more than maxBytes (checked before
// anything is allocated).
int ReadRestOfFile(FILE* file, char** outBuffer, long maxBytes = 0x7FFFFFFE);

// Copies the bytes of source to target; false (and nothing written) when a
// path is null or empty or either file cannot be opened.
bool CopyFileContents(const char* source, const char* target);

// When source exists, renames it onto target, replacing the old target in one
// step; a failed rename leaves the old target as it was. False when the source
// is missing or the rename fails.
bool ReplaceFileWith(const char* target, const char* source);

// XOR of the file's little-endian 4-byte words, a last short word counting with
// zero high bytes. False (checksum 0) when the file does not exist; true with 0
// for an empty or unreadable file.
bool FileXorChecksum(const char* path, uint32_t& outChecksum);

// Reads a 32-bit length n and then the string's bytes. With no buffer (null)
// and capacity 0 a new[] buffer of n + 1 bytes is made; otherwise buffer holds
// capacity + 1 bytes and a longer string is cut to capacity. A zero follows the
// bytes read, and capacity becomes their count. The rest of a cut string is
// skipped, so the next field is read from its start. False, with nothing
// allocated, when the length or the bytes are not all in the file.
bool FileReadSizedString(FILE* file, char*& buffer, uint32_t& capacity);

// A sized string of which at most 1023 bytes are kept, as a case-insensitive
// name; the null name when the string cannot be read.
NHashedString FileReadHashedName(FILE* file);

// The path of the user data folder for firstPart (the product name) and
// secondPart (a subfolder such as "Logs\\"), either may be null or empty.
// With create set, each folder on the way is created. A part's trailing '\'
// stays, so the path can be followed by a file name. False, with an empty
// path, when there is no documents folder or the path would not fit.
bool GetUserDataPath(char (&outPath)[kMaxPathBytes], bool create, const char* firstPart, const char* secondPart);

// The product's user data folder joined with relative by MakeFolderPath, every
// folder created; ends with '\'. Empty when the user data folder is unknown.
NString BuildUserDataPath(const char* relative);

// Appends prefix + name of each sub-folder of base + prefix whose name matches
// mask ('*' and '?' wildcards, ASCII case ignored), leaving out hidden ones
// (names starting with '.'); files are not listed. With recursive set, each
// folder's own sub-folders follow it at once, with prefix + name + "\\".
// base ends with a separator (or is empty for the current folder).
void ListDirectory(const char* base, const char* mask, NArray<NString>& out, bool recursive, const char* prefix);

// Whether name, put after a folder, stays a name inside that folder: it holds
// no '/', '\' and no "..". Names from settings, the console or folder
// listings are checked with it before they become part of a path.
bool IsPlainFolderName(const char* name);

// base and relative joined and resolved (ResolvePathParts), every folder on the
// path created; ends with '\'. A relative path with a root discards the base.
NString MakeFolderPath(const char* base, const char* relative);

// A copy with every '/' replaced by '\'.
NString NormalizeSlashes(const char* path);

// NormalizeSlashes, then the parts between '\' separators; an empty first part
// (a path beginning with '\', or the empty path) becomes "$ROOT$".
NArray<NString> SplitPath(const char* path);

// Removes empty and "." parts; at a root part ("~", "$ROOT$" or a drive such
// as "C:") drops every part before it, "$ROOT$" turning into the empty part
// that makes the joined path begin with '\'; a ".." removes itself and the part
// before it, except that leading ".." and runs of ".." stay, and a ".." right
// after a root is dropped (nothing lies above a root).
void ResolvePathParts(NArray<NString>& parts);

// The parts joined with '\' and ended with '\', creating each folder on the way.
NString JoinPathAndCreateFolders(const NArray<NString>& parts);
