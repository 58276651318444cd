#pragma once
// What stands under a name, for a reader that must say why it cannot use
// something other than a file (a folder, or a FIFO it would wait on for ever).

enum class PlatformFileKind
{
    kMissing, // nothing has that name
    kRegular,
    kFolder,
    kFifo,
    kDevice,  // a character or block device
    kSocket,
    kUnknown, // it cannot be examined (opening it tells why)
};

// What name is (resolved as PlatformResolvePath does, links followed),
// without opening it, so never waiting on a FIFO.
PlatformFileKind PlatformGetFileKind(const char* name);
