#pragma once
// What the X reply counter (XReplyCounter.cpp, the library
// velk_x_reply_counter that a test puts in the program it starts with
// LD_PRELOAD) counts on the program's main thread, and how the program reads
// the counts: dlsym(RTLD_DEFAULT, kXReplyCountsName) finds the function that
// fills them in, null when the counter is not loaded.
//
// A wait for a reply is a call of libxcb's that waits for one: xcb's own
// *_reply functions and Xlib's requests go through it, each request that has
// a reply once. It is the GL driver's when any frame on the stack lies in the
// driver's libraries (libGL, libGLX, libGLX_mesa, libGLdispatch, libglapi,
// the *_dri.so and libgallium modules), however it was called; any other is
// the program's own, asked through SDL, Xlib or xcb. An event is one that
// libxcb handed to Xlib's queue or another reader.

#include <cstdint>

struct XReplyCounts
{
    uint64_t mOurs;   // waits for a reply that the program's own code asked for
    uint64_t mDriver; // waits for a reply that the GL driver asked for
    uint64_t mEvents; // X events read
};

// Fills counts with what the main thread did since the program started.
using XReplyCountsFunction = void(XReplyCounts* counts);
inline constexpr const char* kXReplyCountsName = "VelkXReplyCounts";
