#include "platform/Platform.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <link.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <sys/prctl.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace
{
std::atomic<PlatformMessageBoxHook> gMessageBoxHook = nullptr;

// Set from the signal handler, read by the main thread: lock-free, so safe in
// a handler.
std::atomic<bool> gQuitRequested = false;
std::atomic<bool> gCatchingQuitSignals = false;
static_assert(std::atomic<bool>::is_always_lock_free);
// Set as the event pump takes a request, before it clears the one it takes:
// a box another thread readied meanwhile still sees that the program ends.
std::atomic<bool> gQuitTaken = false;
// The signal of the last request, for the log to name.
std::atomic<int> gQuitSignal = 0;
static_assert(std::atomic<int>::is_always_lock_free);

void NoteQuitRequest(int signal)
{
    gQuitSignal.store(signal);
    gQuitRequested.store(true);
}

// A request to end the program waits, or was taken: no box waits for a person.
bool Ending()
{
    return gQuitRequested.load() || gQuitTaken.load();
}

constexpr int kQuitSignals[] = {SIGTERM, SIGINT, SIGHUP};

std::atomic<PlatformDisplayLostHook> gDisplayLostHook = nullptr;
std::atomic<pid_t> gDisplayLostHookProcess = 0; // the program's, not a child's it forked
std::atomic<bool> gEndingForLostDisplay = false;

// While a box waits for a person: the write end of the pipe on which each
// process forked meanwhile tells its number. SDL shows a box in a child
// process of its own and waits for it to end; a request to end the program
// ends that child.
std::atomic<int> gBoxChildPipe = -1;
// How often the wait for a box looks for a request to end the program.
constexpr int kBoxWatchMs = 50;

// Runs in every child the program forks (pthread_atfork): only what a
// signal handler may do.
void NoteBoxChild()
{
    const int pipe = gBoxChildPipe.load();
    if (pipe < 0)
        return;
    // Asked for after the request to end the program: no box.
    if (Ending())
        _exit(1);
    // The box goes with the program, whatever ends it, and with the requests
    // to end it that reach the whole process group (Ctrl+C in a terminal).
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    struct sigaction action = {};
    action.sa_handler = SIG_DFL;
    for (const int signal : kQuitSignals)
        sigaction(signal, &action, nullptr);
    const pid_t self = getpid();
    if (write(pipe, &self, sizeof self) != sizeof self)
        _exit(1);
}

// Shows the box through hook and waits for it, as long as no request to end
// the program comes: one that comes ends the processes forked to show it.
void ShowBoxUntilQuit(PlatformMessageBoxHook hook, PlatformBoxIcon icon, const char* title, const char* text)
{
    // One box at a time, whichever thread asks: what is forked meanwhile is
    // that box's.
    static std::mutex showing;
    const std::lock_guard<std::mutex> one(showing);
    static std::once_flag watching;
    std::call_once(watching, [] { pthread_atfork(nullptr, nullptr, &NoteBoxChild); });
    int ends[2];
    if (pipe2(ends, O_CLOEXEC) != 0)
    {
        hook(icon, title, text);
        return;
    }
    std::mutex lock;
    bool closed = false; // the box is closed and its child waited for
    std::atomic<bool> watched = false;
    std::thread watcher([&] {
        std::vector<pid_t> children;
        for (int wait = 0;; wait = kBoxWatchMs)
        {
            pollfd told{ends[0], POLLIN, 0};
            pid_t child = 0;
            const bool readable = poll(&told, 1, wait) > 0;
            watched.store(true);
            if (readable && read(ends[0], &child, sizeof child) == sizeof child && child > 0)
                children.push_back(child);
            const std::lock_guard<std::mutex> held(lock);
            if (closed)
                return;
            if (!Ending())
                continue;
            for (const pid_t box : children)
                kill(box, SIGKILL);
            children.clear();
        }
    });
    // A thread starting up allocates, and a box's process forked meanwhile
    // may copy an allocator lock it holds, for good where the allocator takes
    // none around a fork (the address sanitizer's): the box waits for it.
    while (!watched.load())
        std::this_thread::yield();
    gBoxChildPipe.store(ends[1]);
    hook(icon, title, text);
    gBoxChildPipe.store(-1);
    {
        const std::lock_guard<std::mutex> held(lock);
        closed = true;
    }
    // Wakes the watcher at once rather than at its next look.
    const pid_t done = 0;
    [[maybe_unused]] const ssize_t written = write(ends[1], &done, sizeof done);
    watcher.join();
    close(ends[0]);
    close(ends[1]);
}

// A box's lines are broken after this many bytes, so that the box fits a
// small screen whatever its text: the system's boxes grow with their longest
// line.
constexpr size_t kBoxColumns = 72;

bool IsSet(const char* variable)
{
    const char* value = getenv(variable);
    return value && value[0];
}

// The text with each line longer than kBoxColumns broken at its last blank
// before the limit, or at the limit when it has none (never inside a UTF-8
// character).
std::string BreakLongLines(const char* text)
{
    std::string out;
    size_t column = 0;                     // bytes of the line being written
    size_t blank = std::string::npos;      // where in out its last blank is
    for (const char* at = text; *at; ++at)
    {
        const char c = *at;
        if (c == '\n')
        {
            out += c;
            column = 0;
            blank = std::string::npos;
            continue;
        }
        const bool continuation = (static_cast<unsigned char>(c) & 0xC0) == 0x80;
        if (column >= kBoxColumns && !continuation && c != ' ' && c != '\r')
        {
            if (blank != std::string::npos)
            {
                out[blank] = '\n';
                column = out.size() - blank - 1;
            }
            else
            {
                out += '\n';
                column = 0;
            }
            blank = std::string::npos;
        }
        if (c == ' ')
            blank = out.size();
        out += c;
        ++column;
    }
    return out;
}
}

