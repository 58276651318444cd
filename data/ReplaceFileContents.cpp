/*
 * Writes the bytes to path plus ".tmp" and puts that file in place only after write, flush and
 * close have all succeeded; otherwise the temporary is deleted.
 */
#include "data/ReplaceFileContents.h"

#include "core/FileUtil.h"
#include "platform/Platform.h"

#include <cstdio>
#include <string>

bool ReplaceFileContents(const char* path, const char* bytes, size_t size)
{
    if (path == nullptr || path[0] == '\0')
        return false;
    const std::string temporary = std::string(path) + ".tmp";
    FILE* file = PlatformFileOpen(temporary.c_str(), "wb");
    if (file == nullptr)
        return false;
    bool written = size == 0 || fwrite(bytes, 1, size, file) == size;
    // The call stands before && so it runs even after a failed write.
    written = fflush(file) == 0 && written;
    written = fclose(file) == 0 && written;
    if (!written || !ReplaceFileWith(path, temporary.c_str()))
    {
        PlatformDeleteFile(temporary.c_str());
        return false;
    }
    return true;
}
