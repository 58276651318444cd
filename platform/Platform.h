#pragma once
// Services the engine needs from the operating system, in the form the engine
// was written against. Everything here is implemented once per platform
// (platform/posix/ on Linux); no other folder calls the system directly.
//
// File names: the engine writes paths with '\' as separator and may spell a
// name in another case than the file on disk. Every call below that takes a
// path passes it through PlatformResolvePath first.
//
// Seams for the SDL program: it installs its own thread creator and thread-id
// query (PlatformSetThreadApi) and a real message box (PlatformSetMessageBoxHook)
// at start-up, before any engine thread exists. Without them the POSIX
// defaults run, which is what tools and tests use.
//
// Threads: everything may be called from any thread, except that the random
// generator keeps one global state and belongs to the main thread, and the
// seams are installed before other threads start.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

// Monotonic high-resolution counter. Ticks never go backwards and start at an
// arbitrary origin; divide by PlatformCounterFrequency() for seconds.
uint64_t PlatformCounter();
uint64_t PlatformCounterFrequency();

// Seconds since this process started, by the system's own record of its
// start (the kernel's start time of the process against the boot-time clock
// that counts it), so everything before the program's first line counts:
// the loading of the program and its libraries included. False, seconds
// untouched, when the record cannot be read.
bool PlatformSecondsSinceProcessStart(double& seconds);
// The process's start in clock ticks since boot (the 22nd field), from the
// text of a /proc/<pid>/stat file of size bytes; false when the text is not
// one (the name in brackets may hold any bytes, brackets and blanks too).
bool PlatformReadProcessStartTicks(const char* text, size_t size, uint64_t& ticks);

// The engine's own 15-bit generator: results 0..32767, which every
// "rand() / 32768" formula in the engine relies on. Never the C library's.
inline constexpr int kPlatformRandMax = 32767;
int PlatformRand();
void PlatformSrand(uint32_t seed);

// ---- Threads ----

// What a thread runs; the result becomes its exit code.
using PlatformThreadEntry = int (*)(void* data);

// Opaque handle of a started thread. Engine threads are never joined: they end
// by returning from their entry.
struct PlatformThread;

struct PlatformThreadApi
{
    // Starts entry(data) on a new thread named name (for debuggers). On success
    // stores the new thread's id, as currentId reports it on that thread, in
    // *outId and returns the handle; returns null when the system refuses.
    PlatformThread* (*create)(const char* name, PlatformThreadEntry entry, void* data, uint64_t* outId);
    // Id of the calling thread.
    uint64_t (*currentId)();
};

// Replaces the default POSIX creator and id query (the SDL program installs
// SDL_CreateThread and SDL_ThreadID); a null member keeps that default. Install
// both together, so created threads' ids match what currentId reports.
// PlatformResetThreadApi puts the defaults back.
void PlatformSetThreadApi(const PlatformThreadApi& api);
void PlatformResetThreadApi();

PlatformThread* PlatformCreateThread(const char* name, PlatformThreadEntry entry, void* data, uint64_t* outId);
uint64_t PlatformCurrentThreadId(); // gettid by default
void PlatformSleepMs(uint32_t milliseconds);
void PlatformYield(); // gives up the rest of the time slice
// Puts the calling thread ahead of the machine's ordinary work, for a thread
// that must keep a device fed in time and sleeps between its short passes:
// a real-time priority, else a higher niceness; false, its priority
// unchanged, when the system allows neither (an unprivileged user).
bool PlatformRaiseThreadPriority();

// ---- Files and folders ----

// The system's spelling of an engine path: every '\' becomes '/'; when the
// exact name does not exist, each component is matched against its folder
// ignoring ASCII case. Components that match nothing are kept as written, so
// a file about to be created keeps the name the engine gave it. Folder
// listings used for the matching are cached and taken anew when the folder
// changes (its identity or change time), so a name that no folder holds
// costs a few system calls, not a scan of the folder.
std::string PlatformResolvePath(const char* name);

