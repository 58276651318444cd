// The X reply counter that XReplyCounter.h describes: each of libxcb's calls
// that waits for the display server, or hands over an event, is defined here
// too, counts on the main thread and passes the call on to libxcb's. Xlib's
// requests wait in xcb_wait_for_reply64, xcb's generated *_reply functions in
// xcb_wait_for_reply (through libxcb's own table of imports, which the
// preloaded definition takes), checked requests in xcb_request_check, and
// the drawing library's presentation in xcb_wait_for_special_event. A wait
// for a reply counts once it brought one, or the request's error: before Xlib
// waits for a reply it also calls for the request it waited for last, whose
// answer it already took, and for requests of its list that have none to
// wait for, and those calls bring nothing. The hooks run inside Xlib's and
// libxcb's locks: they allocate nothing and call nothing that could come
// back to X.

#include "tests/support/XReplyCounter.h"

#include <xcb/xcb.h>
#include <xcb/xcbext.h>

#include <dlfcn.h>
#include <execinfo.h>
#include <unistd.h>

#include <atomic>
#include <cstring>

namespace
{
XReplyCounts gCounts{};

bool OnMainThread()
{
    return gettid() == getpid();
}

// Whether path names a library of the GL driver's.
bool IsGLDriver(const char* path)
{
    const char* slash = std::strrchr(path, '/');
    const char* name = slash ? slash + 1 : path;
    static const char* const kPrefixes[] = {"libGL.", "libGLX", "libGLdispatch.", "libglapi.", "libgallium"};
    for (const char* prefix : kPrefixes)
    {
        if (std::strncmp(name, prefix, std::strlen(prefix)) == 0)
            return true;
    }
    return std::strstr(name, "_dri.so") != nullptr;
}

// Whether the GL driver's code is on the calling thread's stack. Deep enough
// for any frame's: the driver calls X a few frames below the program.
bool DriverOnStack()
{
    constexpr int kDepth = 64;
    void* frames[kDepth];
    const int depth = backtrace(frames, kDepth);
    for (int i = 1; i < depth; ++i)
    {
        Dl_info info{};
        // A return address may be the first byte after its function: the
        // byte before it is still in the call.
        if (dladdr(static_cast<char*>(frames[i]) - 1, &info) && info.dli_fname && IsGLDriver(info.dli_fname))
            return true;
    }
    return false;
}

void CountWait()
{
    if (!OnMainThread())
        return;
    if (DriverOnStack())
        ++gCounts.mDriver;
    else
        ++gCounts.mOurs;
}

// A wait for a reply counts when it brought the request's answer: a reply or
// an error.
void* CountAnswer(void* reply, xcb_generic_error_t** error)
{
    if (reply || (error && *error))
        CountWait();
    return reply;
}

xcb_generic_event_t* CountEvent(xcb_generic_event_t* event)
{
    // Type 0 is an error for a request that had no reply to carry it.
    if (event && (event->response_type & 0x7f) != 0 && OnMainThread())
        ++gCounts.mEvents;
    return event;
}

// libxcb's own definition of name, looked up at its first call (libxcb may
// come in only with a library the program opens later).
template <class Function>
Function* Next(std::atomic<Function*>& cached, const char* name)
{
    Function* next = cached.load(std::memory_order_relaxed);
    if (!next)
    {
        next = reinterpret_cast<Function*>(dlsym(RTLD_NEXT, name));
        cached.store(next, std::memory_order_relaxed);
    }
    return next;
}

// glibc's backtrace loads its unwinder at its first call, which allocates:
// done here, before any hook runs.
__attribute__((constructor)) void LoadTheUnwinder()
{
    void* frame = nullptr;
    backtrace(&frame, 1);
}
} // namespace

extern "C" void VelkXReplyCounts(XReplyCounts* counts)
{
    *counts = gCounts;
}

extern "C" void* xcb_wait_for_reply(xcb_connection_t* connection, unsigned int request, xcb_generic_error_t** error)
{
    static std::atomic<decltype(&xcb_wait_for_reply)> next{};
    return CountAnswer(Next(next, "xcb_wait_for_reply")(connection, request, error), error);
}

extern "C" void* xcb_wait_for_reply64(xcb_connection_t* connection, uint64_t request, xcb_generic_error_t** error)
{
    static std::atomic<decltype(&xcb_wait_for_reply64)> next{};
    return CountAnswer(Next(next, "xcb_wait_for_reply64")(connection, request, error), error);
}

extern "C" xcb_generic_error_t* xcb_request_check(xcb_connection_t* connection, xcb_void_cookie_t cookie)
{
    static std::atomic<decltype(&xcb_request_check)> next{};
    CountWait();
    return Next(next, "xcb_request_check")(connection, cookie);
}

extern "C" xcb_generic_event_t* xcb_wait_for_special_event(xcb_connection_t* connection, xcb_special_event_t* special)
{
    static std::atomic<decltype(&xcb_wait_for_special_event)> next{};
    CountWait();
    return Next(next, "xcb_wait_for_special_event")(connection, special);
}

extern "C" xcb_generic_event_t* xcb_poll_for_event(xcb_connection_t* connection)
{
    static std::atomic<decltype(&xcb_poll_for_event)> next{};
    return CountEvent(Next(next, "xcb_poll_for_event")(connection));
}

extern "C" xcb_generic_event_t* xcb_poll_for_queued_event(xcb_connection_t* connection)
{
    static std::atomic<decltype(&xcb_poll_for_queued_event)> next{};
    return CountEvent(Next(next, "xcb_poll_for_queued_event")(connection));
}

extern "C" xcb_generic_event_t* xcb_wait_for_event(xcb_connection_t* connection)
{
    static std::atomic<decltype(&xcb_wait_for_event)> next{};
    return CountEvent(Next(next, "xcb_wait_for_event")(connection));
}
