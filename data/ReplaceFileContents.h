#pragma once
// How the engine and its tools write a whole file: the bytes go to a temporary
// file beside the target, which is renamed over it once they are all written,
// so a failed or interrupted write never loses the last good copy.

#include <cstddef>

// Writes size bytes to path + ".tmp" and renames it over path. False, with the
// old file untouched and no temporary file left, when any step fails.
bool ReplaceFileContents(const char* path, const char* bytes, size_t size);