// fopen of the resolved path, for regular files only: a folder, FIFO, device
// or socket is refused (EISDIR or EINVAL) without waiting for a peer, so an
// open never blocks. Null when it cannot be opened.
FILE* PlatformFileOpen(const char* name, const char* mode);
bool PlatformFileExists(const char* name);      // a file or a folder
bool PlatformIsDirectory(const char* name);
// A regular file this process may open for reading (one name resolution).
bool PlatformCanReadFile(const char* name);
bool PlatformMakeDirectory(const char* name);   // true when made or already a folder
bool PlatformDeleteFile(const char* name);
// Renames from onto to, replacing an existing target in one step, so a reader
// sees either the old file or the new one and never neither.
bool PlatformMoveFile(const char* from, const char* to);
// Renames from to to only when nothing has that name yet (EEXIST otherwise).
bool PlatformMoveFileNoReplace(const char* from, const char* to);
// Copies the bytes of from into to, replacing to as PlatformReplaceFile does;
// false when from cannot be read or to cannot be written.
bool PlatformCopyFile(const char* from, const char* to);

// Whole files are written by replacement: the bytes go to a new temporary file
// with a unique name in the target's folder (created exclusively, so never
// through an existing file or link), which is flushed to disk and then renamed
// over the target in one step. A reader sees the old file or the new one, a
// crash mid-write leaves the old one, and any failure removes the temporary
// file and keeps the old one. The new file takes the old one's permissions.
// Every writer of user files (settings, console history, saves, bindings,
// downloads; through WriteUserFile in core/UserFile.h) and of build outputs
// goes through this.
struct PlatformFileReplacement;
// Starts replacing name; null (errno set) when no temporary file can be made.
PlatformFileReplacement* PlatformBeginReplaceFile(const char* name);
// Appends bytes; false once any write has failed (the commit then fails too).
bool PlatformWriteReplacement(PlatformFileReplacement* replacement, const void* bytes, size_t count);
// Flushes, renames over the target and frees the replacement; on false the
// temporary file is gone, the old file untouched and errno tells why.
bool PlatformCommitReplaceFile(PlatformFileReplacement* replacement);
// Removes the temporary file and frees the replacement; the old file stays.
void PlatformAbandonReplaceFile(PlatformFileReplacement* replacement);
// The three steps above for bytes held in memory.
bool PlatformReplaceFile(const char* name, const void* bytes, size_t size);
// Deletes the temporary files that replacements of processes no longer
// running left in folder (a crash or kill mid-write), and in its sub-folders
// down to depth levels. Only regular files named as PlatformBeginReplaceFile
// names them are touched; those of a running process are left alone. Returns
// how many were deleted.
int PlatformRemoveStaleReplacements(const char* folder, int depth);

enum class PlatformReadStatus
{
    kRead,
    kMissing,    // nothing has that name
    kNotRegular, // a folder, FIFO, device or socket: not opened
    kTooLarge,   // more than the caller's limit: not read
    kFailed,     // could not be opened or read: *errorCode tells why
};
// Reads a whole regular file of at most maxBytes into out (emptied first),
// never blocking on what is not a regular file.
PlatformReadStatus PlatformReadWholeFile(const char* name, size_t maxBytes, std::vector<uint8_t>& out,
                                         int* errorCode);

struct PlatformDirEntry
{
    std::string name;
    bool isDirectory = false;
    bool isHidden = false; // name starts with '.'
};
// The entries of a folder, without "." and "..", sorted by name (byte order)
// so listings do not depend on the file system. False when it cannot be read.
bool PlatformListDirectory(const char* folder, std::vector<PlatformDirEntry>& out);

std::string PlatformModulePath();                 // full path of the running program
bool PlatformSetCurrentDirectory(const char* path);
std::string PlatformGetCurrentDirectory();