void PlatformDebugOutput(const char* text)
{
    if (text)
        fputs(text, stderr);
}

void PlatformDebugOutputBytes(const char* bytes, size_t count)
{
    if (bytes && count > 0)
        fwrite(bytes, 1, count, stderr);
}

std::string PlatformErrorText(int code)
{
    char buffer[256];
    // The GNU form: returns either buffer or a static text.
    return strerror_r(code, buffer, sizeof(buffer));
}

int PlatformLastError()
{
    return errno;
}

std::string PlatformComputerName()
{
    char name[256] = {};
    if (gethostname(name, sizeof(name) - 1) != 0)
        return std::string();
    return name;
}

bool PlatformIsUnattended()
{
    return IsSet("CI") || IsSet("VELK_UNATTENDED");
}

void PlatformSetMessageBoxHook(PlatformMessageBoxHook hook)
{
    // A hook set starts anew: boxes wait for a person until a request to end
    // the program.
    gQuitTaken = false;
    gMessageBoxHook = hook;
}

void PlatformShowMessageBox(const char* title, const char* text, PlatformBoxIcon icon)
{
    title = title ? title : "";
    text = text ? text : "";
    fprintf(stderr, "%s: %s\n", title, text);
    const PlatformMessageBoxHook hook = gMessageBoxHook;
    // Nothing waits for a person once the program is asked to end, whichever
    // thread asks for the box while the event pump takes the request.
    if (hook && !PlatformIsUnattended() && !Ending())
        ShowBoxUntilQuit(hook, icon, title, BreakLongLines(text).c_str());
}

void PlatformKeepLoadedLibraries()
{
    std::vector<std::string> names;
    dl_iterate_phdr(
        [](dl_phdr_info* info, size_t, void* list) {
            if (info->dlpi_name && info->dlpi_name[0])
                static_cast<std::vector<std::string>*>(list)->push_back(info->dlpi_name);
            return 0;
        },
        &names);
    // A reference that is never given back, on a library marked never to be
    // unloaded: it stays whatever its other users do.
    for (const std::string& name : names)
        dlopen(name.c_str(), RTLD_LAZY | RTLD_NOLOAD | RTLD_NODELETE);
}

void PlatformCatchQuitSignals()
{
    if (gCatchingQuitSignals.exchange(true))
        return;
    struct sigaction action = {};
    action.sa_handler = &NoteQuitRequest;
    sigemptyset(&action.sa_mask);
    // A read or a wait the signal interrupts goes on.
    action.sa_flags = SA_RESTART;
    for (const int signal : kQuitSignals)
        sigaction(signal, &action, nullptr);
}

bool PlatformCatchesQuitSignals()
{
    return gCatchingQuitSignals.load();
}

void PlatformSetDisplayLostHook(PlatformDisplayLostHook hook)
{
    gDisplayLostHookProcess = getpid();
    gDisplayLostHook = hook;
}

void PlatformEndOnLostDisplay()
{
    // A box's process: its box is gone with its connection, and the
    // program's files are the program's to write.
    const pid_t program = gDisplayLostHookProcess.load();
    if (program != 0 && program != getpid())
        _exit(1);
    // One thread writes the files; another that met the closed connection
    // waits for the end, while one that meets it again inside the hook (a
    // call it should not have made) ends at once.
    static thread_local bool ending = false;
    if (gEndingForLostDisplay.exchange(true) && !ending)
    {
        for (;;)
            pause();
    }
    if (!ending)
    {
        ending = true;
        if (const PlatformDisplayLostHook hook = gDisplayLostHook.load())
            hook();
    }
    fprintf(stderr, "%s\n", kPlatformDisplayLostLine);
    // Not exit: the other threads run on, and the objects that static
    // destructors would delete are in use by them and by the interrupted
    // window call.
    _exit(1);
}

bool PlatformIsEnding()
{
    return Ending();
}

const char* PlatformQuitSignalName()
{
    switch (gQuitSignal.load())
    {
    case SIGTERM:
        return "SIGTERM";
    case SIGINT:
        return "SIGINT";
    case SIGHUP:
        return "SIGHUP";
    default:
        return nullptr;
    }
}

bool PlatformTakeQuitRequest()
{
    if (!gQuitRequested.load())
        return false;
    // The program ends now: its boxes no longer wait for a person, those up
    // already included. Said before the request is cleared.
    gQuitTaken.store(true);
    gMessageBoxHook = nullptr;
    gQuitRequested.store(false);
    return true;
}
