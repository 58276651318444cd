#pragma once
// The text of a message box as the window system's box needs it. SDL's
// simple box breaks lines only where its text does, so the hooks that show
// one (platform/Platform.h) pass it PlatformWrapBoxText(text,
// kPlatformBoxColumns): one long line, such as a message naming a path, would
// run off both sides of the screen.

#include <cstddef>
#include <string>

// Characters per line of a message box: about 530 pixels in the X11 box's font.
inline constexpr size_t kPlatformBoxColumns = 72;

// text with its line breaks ("\r\n" or "\n") as "\n", and every line longer
// than columns characters (UTF-8) broken as late as it can be: at a blank
// (which is dropped) or after a '/' or '\' (a path), else at the limit.
std::string PlatformWrapBoxText(const char* text, size_t columns);