// The user's documents folder for game data, created when missing:
// $XDG_DATA_HOME, else $HOME/.local/share, else the home folder of the user
// database + /.local/share. Empty when none can be found. No trailing '/'.
std::string PlatformUserDocumentsPath();

// ---- Diagnostics ----

void PlatformDebugOutput(const char* text); // verbatim to stderr, no line end added
void PlatformDebugOutputBytes(const char* bytes, size_t count); // bytes may hold zeros
std::string PlatformErrorText(int code);    // the system's text for an error code
int PlatformLastError();                    // errno of the last failed call on this thread
std::string PlatformComputerName();

// Keeps every shared library loaded now in memory until the process ends, also
// after whoever loaded it lets it go. For the sanitizer builds' leak check:
// what a system library still holds (the GL driver that SDL unloads with the
// last GL window) would look lost once the library is gone.
void PlatformKeepLoadedLibraries();

// True when the environment variable CI or VELK_UNATTENDED is set to a
// non-empty value: no dialog may then wait for a person.
bool PlatformIsUnattended();

// ---- Requests to end the program ----

// From this call on, the system's requests to end the program (SIGTERM, SIGINT
// from its terminal, SIGHUP when its session closes) are only noted, whenever
// they come: the event pump takes them as the program's quit, so every one
// ends it in order with its files written. The programs call it first.
void PlatformCatchQuitSignals();
// Whether the program catches them itself (no other layer then may).
bool PlatformCatchesQuitSignals();
// True once for the requests noted since the last call. A request taken ends
// the program: from then on no box waits for a person, one that another
// thread put up meanwhile included (the box hook is dropped, as
// PlatformSetMessageBoxHook(nullptr) drops it, until a hook is set again).
bool PlatformTakeQuitRequest();
// The signal that last asked the program to end ("SIGTERM"); null when none
// has.
const char* PlatformQuitSignalName();
// True while a request to end the program waits to be taken, and once one was
// taken: what waits on the window system gives way to it. Any thread.
bool PlatformIsEnding();

// The display server closed the program's connection: another client had
// it cut (xdotool windowkill), or the server ended. Nothing can be shown any
// more, and the window system's library ends the process as soon as its
// handler returns. The window layer calls PlatformEndOnLostDisplay from that
// handler, on the thread that met the closed connection: the program's hook
// writes the player's files as its orderly end does, with no call to the
// window system or the drawing device; then one line on stderr says so and
// the process ends with exit code 1. Another thread that meets the closed
// connection meanwhile waits for that end; a process the program forked (a
// message box's) ends at once, without the hook or the line.
using PlatformDisplayLostHook = void (*)();
// Installed by the program once it runs; null removes it.
void PlatformSetDisplayLostHook(PlatformDisplayLostHook hook);
[[noreturn]] void PlatformEndOnLostDisplay();
// The line said on stderr as the process ends for a lost display.
inline constexpr const char* kPlatformDisplayLostLine =
    "The connection to the display server was lost: the game ends, with the player's files written.";

enum class PlatformBoxIcon
{
    kError,   // "Error", "Dev Error", shader and start-up failures
    kWarning, // the shutdown's deadlock warning
};
using PlatformMessageBoxHook = void (*)(PlatformBoxIcon icon, const char* title, const char* text);
// The SDL program installs SDL_ShowSimpleMessageBox here; null removes it.
void PlatformSetMessageBoxHook(PlatformMessageBoxHook hook);
// Always prints "title: text" on stderr; shows the box through the hook only
// when one is installed, the run is not unattended and no request to end the
// program waits, its lines broken after 72 bytes (at a blank where there is
// one) so it fits a small screen. A request to end the program that comes
// while the box waits for a person closes it: the system's boxes (SDL's) are
// shown by a process forked for them, which the request ends, and a box
// forked after it shows nothing. Such a process also ends with the program.
void PlatformShowMessageBox(const char* title, const char* text, PlatformBoxIcon icon = PlatformBoxIcon::kError);
